// A stage: the cloned content of one level (its field of blocks and every other stage object).
// Initialises every stage object in hierarchy order; the first field among them registers itself
// as the stage's field. The objects belong to the stage.
#pragma once
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "levels/Fwd.h"
#include "platform/scene/Ref.h"
#include "presentation/Fwd.h"
#include "presentation/colours/ColorsTarget.h"

namespace Vantrel::Levels::Objects {
class Field;
}

namespace Vantrel::Levels {

class Level;

class Stage : public Vantrel::Objects::BaseGameBehaviour {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    const std::vector<Platform::Ref<Vantrel::Objects::BaseGameObject>>& Objects() const { return _objects; }
    Vantrel::Levels::Objects::Field* Field() const { return _field.Get(); }
    // Called by a field from its Init, which runs inside this stage's Init; the first one stays. A
    // template, so the field's type is complete only where the field calls it.
    template <class TField>
    void SetField(const std::shared_ptr<TField>& field) {
        if (_field || !field) return;
        _field = Platform::Ref<Vantrel::Levels::Objects::Field>(field);
        _fieldColours = field;
    }
    const glm::vec3& Offset() const { return _offset; }
    const glm::vec3& Scale() const { return _scale; }
    // Authoring in code (the level importer): the placement the clone takes.
    void SetPlacement(const glm::vec3& offset, const glm::vec3& scale) {
        _offset = offset;
        _scale = scale;
    }
    Level* OwnerLevel() const { return _level.Get(); }

    void PlaceAtPosition(const glm::vec3& position);
    void SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset);

    using BaseGameBehaviour::OnStageStarted;

protected:
    void OnStageStarted(Stage* stage) override;

private:
    Platform::Ref<Level> _level;
    std::vector<Platform::Ref<Vantrel::Objects::BaseGameObject>> _objects;
    Platform::Ref<Vantrel::Levels::Objects::Field> _field;
    std::weak_ptr<Vantrel::Objects::ColorsTarget> _fieldColours;
    glm::vec3 _offset{0.0f};
    glm::vec3 _scale{1.0f};
};

}  // namespace Vantrel::Levels

// A stage: the cloned content of one level (its field of blocks and every other stage object).
// Initialises every stage object in hierarchy order and finds the field; the objects belong to it.
#pragma once
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {
class ColorsPreset;
}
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
    glm::vec3 _offset{0.0f};
    glm::vec3 _scale{1.0f};
};

}  // namespace Vantrel::Levels

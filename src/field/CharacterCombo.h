// The character's combo display: forwards the combo level to the trail particle systems of the
// active colour variant. The label objects are authored but kept hidden.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "core/Fwd.h"
#include "field/FieldTypes.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Characters {

class CharacterCombo : public Vantrel::Objects::BaseGameObject {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    void SetComboLevel(std::int32_t level);

    const std::vector<Platform::Ref<Fx::ComboParticleSystem>>& ComboParticleSystems() const {
        return _comboParticleSystems;
    }

private:
    friend class Character;  // extends the list with the active colour variant's systems
    void ShowLabel(std::int32_t) {}

    Platform::Ref<Platform::Transform> _comboLabelRoot;
    Platform::Ref<Platform::TextLabel> _comboLabelText;
    Platform::Ref<Platform::Animator> _comboLabelAnimator;
    std::vector<Platform::Ref<Fx::ComboParticleSystem>> _comboParticleSystems;
    std::shared_ptr<::Configs::ComboConfig> _comboConfig;
};

}  // namespace Vantrel::Characters

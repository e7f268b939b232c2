/*
 * Hands the combo level to a list of particle systems and hides the label root at start-up. The
 * list is filled through Reflect, and Character may extend it as a friend.
 */
#include "field/CharacterCombo.h"

#include "core/config/GameConfig.h"
#include "field/ComboParticleSystem.h"
#include "platform/animation/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/TextLabel.h"

namespace Vantrel::Characters {

void CharacterCombo::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Ref("ComboLabelRoot", _comboLabelRoot);
    r.Ref("ComboLabelText", _comboLabelText);
    r.Ref("ComboLabelAnimator", _comboLabelAnimator);
    r.Refs("ComboParticleSystems", _comboParticleSystems);
}

void CharacterCombo::Init() {
    BaseGameObject::Init();
    if (_gameConfig) _comboConfig = _gameConfig->ComboConfig;
    if (_comboLabelRoot) _comboLabelRoot->GetObject().SetActive(false);
}

// The level is passed on unclamped. Combo calls this with each raised level and with 0 when the
// combo ends.
void CharacterCombo::SetComboLevel(std::int32_t level) {
    for (auto& ps : _comboParticleSystems)
        if (ps) ps->SetParamsByComboLevel(level);
}

PLATFORM_COMPONENT(CharacterCombo);

}  // namespace Vantrel::Characters

/*
 * Turns energy and multiplier values into ring fill and label text, skipping unset references, and
 * pulses its own transform on request; setting a multiplier does not start the pulse.
 */
#include "presentation/ui/EnergyUI.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(EnergyUI);

void EnergyUI::Reflect(Platform::Reflector& r) {
    BaseBehaviour::Reflect(r);
    r.Ref("EnergyCircle", _energyCircle);
    r.Refs("MultiplierTexts", _multiplierTexts);
    r.Field("NewMultiplierAnimationDuration", _newMultiplierAnimationDuration);
    r.Field("NewMultiplierAnimationEase", _newMultiplierAnimationEase);
    r.Field("NewMultiplierAnimationScale", _newMultiplierAnimationScale);
}

void EnergyUI::Init() {
    BaseBehaviour::Init();
    if (_energyCircle) _energyCircle->SetFillAmount(0.0f);
}

void EnergyUI::SetEnergy(float value) {
    // Energy counts in percent: 25 gives a fill of 0.25. Nothing is clamped here.
    if (_energyCircle) _energyCircle->SetFillAmount(value / 100.0f);
}

void EnergyUI::SetMultiplier(int multiplier) {
    for (auto& label : _multiplierTexts)
        if (label) label->SetTextKey("combo.multiplier", {{"count", multiplier}});
}

void EnergyUI::StartBiggerMultiplierAnimation() {
    Platform::Transform* t = transform();
    Platform::Tween::KillTweensOf(t, false);
    // A pulse stopped midway leaves the scale raised, and without this reset repeated calls could
    // build on that size.
    t->SetLocalScale(glm::vec3(1.0f));
    // Two yoyo loops make one trip out and back: by default x and y go from 1 to 1.2 and return to
    // 1.
    Platform::Tween::Scale(*t, glm::vec3(_newMultiplierAnimationScale, _newMultiplierAnimationScale, 1.0f),
                           _newMultiplierAnimationDuration)
        .SetEase(_newMultiplierAnimationEase)
        .SetLoops(2, Platform::LoopType::Yoyo);
}

}  // namespace Pellomar::UI

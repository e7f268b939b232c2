// The energy ring and multiplier labels of the HUD, with a pulse for a bigger multiplier. It owns the
// widgets' values; nothing in the game's flow drives it beyond Init.
#pragma once
#include <vector>

#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/ui/CircularFill.h"
#include "platform/ui/TextLabel.h"

namespace Pellomar::UI {

class EnergyUI : public BaseBehaviour {
public:
    void Init() override;
    void SetEnergy(float value);
    void SetMultiplier(int multiplier);
    void StartBiggerMultiplierAnimation();

    Platform::CircularFill* EnergyCircle() const { return _energyCircle.Get(); }

    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Platform::CircularFill> _energyCircle;
    std::vector<Platform::Ref<Platform::TextLabel>> _multiplierTexts;
    float _newMultiplierAnimationDuration = 0.15f;
    Platform::Ease _newMultiplierAnimationEase = Platform::Ease::OutQuad;
    float _newMultiplierAnimationScale = 1.2f;
};

}  // namespace Pellomar::UI

// Tuning of the character's moves across the field: speed, ease and the tilt given at each start.
#pragma once
#include "platform/assets/DataAsset.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Ease.h"

namespace Configs {

class CharacterFieldMovementConfig : public Platform::DataAsset {
public:
    float Speed = 16.8f;  // world units per second, authored within [0, 100]
    Platform::Ease MovementEase = Platform::Ease::Linear;
    float ForwardSideLift = -10.31f;  // degrees about x

    void Reflect(Platform::Reflector& r) override {
        r.Field("Speed", Speed);
        r.Field("MovementEase", MovementEase);
        r.Field("ForwardSideLift", ForwardSideLift);
    }
};

}  // namespace Configs

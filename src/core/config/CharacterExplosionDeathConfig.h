// Tuning of the death that steps off the field's edge and bursts.
#pragma once
#include "platform/assets/DataAsset.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Ease.h"

namespace Configs {

class CharacterExplosionDeathConfig : public Platform::DataAsset {
public:
    Platform::Ease SideMoveEase = Platform::Ease::OutSine;
    float SideMoveDuration = 0.2f;
    float PlayerInflateDuration = 0.15f;

    void Reflect(Platform::Reflector& r) override {
        r.Field("SideMoveEase", SideMoveEase);
        r.Field("SideMoveDuration", SideMoveDuration);
        r.Field("PlayerInflateDuration", PlayerInflateDuration);
    }
};

}  // namespace Configs

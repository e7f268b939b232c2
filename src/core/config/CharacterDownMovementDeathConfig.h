// Tuning of the death that steps off the field's edge and falls.
#pragma once
#include <glm/vec3.hpp>

#include "platform/assets/DataAsset.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Ease.h"

namespace Configs {

class CharacterDownMovementDeathConfig : public Platform::DataAsset {
public:
    Platform::Ease SideMoveEase = Platform::Ease::OutSine;
    float SideMoveDuration = 0.2f;
    Platform::Ease DownMoveEase = Platform::Ease::InOutSine;
    float DownMoveDuration = 0.5f;
    // A displacement, not a destination: by default 20 units down with x and z unchanged. Together
    // with DownMoveDuration it sets the pace, so doubling the drop alone doubles the average
    // speed.
    glm::vec3 DownPositionDelta{0.0f, -20.0f, 0.0f};

    void Reflect(Platform::Reflector& r) override {
        // These strings are the names by which fields are looked up, so renaming a member is
        // harmless but changing its string is not.
        r.Field("SideMoveEase", SideMoveEase);
        r.Field("SideMoveDuration", SideMoveDuration);
        r.Field("DownMoveEase", DownMoveEase);
        r.Field("DownMoveDuration", DownMoveDuration);
        r.Field("DownPositionDelta", DownPositionDelta);
    }
};

}  // namespace Configs

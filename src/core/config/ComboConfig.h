// Tuning of the combo: how many levels it has, the swipe window and the speed added per level.
#pragma once
#include <cstdint>

#include "platform/assets/DataAsset.h"
#include "platform/scene/Reflect.h"

namespace Configs {

class ComboConfig : public Platform::DataAsset {
public:
    std::int32_t TotalLevels = 5;
    float InputTimeThreshold = 0.5f;                // seconds, authored within [0, 2]
    float CharacterSpeedMultiplierAddition = 0.1f;  // authored within [0, 3]

    void Reflect(Platform::Reflector& r) override {
        r.Field("TotalLevels", TotalLevels);
        r.Field("InputTimeThreshold", InputTimeThreshold);
        r.Field("CharacterSpeedMultiplierAddition", CharacterSpeedMultiplierAddition);
    }
};

}  // namespace Configs

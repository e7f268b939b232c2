// One colour preset: the block, character and sky materials of a level, the character's colour
// variant and the environment index. Pure data, loaded from presets/*.json and never changed.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/render/scene/MaterialAsset.h"

namespace Vantrel::Objects {

class ColorsPreset : public Platform::DataAsset {
public:
    std::vector<std::shared_ptr<Platform::MaterialAsset>> BaseCubeMaterials;
    std::shared_ptr<Platform::MaterialAsset> DoubleHpBlockMaterial;
    std::vector<std::shared_ptr<Platform::MaterialAsset>> CharacterMaterials;
    std::int32_t CharacterColorsIndex = 0;
    std::int32_t EnvironmentIndex = 0;
    std::shared_ptr<Platform::MaterialAsset> SkyboxMaterial;

    void Reflect(Platform::Reflector& r) override;
};

}  // namespace Vantrel::Objects

// Gives every level its look: draws a preset from a shuffled deck (never the previous one, and the
// same one again on a restart), shows its environment and sky, and applies it to field and character.
// The presets are data; applying them to blocks and the character is those classes' SetupColors.
#pragma once
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "core/Deck.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "presentation/colours/ColorsPreset.h"
#include "presentation/colours/EnvironmentScene.h"

namespace Vantrel::Objects {

class ColorsChanger : public BaseGameBehaviour {
public:
    void Init() override;
    void SetupColors(bool isLevelRestart);

    const std::shared_ptr<ColorsPreset>& CurrentPreset() const { return _currentPreset; }
    // Makes `preset` the current one (tools and pictures that look at every preset in turn); the next
    // SetupColors(true) applies it.
    void SetCurrentPreset(std::shared_ptr<ColorsPreset> preset) { _currentPreset = std::move(preset); }
    const std::vector<std::shared_ptr<ColorsPreset>>& Presets() const { return _colorsPresets; }
    const std::vector<Platform::Ref<Environment::EnvironmentScene>>& EnvironmentScenes() const {
        return _environmentScenes;
    }

    void Reflect(Platform::Reflector& r) override;

private:
    void SetEnvironmentByIndex(int environmentIndex);

    std::vector<std::shared_ptr<ColorsPreset>> _colorsPresets;
    Platform::Ref<Platform::Transform> _environmentsRoot;
    Pellomar::Scripts::Tools::Deck<std::shared_ptr<ColorsPreset>> _presetsDeck;
    std::vector<Platform::Ref<Environment::EnvironmentScene>> _environmentScenes;
    std::shared_ptr<ColorsPreset> _currentPreset;
};

}  // namespace Vantrel::Objects

namespace Vantrel::Tools::Utils {
// The first material whose name contains the colour word of `material`'s name (the part of its first
// word from the last capital letter on), or none.
std::shared_ptr<Platform::MaterialAsset> GetMaterialWithSameColor(
    const std::shared_ptr<Platform::MaterialAsset>& material,
    const std::vector<std::shared_ptr<Platform::MaterialAsset>>& materials);
}  // namespace Vantrel::Tools::Utils

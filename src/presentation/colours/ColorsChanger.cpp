/*
 * Picks a preset and spreads it over the scene: environment, then sky, then the game, if that
 * takes presets. Init must come first, since it fills the deck and lists the environments that a
 * preset's EnvironmentIndex selects. The chosen preset is kept so that a restart can apply it
 * again and the next draw can be checked against it. The material lookup at the end is independent
 * of the class and matches by name.
 */
#include "presentation/colours/ColorsChanger.h"

#include <cctype>

#include "core/GameContext.h"
#include "platform/render/scene/SceneAtmosphere.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "presentation/colours/ColorsTarget.h"

namespace Vantrel::Environment {
PLATFORM_COMPONENT(EnvironmentScene);
}

namespace Vantrel::Objects {

PLATFORM_COMPONENT(ColorsChanger);

void ColorsChanger::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Assets("ColorsPresets", _colorsPresets);
    r.Ref("EnvironmentsRoot", _environmentsRoot);
}

void ColorsChanger::Init() {
    BaseGameBehaviour::Init();
    _presetsDeck = {};
    _presetsDeck.DeckName = "colour presets";
    _presetsDeck.Init(_colorsPresets);
    _environmentScenes.clear();
    if (!_environmentsRoot) return;
    for (int i = 0; i < _environmentsRoot->ChildCount(); ++i) {
        auto* scene = _environmentsRoot->Child(i)->GetObject().GetComponent<Environment::EnvironmentScene>();
        // Keeps the indices of the later environments even when one child lacks its marker.
        if (scene) scene->Init();
        _environmentScenes.emplace_back(scene);
    }
}

void ColorsChanger::SetupColors(bool isLevelRestart) {
    std::shared_ptr<ColorsPreset> preset;
    if (isLevelRestart && _currentPreset) {
        preset = _currentPreset;
    } else {
        preset = _presetsDeck.GetRandom();
        if (preset && preset == _currentPreset) {
            // Draws again before the repeated preset goes back, so the card just returned cannot
            // be the one drawn.
            preset = _presetsDeck.GetRandom();
            _presetsDeck.AddToDeck(_currentPreset);
        }
    }
    // Without a preset the previous look stays as it was.
    if (!preset) return;
    _currentPreset = preset;

    SetEnvironmentByIndex(preset->EnvironmentIndex);
    Platform::SceneAtmosphere::SetSkybox(preset->SkyboxMaterial);
    // The game hands the preset on to the current level's field, then to the character.
    if (auto* target = dynamic_cast<ColorsTarget*>(_game.Get())) target->SetupColors(preset);
}

// Child i of the root is environment i; an index that matches none, such as -1, switches every
// listed environment off.
void ColorsChanger::SetEnvironmentByIndex(int environmentIndex) {
    for (std::size_t i = 0; i < _environmentScenes.size(); ++i)
        if (auto& scene = _environmentScenes[i])
            scene->GetObject().SetActive(static_cast<int>(i) == environmentIndex);
}

}  // namespace Vantrel::Objects

namespace Vantrel::Tools::Utils {

std::shared_ptr<Platform::MaterialAsset> GetMaterialWithSameColor(
    const std::shared_ptr<Platform::MaterialAsset>& material,
    const std::vector<std::shared_ptr<Platform::MaterialAsset>>& materials) {
    if (!material) return nullptr;
    std::string word = material->Name();
    if (auto space = word.find(' '); space != std::string::npos) word = word.substr(0, space);
    // Keeps the last capital: "BlockDarkBlue 2" is cut to "BlockDarkBlue", whose last capital is
    // at index 9, giving "Blue". The search below is case-sensitive, and list order decides
    // between several matches.
    std::size_t capital = std::string::npos;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(word[i]))) capital = i;
    // A name without a capital letter names no colour.
    if (capital == std::string::npos) return nullptr;
    const std::string colour = word.substr(capital);
    for (const auto& candidate : materials)
        if (candidate && candidate->Name().find(colour) != std::string::npos) return candidate;
    return nullptr;
}

}  // namespace Vantrel::Tools::Utils

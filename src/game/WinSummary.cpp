#include "game/WinSummary.h"

#include <nlohmann/json.hpp>

#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/WinnabilityWatch.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/Stage.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

namespace {
nlohmann::ordered_json ReadBests(const Platform::PreferenceStore& store) {
    if (!store.HasKey(WinSummary::KEY)) return nlohmann::ordered_json::object();
    auto json = nlohmann::ordered_json::parse(store.GetString(WinSummary::KEY), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Platform::Log::Error("Could not read the best swipes per level: not a JSON object; starting afresh");
        return nlohmann::ordered_json::object();
    }
    return json;
}
}  // namespace

int WinSummary::Best(const Platform::PreferenceStore& store, const std::string& level) {
    const auto bests = ReadBests(store);
    auto it = bests.find(level);
    if (it == bests.end() || !it->is_number_integer()) return -1;
    const int value = it->get<int>();
    return value >= 0 ? value : -1;
}

void WinSummary::SetBest(Platform::PreferenceStore& store, const std::string& level, int swipes) {
    auto bests = ReadBests(store);
    bests[level] = swipes;
    store.SetString(KEY, bests.dump());
    store.Save();
}

Pellomar::UI::WinCard::Result WinSummary::Record(Game& game) {
    Pellomar::UI::WinCard::Result r;
    // The record already points at the next level (the win is stored first); the card shows this one.
    r.LevelNumber = game.LevelIndex() + 1;
    auto* mover = game.GetObject().GetComponent<Objects::FieldMover>();
    r.Swipes = mover ? mover->Moves() : 0;
    if (auto* watch = game.GetObject().GetComponent<WinnabilityWatch>()) r.Fewest = watch->FewestSwipes();
    if (Levels::Level* level = game.CurrentLevel(); level && level->Stage() && level->Stage()->Field()) {
        // The block under the character counts as left while it stands there.
        r.BlocksLeft = static_cast<int>(level->Stage()->Field()->AliveBlocks().size());
    }
    const std::string id = game.CurrentLevelConfig() ? game.CurrentLevelConfig()->StagePath() : std::string();
    auto& store = Platform::PreferenceStore::Current();
    if (!id.empty()) {
        r.Best = Best(store, id);
        if (r.Best < 0 || r.Swipes < r.Best) SetBest(store, id, r.Swipes);
    }
    if (const auto& ui = game.Ui())
        if (auto* panel = ui->Get<Pellomar::UI::Panels::WinPanel>())
            if (auto* card = panel->GetObject().GetComponent<Pellomar::UI::WinCard>()) card->SetResult(r);
    return r;
}

}  // namespace Vantrel

#include "game/WinSummary.h"

#include <cstdint>
#include <limits>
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
#include "platform/storage/JsonRecord.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

namespace {
// The record as stored; false with the reason when it is damaged (`bests` then holds what could be read).
bool ParseBests(const Platform::PreferenceStore& store, nlohmann::ordered_json& bests, std::string& problem) {
    bests = nlohmann::ordered_json::object();
    if (!store.HasKey(WinSummary::KEY)) return true;
    return Platform::ParseJsonObject(store.GetString(WinSummary::KEY), bests, problem);
}

// A damaged record is said once (its copy is kept beside it, and a copy kept before is not said
// again); what could still be read of it (the other levels when one is given twice) goes on.
nlohmann::ordered_json ReadBestsToWrite(Platform::PreferenceStore& store) {
    nlohmann::ordered_json bests;
    std::string problem;
    if (ParseBests(store, bests, problem)) return bests;
    const std::string copyKey = store.KeepDamagedCopy(WinSummary::KEY);
    if (!copyKey.empty())
        Platform::Log::Error("Could not read the best swipes per level: " + problem +
                             "; it is kept under the preference key \"" + copyKey + "\"");
    return bests;
}

int BestIn(const nlohmann::ordered_json& bests, const std::string& level) {
    auto it = bests.find(level);
    if (it == bests.end() || !it->is_number_integer()) return -1;
    const auto value = it->get<std::int64_t>();
    return value >= 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : -1;
}
}  // namespace

int WinSummary::Best(const Platform::PreferenceStore& store, const std::string& level) {
    nlohmann::ordered_json bests;
    std::string problem;
    ParseBests(store, bests, problem);
    return BestIn(bests, level);
}

void WinSummary::SetBest(Platform::PreferenceStore& store, const std::string& level, int swipes) {
    auto bests = ReadBestsToWrite(store);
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
        auto bests = ReadBestsToWrite(store);
        r.Best = BestIn(bests, id);
        if (r.Best < 0 || r.Swipes < r.Best) {
            bests[id] = r.Swipes;
            store.SetString(KEY, bests.dump());
            store.Save();
        }
    }
    if (const auto& ui = game.Ui())
        if (auto* panel = ui->Get<Pellomar::UI::Panels::WinPanel>())
            if (auto* card = panel->GetObject().GetComponent<Pellomar::UI::WinCard>()) card->SetResult(r);
    return r;
}

}  // namespace Vantrel

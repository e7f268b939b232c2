/*
 * Judges each win against the par of the level on the field. A level load clears the last verdict
 * and finds the par, from the shipped table if the level is listed there and otherwise by a
 * bounded solver search. A clear then turns moves, par and hint use into stars, stores them and
 * fills the stars row on the win card. The par and its source wait in fields between the two
 * events, so a level must be loaded before its win is settled.
 */
#include "game/StarsKeeper.h"

#include "core/GameEvents.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/HintGiver.h"
#include "levels/LevelConfig.h"
#include "levels/LevelSolver.h"
#include "levels/LevelStars.h"
#include "levels/PlayerRecords.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/StarsRow.h"

namespace Vantrel {

PLATFORM_COMPONENT(StarsKeeper);

void StarsKeeper::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_fieldMover);
}

// The static's initialiser reads the file on the first call and the map stays for the whole run. A
// missing or malformed file gives an empty map, which sends each level to the search in
// OnLevelLoaded.
const std::map<std::string, int>& StarsKeeper::ShippedPars() {
    static const std::map<std::string, int> PARS = [] {
        std::map<std::string, int> pars;
        auto json = Platform::AssetDatabase::Exists(PARS_FILE)
                        ? Platform::AssetDatabase::ReadJsonFile(PARS_FILE)
                        : std::nullopt;
        if (!json || !json->is_object() || !json->contains("pars") || !(*json)["pars"].is_object()) {
            Platform::Log::Info("No pars of the shipped levels (" + std::string(PARS_FILE) +
                                "): each level's par is searched for as it loads");
            return pars;
        }
        // A bad entry is dropped alone and the rest are kept. Negative numbers are refused because
        // -1 means an unknown par.
        for (const auto& [key, value] : (*json)["pars"].items())
            if (value.is_number_integer() && value.get<int>() >= 0) pars[key] = value.get<int>();
        return pars;
    }();
    return PARS;
}

void StarsKeeper::OnStart() {
    GameEvents::LevelLoaded.Subscribe(Platform::EventKey(this), [this] { OnLevelLoaded(); });
    GameEvents::LevelCleared.Subscribe(Platform::EventKey(this), [this] { OnLevelCleared(); });
    _subscribed = true;
    // The level loaded before this component started is judged now.
    if (_game && _game->CurrentLevel()) OnLevelLoaded();
}

// The handlers capture this, so they must be removed before the component goes.
void StarsKeeper::OnDestroy() {
    if (!_subscribed) return;
    GameEvents::LevelLoaded.Unsubscribe(Platform::EventKey(this));
    GameEvents::LevelCleared.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

// "levels/a/07.json" gives "07.json". Without a slash, npos + 1 wraps to 0 and the whole path is
// kept. Stars are stored under this bare name, while pars are looked up by the full StagePath.
std::string StarsKeeper::LevelFile() const {
    const auto* config = _game ? _game->CurrentLevelConfig() : nullptr;
    if (!config) return {};
    const std::string& path = config->StagePath();
    return path.substr(path.find_last_of('/') + 1);
}

void StarsKeeper::OnLevelLoaded() {
    // The old verdict is dropped ahead of the early returns, so a load without a config or grid
    // ends with no par.
    _settled = false;
    _stars = 0;
    _par = -1;
    _source = ParSource::None;
    const auto* config = _game ? _game->CurrentLevelConfig() : nullptr;
    if (!config) return;
    const auto& pars = ShippedPars();
    if (auto it = pars.find(config->StagePath()); it != pars.end()) {
        _par = it->second;
        _source = ParSource::Catalogue;
        return;
    }
    if (!config->Grid()) return;
    // A level from outside the catalogue (a file, a play-test, the day's level): one bounded search.
    Levels::SolverOptions options;
    options.maxStates = LOAD_MAX_STATES;
    const auto solved = Levels::SolveLevel(*config->Grid(), options);
    if (solved.status == Levels::SolveStatus::Solved) {
        // The par is the length of the solver's move list: five moves make a par of 5.
        _par = static_cast<int>(solved.moves.size());
        _source = ParSource::Search;
    } else {
        _source = solved.status == Levels::SolveStatus::GaveUp ? ParSource::TooBig : ParSource::None;
        Platform::Log::Info("No par for " + config->StagePath() +
                            (solved.status == Levels::SolveStatus::GaveUp
                                 ? ": too many states to search at load, so no stars"
                                 : ": it cannot be won"));
    }
}

// Asking before the win returns 0 and leaves _settled false, so an early call does not use up the
// one count.
int StarsKeeper::SettleWin() {
    if (_settled) return _stars;
    if (!_game || !_game->IsWin()) return 0;
    _settled = true;
    const int moves = _fieldMover ? _fieldMover->Moves() : 0;
    auto* hints = GetObject().GetComponent<HintGiver>();
    const bool hinted = hints && hints->UsedThisLevel() > 0;
    _stars = Levels::StarsForWin(moves, _par, hinted);
    auto& store = Platform::PreferenceStore::Current();
    const std::string file = LevelFile();
    // Read before Record below, or the row would be given the best that this very win had just
    // set.
    _bestBefore = file.empty() ? 0 : Records::StarsRecord::Best(store, file);
    if (_stars > 0 && !file.empty()) Records::StarsRecord::Record(store, file, _stars);
    // The _settled check above keeps repeated calls from granting a second hint for the same win.
    if (_stars == Levels::MAX_STARS && hints) hints->Grant(1);
    return _stars;
}

void StarsKeeper::OnLevelCleared() {
    // Settling comes before the panel lookups, so the stars and the hint are counted even when
    // there is no card to show them on.
    SettleWin();
    const auto& ui = _game ? _game->Ui() : Platform::Ref<Pellomar::UI::GameUI>();
    auto* panel = ui ? ui->Get<Pellomar::UI::Panels::WinPanel>() : nullptr;
    if (!panel) return;
    Platform::SceneObject* card = panel->GetObject().FindChild("Card");
    if (!card) return;
    auto* row = card->GetComponent<Pellomar::UI::StarsRow>();
    if (!row) {
        row = &card->AddComponent<Pellomar::UI::StarsRow>();
        row->Build(*card);
    }
    auto* hints = GetObject().GetComponent<HintGiver>();
    Pellomar::UI::StarsRow::Result r;
    r.Stars = _stars;
    r.Par = _par;
    r.Margin = _par >= 0 ? Levels::TwoStarMargin(_par) : 0;
    r.HintUsed = hints && hints->UsedThisLevel() > 0;
    r.TooBig = _source == ParSource::TooBig;
    r.BestBefore = _bestBefore;
    row->Show(r);
}

}  // namespace Vantrel

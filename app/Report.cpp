/*
 * Gathers the live game, its field and the session's stores into one JSON object. Each link on the
 * way may be missing, and then a default stands in, so a report can also be taken with no game or
 * level loaded. Summary builds its sentence from that same object, which keeps the two in
 * agreement.
 */
#include "app/Report.h"

#include <charconv>
#include <optional>
#include <utility>
#include <variant>

#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/HintGiver.h"
#include "game/Session.h"
#include "game/StarsKeeper.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/locale/Localisation.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel::Driver {

namespace {

// "Block_<col>_<row>", as the level importer names the blocks.
std::optional<std::pair<int, int>> CellOfBlock(const Platform::SceneObject& obj) {
    const std::string& name = obj.Name();
    int col = 0, row = 0;
    // Searching backwards from position 0 can match only there, so this is a starts-with test.
    if (name.rfind("Block_", 0) != 0) return std::nullopt;
    const char* p = name.data() + 6;
    const char* end = name.data() + name.size();
    // For "Block_3_12" this reads 3 and stops at the underscore, and the second read takes 12,
    // giving (3, 12). The end is tested before the pointer is read, so "Block_3" is refused
    // without reading past the name.
    auto r1 = std::from_chars(p, end, col);
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != '_') return std::nullopt;
    auto r2 = std::from_chars(r1.ptr + 1, end, row);
    // Text after the row, as in "Block_3_12b", makes the name no cell at all.
    if (r2.ec != std::errc() || r2.ptr != end) return std::nullopt;
    return std::make_pair(col, row);
}

// The number the HUD's level label shows; `fallback` when there is no label to read.
int LevelLabelNumber(const Game& game, int fallback) {
    const auto& ui = game.Ui();
    return ui && ui->LevelLabelNumber() > 0 ? ui->LevelLabelNumber() : fallback;
}

Platform::Json AnalyticsValueToJson(const Platform::AnalyticsValue& value) {
    // The visitor is instantiated for each type the value can hold, so a newly added type must
    // convert to Json or this stops compiling.
    return std::visit([](const auto& v) { return Platform::Json(v); }, value.Value);
}

}  // namespace

Platform::Json Report(const Session& session) {
    Platform::Json j = Platform::Json::object();
    const Game* game = session.GetGame();
    const Objects::FieldMover* mover = session.Mover();
    // Also the answer when there is no game. A fail is tested last and would replace a win.
    const char* result = "playing";
    if (game && game->IsWin()) result = "win";
    if (game && game->IsFail()) result = "lose";
    j["result"] = result;
    j["state"] = GameStateName(game ? game->State() : GameState::None);
    // Level numbers count from 1, so index 4 falls back to 5 when the label gives no positive
    // number; 0 means no game.
    j["level_number"] = game ? LevelLabelNumber(*game, game->LevelIndex() + 1) : 0;
    j["swipes"] = mover ? mover->AcceptedSwipes() : 0;
    j["moves"] = mover ? mover->Moves() : 0;
    // The key is absent unless the level is won and the game object has a StarsKeeper, so readers
    // must test for it.
    if (game && game->IsWin())
        if (auto* stars = game->GetObject().GetComponent<StarsKeeper>()) j["stars"] = stars->Stars();
    Platform::Json hint = nullptr;
    if (const auto* hints = game ? game->GetObject().GetComponent<HintGiver>() : nullptr)
        if (hints->LastMove()) hint = std::string(1, Levels::MoveToken(*hints->LastMove()));
    j["hint"] = hint;
    j["language"] = std::string(Platform::Localisation::Current().Language().Code);

    Levels::Objects::Field* field = nullptr;
    // Each link is checked in turn; if one is missing, field stays null, alive is 0 and the block
    // list is empty.
    if (game && game->CurrentLevel() && game->CurrentLevel()->Stage())
        field = game->CurrentLevel()->Stage()->Field();
    j["alive"] = field ? static_cast<int>(field->AliveBlocks().size()) : 0;

    Platform::Json character = nullptr;
    const Characters::Character* ch = game ? game->Character() : nullptr;
    // The cell comes from the name of the block the mover is on: "Block_3_12" gives [3, 12]. It
    // stays null for a dead character, no current block or a name without a cell.
    if (ch && ch->State() != Characters::CharacterState::Dead && mover && mover->CurrentBlock())
        if (auto cell = CellOfBlock(mover->CurrentBlock()->GetObject()))
            character = {cell->first, cell->second};
    j["character"] = character;

    Platform::Json blocks = Platform::Json::array();
    if (field)
        for (const auto& block : field->Blocks()) {
            // Empty slots are dropped, so a position in this array is not an index into Blocks().
            if (!block) continue;
            auto cell = CellOfBlock(block->GetObject());
            // A block whose name holds no cell is still listed, at -1, -1. Dead blocks are listed
            // too.
            blocks.push_back({{"col", cell ? cell->first : -1},
                              {"row", cell ? cell->second : -1},
                              {"hp", block->Hp()},
                              {"dead", block->IsDead()},
                              {"type", block->Type() == Levels::Objects::BlockType::Hard ? "Hard" : "Base"}});
        }
    j["blocks"] = blocks;

    Platform::Json events = Platform::Json::array();
    Platform::Json save = nullptr;
    // Both stores are read only behind this check; without them events is an empty array and save
    // is null.
    if (session.HasStores()) {
        for (const auto& e : session.Analytics().RecentEvents()) {
            Platform::Json params = Platform::Json::object();
            // If an event repeats a key, the last value wins.
            for (const auto& p : e.Params) params[p.Key] = AnalyticsValueToJson(p.Value);
            events.push_back({{"name", e.Name}, {"params", params}});
        }
        const Platform::PreferenceStore& store = session.Store();
        // The save goes in as its stored text, unparsed; null means there is none.
        if (store.HasKey("save")) save = store.GetString("save");
    }
    j["events"] = events;
    j["save"] = save;
    return j;
}

std::string Summary(const Session& session) {
    // The five keys read below are set on every path through Report, unlike stars. Renaming one or
    // changing its type there means changing it here.
    const Platform::Json j = Report(session);
    return "level " + std::to_string(j["level_number"].get<int>()) + ": " + j["result"].get<std::string>() +
           " (state " + j["state"].get<std::string>() + "), " + std::to_string(j["swipes"].get<int>()) +
           " swipes, " + std::to_string(j["alive"].get<int>()) + " breakable blocks left";
}

}  // namespace Vantrel::Driver

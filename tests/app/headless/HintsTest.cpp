// Hints: on every shipped level, from the start, from part-way along a shortest win and from a field
// a wrong swipe left, the hint taken from a snapshot of the blocks is a swipe that keeps the fewest
// remaining swipes minimal; and in the real game the button spends a hint, shows the arrow, caps the
// stars, says when nothing can win and earns one back with three stars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/HeadlessDriver.h"
#include "game/Game.h"
#include "game/HintGiver.h"
#include "game/StarsKeeper.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/PlayerRecords.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Json.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/StarsRow.h"

namespace fs = std::filesystem;
using namespace Vantrel;
using namespace Vantrel::Levels;

namespace {

fs::path AssetsDir() {
    const char* env = std::getenv("VANTREL_ASSETS");
    // An empty variable counts as unset; the fallback is relative to the directory the tests run
    // in.
    return env && *env ? fs::path(env) : fs::path("assets");
}

// The fewest swipes that win from `state`, from the level's own grid with the state written in
// (another way to the same field than the hint's snapshot): -1 when nothing wins.
int Remaining(const LevelGrid& level, const FieldState& state) {
    LevelGrid grid = level;
    grid.cells.clear();
    // Dropping dead blocks shifts the indexes, so the start is found anew. With block 0 dead and
    // the character on block 2, the start becomes index 1.
    grid.startIndex = -1;
    for (size_t i = 0; i < level.cells.size(); ++i) {
        // A breakable block with no hits left is gone from the field; other blocks are kept
        // whatever their count says.
        if (level.cells[i].type == LevelCellType::Base && state.hp[i] == 0) continue;
        LevelCell cell = level.cells[i];
        cell.hp = level.cells[i].type == LevelCellType::Base ? state.hp[i] : cell.hp;
        cell.isStart = static_cast<int>(i) == state.position;
        if (cell.isStart) grid.startIndex = static_cast<int>(grid.cells.size());
        grid.cells.push_back(cell);
    }
    const auto solved = SolveLevel(grid);
    // Any status but Solved gives -1, so a search that did not finish is treated like a field that
    // cannot be won.
    return solved.status == SolveStatus::Solved ? static_cast<int>(solved.moves.size()) : -1;
}

// The blocks as the scene has them: world positions on a pitch of 1.25 around an offset, dead ones
// still listed.
std::optional<SolverMove> HintFor(const LevelGrid& level, const FieldState& state) {
    std::vector<HintGiver::SnapshotBlock> blocks;
    for (size_t i = 0; i < level.cells.size(); ++i) {
        const auto& cell = level.cells[i];
        // Columns grow along x and rows go down: column 2 lies at 3 + 2.5 = 5.5 and row 2 at -7 -
        // 2.5 = -9.5. The offset makes the snapshot work out the grid from the spacing, not from
        // absolute positions.
        blocks.push_back({3.0f + 1.25f * static_cast<float>(cell.col),
                          -7.0f - 1.25f * static_cast<float>(cell.row), cell.type == LevelCellType::Hard,
                          state.hp[i], state.hp[i] == 0, static_cast<int>(i) == state.position});
    }
    const auto grid = HintGiver::Snapshot(blocks, 1.25f);
    if (!grid) return std::nullopt;
    const auto solved = SolveLevel(*grid);
    if (solved.status != SolveStatus::Solved || solved.moves.empty()) return std::nullopt;
    return solved.moves.front();
}

TEST(Hints, KeepTheFewestRemainingSwipesMinimalOnEveryShippedLevel) {
    const auto catalogue = nlohmann::json::parse(std::ifstream(AssetsDir() / "levels" / "catalogue.json"));
    // A set, so a level named in both lists is checked once.
    std::set<std::string> files;
    for (const char* list : {"LevelsByOrder", "Items"})
        for (const auto& f : catalogue[list]) files.insert(f.get<std::string>());
    // Without a lower bound, a nearly empty catalogue would pass with hardly a level checked.
    ASSERT_GT(files.size(), 100u);
    int positions = 0;
    for (const std::string& file : files) {
        const auto level = LoadLevelFile((AssetsDir() / "levels" / file).string());
        ASSERT_TRUE(level) << file;
        const FieldModel model(*level);
        const auto solution = SolveLevel(*level).moves;
        std::vector<FieldState> states{model.InitialState()};
        FieldState along = model.InitialState();
        // Half of the shortest win, rounded down: of five swipes the first two are played. An
        // unsolved level has no moves and simply repeats its initial state.
        for (size_t i = 0; i < solution.size() / 2; ++i) model.ApplyMove(along, solution[i]);
        states.push_back(along);
        // A swipe off the shortest line that still moves: the hint must find its way back (or say none).
        for (SolverMove m : ALL_SOLVER_MOVES) {
            // ApplyMove changes the state it is given, so each direction is tried on a fresh one;
            // the first that moves is taken.
            FieldState off = model.InitialState();
            if (!solution.empty() && m == solution.front()) continue;
            if (model.ApplyMove(off, m).outcome == MoveOutcome::Moved) {
                states.push_back(off);
                break;
            }
        }
        for (const FieldState& state : states) {
            if (model.IsWon(state)) continue;
            ++positions;
            // Counted apart from the hint's own route through the snapshot, so a mistake in
            // reading the blocks cannot hide in both.
            const int before = Remaining(*level, state);
            const auto hint = HintFor(*level, state);
            if (before < 0) {
                EXPECT_FALSE(hint) << file << ": a hint where nothing wins";
                continue;
            }
            ASSERT_TRUE(hint) << file << ": no hint where " << before << " swipes win";
            FieldState after = state;
            ASSERT_EQ(model.ApplyMove(after, *hint).outcome, MoveOutcome::Moved) << file;
            // Each swipe of a shortest win lowers the count by exactly one: from four left, a
            // right hint leaves three. A legal but longer way round leaves more and fails.
            EXPECT_EQ(Remaining(*level, after), before - 1)
                << file << ": the hint " << MoveToken(*hint) << " does not keep the shortest win";
        }
    }
    EXPECT_GT(positions, 300);
}

// Plays a level given as text through the real game, with a directory of its own for each test.
class HintsInGame : public testing::Test {
protected:
    void SetUp() override {
        // The test's name separates tests and the process id separates parallel runs, so stored
        // hints and stars do not carry over.
        _dir = fs::temp_directory_path() / ("vantrel-hints-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        _driver.reset();
        fs::remove_all(_dir);
    }
    // Writes the level, starts a game on it, runs the script and returns the report. The driver
    // stays alive, so a test can run more script and read hints or the store afterwards.
    Platform::Json Play(const std::string& levelText, const std::string& script) {
        std::ofstream(_dir / "test.level") << levelText;
        Driver::DriverOptions o;
        o.headless = true;
        // The game's data has its own folder, apart from the level file.
        o.dataDir = (_dir / "data").string();
        o.levelFile = (_dir / "test.level").string();
        _driver = std::make_unique<Driver::HeadlessDriver>(o);
        std::string error;
        EXPECT_TRUE(_driver->Start(error)) << error;
        EXPECT_TRUE(_driver->RunScript(script, error)) << error;
        return _driver->Report();
    }
    HintGiver& Hints() { return *_driver->GetGame()->GetObject().GetComponent<HintGiver>(); }
    // The "move" of the last hint_used event reported; "none" when there was no such event.
    static Platform::Json HintEventMove(const Platform::Json& report) {
        // Three cases stay apart: "none" for no event, "left out" for an event without the
        // parameter, and null for an event that says no move wins.
        Platform::Json move = "none";
        for (const auto& e : report["events"])
            if (e["name"] == "hint_used") move = e["params"].value("move", Platform::Json("left out"));
        return move;
    }

    fs::path _dir;
    std::unique_ptr<Driver::HeadlessDriver> _driver;
};

// Five blocks after the start, each one step on, right and down in turn: R D R D R is the only
// line used here and wins in five.
constexpr const char* STAIRCASE = "S 1 . .\n. 1 1 .\n. . 1 1\n";

TEST_F(HintsInGame, AHintShowsTheArrowSpendsOneAndCapsTheStars) {
    const auto j = Play(STAIRCASE, "hint");
    EXPECT_EQ(j["hint"], "R");
    EXPECT_EQ(HintEventMove(j), "R");
    EXPECT_TRUE(Hints().IsArrowShown());
    EXPECT_EQ(Hints().Held(), Records::HintsRecord::START - 1);
    std::string error;
    ASSERT_TRUE(_driver->RunScript("R", error)) << error;
    EXPECT_FALSE(Hints().IsArrowShown()) << "the arrow goes with the next move";
    // With the hinted R already played, these four make five moves in all, the same count as a win
    // without help.
    ASSERT_TRUE(_driver->RunScript("D R D R", error)) << error;
    const auto won = _driver->Report();
    EXPECT_EQ(won["result"], "win");
    EXPECT_EQ(won["moves"], 5);
    EXPECT_EQ(won["stars"], 1) << "a win at par after a hint earns one star";
    // The spent hint is not earned back, since that takes three stars and this win has one.
    EXPECT_EQ(Records::HintsRecord::Held(_driver->Store()), Records::HintsRecord::START - 1);
}

TEST_F(HintsInGame, ThreeStarsEarnAHintAndTheWinIsReported) {
    const auto j = Play(STAIRCASE, "R D R D R");
    EXPECT_EQ(j["result"], "win");
    EXPECT_EQ(j["stars"], 3);
    EXPECT_EQ(j["hint"], nullptr);
    // The win is at par with no hint used, so the stock grows by one above its starting value.
    EXPECT_EQ(Records::HintsRecord::Held(_driver->Store()), Records::HintsRecord::START + 1);
    // Stars are stored under the level file's name, without its folder.
    EXPECT_EQ(Records::StarsRecord::Best(_driver->Store(), "test.level"), 3);
    // The checks inside the loop are skipped if there is no such event; the flag makes that a
    // failure.
    bool finish = false;
    for (const auto& e : j["events"])
        if (e["name"] == "level_finish") {
            finish = true;
            EXPECT_EQ(e["params"]["stars"], 3);
            EXPECT_EQ(e["params"]["hints_used"], 0);
            EXPECT_EQ(e["params"]["swipes"], 5);
        }
    EXPECT_TRUE(finish);
}

TEST_F(HintsInGame, AFieldThatCannotBeWonSaysSoAndOffersARestart) {
    // R slides over two blocks and cuts the top pair off.
    const auto j = Play("1 1 .\nS 1 1\n", "R hint");
    EXPECT_EQ(j["hint"], nullptr);
    // Null, not the helper's "none": the event was reported even though no hint was given.
    EXPECT_EQ(HintEventMove(j), nullptr) << "the event says no move wins, as its schema asks";
    EXPECT_EQ(Hints().LastOutcome(), HintGiver::Outcome::NoWin);
    EXPECT_EQ(Hints().Held(), Records::HintsRecord::START) << "nothing shown, nothing spent";
    const Platform::SceneObject* restart = nullptr;
    for (auto& root : _driver->GetEngine().GetScene().Roots())
        root->ForEachInHierarchy([&](Platform::SceneObject& o) {
            // Only a button that is active with all its parents counts, since one may exist in the
            // scene while hidden.
            if (o.Name() == "HintRestartButton" && o.ActiveInHierarchy()) restart = &o;
        });
    EXPECT_NE(restart, nullptr);
}

}  // namespace

namespace {

TEST_F(HintsInGame, ALevelTooBigToSearchAtLoadGetsNoStarsAndSaysSo) {
    std::string field;
    // Builds 64 blocks of three hits each with the start in the top left corner, a field too large
    // for the search made at load.
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) field += row == 0 && col == 0 ? "S3 " : "3 ";
        field += "\n";
    }
    Play(field, "");
    auto* stars = _driver->GetGame()->GetObject().GetComponent<StarsKeeper>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->Source(), StarsKeeper::ParSource::TooBig);
    // With no par to compare against, the number stays at -1 and the source tells why.
    EXPECT_EQ(stars->Par(), -1);
    // The text is checked with values written by hand to match this level: par -1, marked as too
    // big, no stars yet.
    EXPECT_EQ(Pellomar::UI::StarsRow::RuleText(
                  {.Stars = 0, .Par = -1, .Margin = 0, .HintUsed = false, .TooBig = true, .BestBefore = 0}),
              "Too big to find the fewest swipes: no stars");
}

}  // namespace

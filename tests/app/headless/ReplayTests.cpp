#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "game/Game.h"
#include "levels/LevelImporter.h"
#include "levels/LevelSolver.h"
#include "levels/LevelsStorage.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"
#include "platform/storage/PreferenceStore.h"

using Vantrel::Driver::DriverOptions;
using Vantrel::Driver::HeadlessDriver;
namespace fs = std::filesystem;

namespace {

// A fresh data directory per run, so no stored progress leaks from one case into another.
struct DataDir {
    fs::path path;
    DataDir() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("vantrel-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path);
    }
    ~DataDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        fs::create_directories(path);
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

Platform::Json RunDriver(const DriverOptions& options, const std::string& script) {
    HeadlessDriver driver(options);
    std::string error;
    EXPECT_TRUE(driver.Start(error)) << error;
    EXPECT_TRUE(driver.RunScript(script, error)) << error;
    return driver.Report();
}

}  // namespace

// Every shipped level, played through the real game with the solver's solution, ends where the level
// rules' grid model says it ends: the same block under the character and the same hit points on every
// block, so the scene's probing and the grid's slide rule agree move for move. The catalogue is split
// into shards so that ctest plays them side by side.
constexpr int REPLAY_SHARDS = 8;

class ReplayCatalogue : public testing::TestWithParam<int> {};

TEST_P(ReplayCatalogue, EveryLevelIsWonWithTheSolversSolution) {
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_NE(storage, nullptr);
    std::vector<std::shared_ptr<Vantrel::Levels::Storage::LevelConfig>> levels = storage->LevelsByOrder();
    levels.insert(levels.end(), storage->PoolLevels().begin(), storage->PoolLevels().end());
    ASSERT_GE(levels.size(), 140u);
    for (size_t i = static_cast<size_t>(GetParam()); i < levels.size(); i += REPLAY_SHARDS) {
        const std::string& path = levels[i]->StagePath();
        SCOPED_TRACE(path);
        auto grid = Vantrel::Levels::LevelImporter::ReadFile(path);
        ASSERT_TRUE(grid);
        auto solution = Vantrel::Levels::SolveLevel(*grid);
        ASSERT_EQ(solution.status, Vantrel::Levels::SolveStatus::Solved);
        DataDir dir;
        DriverOptions options;
        options.dataDir = dir.path.string();
        options.levelFile = path;
        auto report = RunDriver(options, Vantrel::Levels::MovesToString(solution.moves));
        EXPECT_EQ(report["result"], "win") << report.dump();
        EXPECT_EQ(report["swipes"], static_cast<int>(solution.moves.size()));
        EXPECT_EQ(report["moves"], static_cast<int>(solution.moves.size()));
        EXPECT_LE(report["alive"].get<int>(), 1);

        const Vantrel::Levels::FieldModel model(*grid);
        Vantrel::Levels::FieldState state = model.InitialState();
        for (auto move : solution.moves) model.Slide(state, move);
        const auto& at = grid->cells[static_cast<size_t>(state.position)];
        EXPECT_EQ(report["character"], Platform::Json::array({at.col, at.row}));
        const auto& blocks = report["blocks"];
        ASSERT_EQ(blocks.size(), grid->cells.size());
        for (const auto& block : blocks) {
            const int cell = grid->CellIndexAt(block["col"].get<int>(), block["row"].get<int>());
            ASSERT_GE(cell, 0) << block.dump();
            if (model.IsHard(cell)) continue;
            const int hp = state.hp[static_cast<size_t>(cell)];
            EXPECT_EQ(block["dead"].get<bool>(), hp == 0) << block.dump();
            if (hp > 0) {
                EXPECT_EQ(block["hp"].get<int>(), hp) << block.dump();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, ReplayCatalogue, testing::Range(0, REPLAY_SHARDS));

TEST(Replay, LossThenRestartThenWinThenContinueReportsAndStores) {
    DataDir dir;
    DriverOptions options;
    options.dataDir = dir.path.string();
    // Not a repository level: three blocks in a row, the character on the left one.
    options.levelFile = dir.Write("row.level", "S 1 1\n");
    auto report = RunDriver(options, "L restart R continue");

    // Besides number and result: the file, the level's own swipes, play time, blocks left, best combo,
    // how the level came, the stars of a win and the hints used.
    const Platform::Json expectedEvents = Platform::Json::parse(R"([
        {"name":"level_start","params":{"level_number":1,"level_file":"row.level","swipes":0,"duration_ms":0,"blocks_left":3,"highest_combo":0,"stars":0,"hints_used":0}},
        {"name":"level_finish","params":{"level_number":1,"result":"lose","level_file":"row.level","swipes":1,"duration_ms":0,"blocks_left":3,"highest_combo":0,"stars":0,"hints_used":0}},
        {"name":"level_start","params":{"level_number":1,"level_file":"row.level","swipes":0,"duration_ms":0,"blocks_left":3,"highest_combo":0,"stars":0,"hints_used":0}},
        {"name":"level_finish","params":{"level_number":1,"result":"win","level_file":"row.level","swipes":1,"duration_ms":0,"blocks_left":1,"highest_combo":0,"stars":3,"hints_used":0}},
        {"name":"level_start","params":{"level_number":2,"level_file":"row.level","swipes":0,"duration_ms":0,"blocks_left":3,"highest_combo":0,"stars":0,"hints_used":0}}])");
    Platform::Json events = report["events"];
    for (auto& e : events) {
        // Which catalogue, and how the level was chosen: a level file given to the game plays in order.
        EXPECT_EQ(e["params"]["mode"], "ordered") << e.dump();
        EXPECT_EQ(e["params"]["catalogue_version"].get<std::string>().size(), 16u) << e.dump();
        e["params"].erase("mode");
        e["params"].erase("catalogue_version");
        if (e["name"] == "level_finish") {
            EXPECT_GT(e["params"]["duration_ms"].get<int>(), 100) << e.dump();
            EXPECT_LT(e["params"]["duration_ms"].get<int>(), 5000) << e.dump();
            e["params"]["duration_ms"] = 0;
        }
    }
    EXPECT_EQ(events, expectedEvents) << report["events"].dump();
    EXPECT_EQ(report["save"], R"({"_level":1,"_allLevelsCleared":false})");
    // Test mode plays the same file again as the next level, and the label counts on.
    EXPECT_EQ(report["level_number"], 2);
    EXPECT_EQ(report["result"], "playing");
    EXPECT_EQ(report["state"], "Playing");

    // The analytics file holds the same events, one per line.
    std::ifstream in(dir.path / "analytics.jsonl");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 5);
}

// The stored best of each level is that level's own moves, not the run's swipes so far.
TEST(Replay, BestsOfConsecutiveLevelsCountEachLevelsOwnMoves) {
    DataDir dir;
    DriverOptions options;
    options.dataDir = dir.path.string();
    HeadlessDriver driver(options);
    std::string error;
    ASSERT_TRUE(driver.Start(error)) << error;
    ASSERT_TRUE(driver.Autoplay(
        3, [](const std::string&) {}, error))
        << error;
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_NE(storage, nullptr);
    const auto bests = Platform::Json::parse(driver.Store().GetString("bests"));
    for (int i = 0; i < 3; ++i) {
        const std::string& path = storage->LevelsByOrder()[static_cast<size_t>(i)]->StagePath();
        auto grid = Vantrel::Levels::LevelImporter::ReadFile(path);
        ASSERT_TRUE(grid);
        const auto solution = Vantrel::Levels::SolveLevel(*grid);
        ASSERT_TRUE(bests.contains(path)) << bests.dump();
        EXPECT_EQ(bests[path], static_cast<int>(solution.moves.size())) << path;
    }
}

TEST(Replay, DriverReportsTheFieldOfALevelFileItIsGiven) {
    DataDir dir;
    DriverOptions options;
    options.dataDir = dir.path.string();
    options.levelFile = dir.Write("two.level", "# a test field\nS 2 1\n. X .\n");
    auto report = RunDriver(options, "R L");
    EXPECT_EQ(report["result"], "win") << report.dump();
    EXPECT_EQ(report["state"], "ShowingWinResult");
    EXPECT_EQ(report["swipes"], 2);
    EXPECT_EQ(report["alive"], 1);
    EXPECT_EQ(report["character"], Platform::Json::parse("[1,0]"));
    EXPECT_EQ(report["level_number"], 1);
    EXPECT_EQ(report["save"], R"({"_level":1,"_allLevelsCleared":false})") << "the win is stored at once";
    const auto& blocks = report["blocks"];
    ASSERT_EQ(blocks.size(), 4u);
    struct Expect {
        int col, row;
        bool dead;
        const char* type;
    };
    const Expect expected[] = {
        {0, 0, true, "Base"}, {1, 0, false, "Base"}, {2, 0, true, "Base"}, {1, 1, false, "Hard"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i]["col"], expected[i].col);
        EXPECT_EQ(blocks[i]["row"], expected[i].row);
        EXPECT_EQ(blocks[i]["dead"], expected[i].dead);
        EXPECT_EQ(blocks[i]["type"], expected[i].type);
    }
    EXPECT_EQ(blocks[1]["hp"], 1);
}

TEST(Replay, SwipesOfOneHoldDoNotFallButASecondHoldDoes) {
    DataDir dir;
    DriverOptions options;
    options.dataDir = dir.path.string();
    // From the left block: R reaches the right end; a further R in the same hold is ignored.
    options.levelFile = dir.Write("hold.level", "S 2 2\n");
    auto held = RunDriver(options, "R+R");
    EXPECT_EQ(held["result"], "playing") << held.dump();
    EXPECT_EQ(held["character"], Platform::Json::parse("[2,0]"));

    DataDir dir2;
    options.dataDir = dir2.path.string();
    auto separate = RunDriver(options, "R R");
    EXPECT_EQ(separate["result"], "lose") << separate.dump();
    EXPECT_TRUE(separate["character"].is_null());
}

TEST(Replay, CommandLineRejectsBadInputWithOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* needle;
    };
    DataDir dir;
    const std::string broken = dir.Write("broken.level", "S 1\n1 ? 1\n");
    const Case cases[] = {
        {{"--headless", "--frobnicate"}, "unknown flag"},
        {{"--headless", "--level"}, "needs a value"},
        {{"--headless", "--autoplay", "many"}, "--autoplay"},
        {{"--json"}, "need --headless"},
        {{"--headless", "--data-dir", dir.path.string(), "--level", broken}, "broken.level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::ostringstream out, err;
        Platform::LogCapture log;
        EXPECT_EQ(Vantrel::Driver::RunCommandLine(c.args, out, err), 2);
        // One line says what is wrong: the driver's own, or the level reader's naming file, line and column.
        std::string lines = err.str();
        for (const auto& e : log.Errors()) lines += e + "\n";
        EXPECT_NE(lines.find(c.needle), std::string::npos) << lines;
        const auto usage = lines.find("usage:");
        const auto count =
            std::count(lines.begin(), lines.end(), '\n') - (usage == std::string::npos ? 0 : 1);
        EXPECT_EQ(count, 1) << lines;
        EXPECT_TRUE(out.str().empty());
    }
    std::ostringstream out, err;
    EXPECT_EQ(Vantrel::Driver::RunCommandLine(
                  {"--headless", "--data-dir", dir.path.string(), "--script", "R X"}, out, err),
              1);
    EXPECT_NE(err.str().find("unknown script token 'X'"), std::string::npos) << err.str();
}

// The shipped level content: the catalogue's shape, every level parses and can be won, and the
// vantrel-levels tool keeps its exit-code contract.
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace {

fs::path AssetsDir() {
    const char* env = std::getenv("VANTREL_ASSETS");
    return env && *env ? fs::path(env) : fs::path("assets");
}

class ShippedCatalogue : public testing::Test {
protected:
    void SetUp() override {
        const fs::path path = AssetsDir() / "levels" / "catalogue.json";
        std::ifstream in(path);
        ASSERT_TRUE(in) << "cannot open " << path;
        std::stringstream text;
        text << in.rdbuf();
        _json = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(_json.is_discarded());
        for (const char* key : {"_levelsByOrder", "Items"}) {
            ASSERT_TRUE(_json.contains(key) && _json[key].is_array()) << key;
            for (const auto& file : _json[key]) {
                ASSERT_TRUE(file.is_string());
                _files.insert(file.get<std::string>());
            }
        }
    }

    std::optional<LevelGrid> Load(const std::string& file) const {
        return LoadLevelFile((AssetsDir() / "levels" / file).string());
    }

    nlohmann::json _json;
    std::set<std::string> _files;
};

TEST_F(ShippedCatalogue, HasTheOrderedLevelsAndARandomPool) {
    EXPECT_GE(_json["_levelsByOrder"].size(), 24u);
    EXPECT_GE(_json["Items"].size(), 12u);
    ASSERT_TRUE(_json["_randomStartIndex"].is_number_integer());
    EXPECT_EQ(_json["_randomStartIndex"].get<int>(), 0);
}

TEST_F(ShippedCatalogue, EveryLevelParsesAndItsFewestSwipesReplayToAWin) {
    std::set<std::string> names;
    for (const auto& file : _files) {
        SCOPED_TRACE(file);
        Platform::LogCapture log;
        const auto grid = Load(file);
        ASSERT_TRUE(grid.has_value()) << (log.Errors().empty() ? "" : log.Errors()[0]);
        EXPECT_TRUE(grid->header.count("name")) << "every shipped level carries its own name";
        EXPECT_TRUE(names.insert(grid->name).second) << "duplicate name " << grid->name;
        EXPECT_LE(grid->width, 15);
        EXPECT_LE(grid->height, 15);

        const SolveResult result = SolveLevel(*grid);
        ASSERT_EQ(result.status, SolveStatus::Solved);
        const FieldModel model(*grid);
        FieldState state = model.InitialState();
        for (SolverMove move : result.moves)
            ASSERT_EQ(model.ApplyMove(state, move).outcome, MoveOutcome::Moved);
        EXPECT_TRUE(model.IsWon(state));
    }
}

TEST_F(ShippedCatalogue, FirstLevelIsTheSwipeRightTutorial) {
    const auto grid = Load(_json["_levelsByOrder"][0].get<std::string>());
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->hint, "swipe-right");
    const FieldModel model(*grid);
    FieldState state = model.InitialState();
    EXPECT_FALSE(model.IsWon(state));
    EXPECT_EQ(model.ApplyMove(state, SolverMove::Right).outcome, MoveOutcome::Moved);
    EXPECT_TRUE(model.IsWon(state));
}

TEST_F(ShippedCatalogue, OrderTeachesStoppersAndToughBlocksAndEndsHard) {
    bool hard = false, twoHp = false, threeHp = false;
    size_t longest = 0;
    const auto& ordered = _json["_levelsByOrder"];
    for (size_t i = 0; i < ordered.size(); ++i) {
        const auto grid = Load(ordered[i].get<std::string>());
        ASSERT_TRUE(grid.has_value());
        for (const auto& cell : grid->cells) {
            hard |= cell.type == LevelCellType::Hard;
            twoHp |= cell.hp == 2;
            threeHp |= cell.hp == 3;
        }
        const size_t swipes = SolveLevel(*grid).moves.size();
        longest = std::max(longest, swipes);
        if (i + 8 >= ordered.size()) {
            EXPECT_GE(swipes, 8u) << ordered[i];
        }
    }
    EXPECT_TRUE(hard && twoHp && threeHp);
    EXPECT_GE(longest, 18u);
}

// The tool is a separate target; the suite checks it when the build has produced it.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

ToolRun RunTool(const std::string& args) {
    const fs::path tool = fs::absolute("tools/vantrel-levels");
    ToolRun run;
    FILE* pipe = popen((tool.string() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(LevelsTool, ExitCodesForSolvedUnsolvableBadFileAndBadFlag) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    const std::string levels = (AssetsDir() / "levels").string();
    const fs::path dir = fs::temp_directory_path() / "vantrel_levels_tool_test";
    fs::create_directories(dir);
    std::ofstream(dir / "stuck.level") << "1 S 1\n";
    std::ofstream(dir / "broken.level") << "S Q\n";

    const ToolRun solved = RunTool("solve '" + levels + "/" + "ordered/01-first-steps.level'");
    EXPECT_EQ(solved.exitCode, 0);
    EXPECT_EQ(solved.out, "R\n");
    const ToolRun stuck = RunTool("solve '" + (dir / "stuck.level").string() + "'");
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_EQ(stuck.out, "unsolvable\n");
    EXPECT_EQ(RunTool("solve '" + (dir / "broken.level").string() + "'").exitCode, 2);
    EXPECT_EQ(RunTool("solve").exitCode, 2);
    EXPECT_EQ(RunTool("check --fast").exitCode, 2);
    EXPECT_EQ(RunTool("solve x.level --max-states ten").exitCode, 2);
    EXPECT_EQ(RunTool("check --assets '" + (dir / "nowhere").string() + "'").exitCode, 2);
    const ToolRun check = RunTool("check --assets '" + AssetsDir().string() + "'");
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_NE(check.out.find(", 0 failed"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace

// The shipped level content: the catalogue's shape, every level parses and can be won, and the
// vantrel-levels tool keeps its exit-code contract.
#include "levels/LevelEquivalence.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/WinSearch.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace {

// A variable that is set but empty counts as unset. The fallback is relative to the working
// directory, so the suite must then run from the folder that holds assets.
fs::path AssetsDir() {
    const char* env = std::getenv("VANTREL_ASSETS");
    return env && *env ? fs::path(env) : fs::path("assets");
}

// Reads the catalogue afresh before each test and collects the level files of both lists. An
// ASSERT that fails in SetUp keeps the test body from running, so the tests can use both lists
// without checking their shape again.
class ShippedCatalogue : public testing::Test {
protected:
    void SetUp() override {
        const fs::path path = AssetsDir() / "levels" / "catalogue.json";
        std::ifstream in(path);
        ASSERT_TRUE(in) << "cannot open " << path;
        std::stringstream text;
        text << in.rdbuf();
        // The last argument turns exceptions off: malformed JSON comes back as a discarded value,
        // which the next line turns into a test failure.
        _json = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(_json.is_discarded());
        for (const char* key : {"LevelsByOrder", "Items"}) {
            ASSERT_TRUE(_json.contains(key) && _json[key].is_array()) << key;
            for (const auto& file : _json[key]) {
                ASSERT_TRUE(file.is_string());
                _files.insert(file.get<std::string>());
            }
        }
    }

    // Takes a path as the catalogue writes it, relative to the levels folder. The result is empty
    // when the file cannot be read as a level.
    std::optional<LevelGrid> Load(const std::string& file) const {
        return LoadLevelFile((AssetsDir() / "levels" / file).string());
    }

    nlohmann::json _json;
    // The files of both lists, each once, so a level that is both ordered and in the pool is
    // solved only once per test.
    std::set<std::string> _files;
};

TEST_F(ShippedCatalogue, HasTheOrderedLevelsAndARandomPool) {
    EXPECT_GE(_json["LevelsByOrder"].size(), 150u);
    EXPECT_GE(_json["Items"].size(), 50u);
    ASSERT_TRUE(_json["RandomStartIndex"].is_number_integer());
    EXPECT_EQ(_json["RandomStartIndex"].get<int>(), 0);
}

TEST_F(ShippedCatalogue, EveryLevelParsesAndItsFewestSwipesReplayToAWin) {
    std::set<std::string> names;
    for (const auto& file : _files) {
        SCOPED_TRACE(file);
        Platform::LogCapture log;
        const auto grid = Load(file);
        ASSERT_TRUE(grid.has_value()) << (log.Errors().empty() ? "" : log.Errors()[0]);
        // Looks in the header, not at grid->name, because the parser fills a missing name from the
        // file name and would hide the gap.
        EXPECT_TRUE(grid->header.count("name")) << "every shipped level carries its own name";
        // The insert reports false when another file has already used the name.
        EXPECT_TRUE(names.insert(grid->name).second) << "duplicate name " << grid->name;
        // Tighter than the parser, which accepts up to 64 cells on a side.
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

// The live-field search, a few states at a time, agrees with the solver on every shipped level, and
// says "unwinnable" or "gave up" where it must.
TEST_F(ShippedCatalogue, TheLiveFieldSearchAgreesWithTheSolver) {
    // Drives a search to its end in small steps. Step returns Running while undecided, so the
    // search has to keep its progress between calls, as it must when spread over many frames.
    const auto run = [](WinSearch& search) {
        while (search.Step(7) == WinSearch::Status::Running) {
        }
        return search.GetStatus();
    };
    // One object serves all the searches below, so Start must wipe what the previous one left
    // behind.
    WinSearch search;
    for (const auto& file : _files) {
        SCOPED_TRACE(file);
        const auto grid = Load(file);
        ASSERT_TRUE(grid.has_value());
        auto model = std::make_shared<FieldModel>(*grid);
        search.Start(model, model->InitialState(), 150000);
        ASSERT_EQ(run(search), WinSearch::Status::Winnable);
        EXPECT_EQ(search.FewestSwipes(), static_cast<int>(SolveLevel(*grid).moves.size()));
        // Too few states allowed: undecided, never a wrong verdict.
        search.Start(model, model->InitialState(), 2);
        const auto capped = run(search);
        // Winnable is allowed because a very short level may be decided within two states.
        // Unwinnable would be a false claim about a level that was just won.
        EXPECT_TRUE(capped == WinSearch::Status::GaveUp || capped == WinSearch::Status::Winnable);
    }
    // R first slides over two blocks and cuts the top pair off.
    const auto cut = ParseLevelText("1 1 .\nS 1 1\n", "cut.level");
    ASSERT_TRUE(cut.has_value());
    auto model = std::make_shared<FieldModel>(*cut);
    FieldState state = model->InitialState();
    ASSERT_EQ(model->ApplyMove(state, SolverMove::Right).outcome, MoveOutcome::Moved);
    search.Start(model, state, 150000);
    // After R the character stands at the end of the lower row, with a hole above it and broken
    // blocks behind it, while the top pair is still whole.
    EXPECT_EQ(run(search), WinSearch::Status::Unwinnable);
    search.Start(model, model->InitialState(), 150000);
    EXPECT_EQ(run(search), WinSearch::Status::Winnable);
    // U, R, D, R visits all five blocks one after the other, so the same field can be won from its
    // start.
    EXPECT_EQ(search.FewestSwipes(), 4);
}

TEST_F(ShippedCatalogue, FirstLevelIsTheSwipeRightTutorial) {
    const auto grid = Load(_json["LevelsByOrder"][0].get<std::string>());
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->hint, "swipe-right");
    const FieldModel model(*grid);
    FieldState state = model.InitialState();
    // Rules out a level that is won before the player does anything, so the one swipe to the right
    // is really needed.
    EXPECT_FALSE(model.IsWon(state));
    EXPECT_EQ(model.ApplyMove(state, SolverMove::Right).outcome, MoveOutcome::Moved);
    EXPECT_TRUE(model.IsWon(state));
}

// The curve: plain levels first, then one mechanic at a time (holes, Hard blocks, hit points), each
// first met on a gentle level that uses it alone and where the character runs into it; from level 11
// on every level has a trap to see through, decisions, traps and choice_difficulty rise with the
// place, and the pool sits in the upper half.
TEST_F(ShippedCatalogue, OrderTeachesOneMechanicAtATimeRisesInChoicesAndLeavesThePoolHigh) {
    const auto& ordered = _json["LevelsByOrder"];
    std::vector<double> decisions, traps, choice;
    std::vector<size_t> firstUse(std::size(MECHANIC_NAMES), 0);
    bool threeHp = false;
    for (size_t i = 0; i < ordered.size(); ++i) {
        SCOPED_TRACE(ordered[i].get<std::string>());
        const auto grid = Load(ordered[i].get<std::string>());
        ASSERT_TRUE(grid.has_value());
        const LevelGrade grade = GradeLevel(*grid);
        ASSERT_EQ(grade.status, GradeStatus::Graded);
        decisions.push_back(grade.decisionSteps);
        traps.push_back(grade.trapSteps);
        choice.push_back(grade.choiceDifficulty);
        if (i < 8) {
            EXPECT_LE(grade.fewestSwipes, 5) << "the first levels are short";
        }
        if (i >= 10) {
            EXPECT_GE(grade.trapSteps, 1) << "level " << i + 1 << " has no trap step";
        }
        for (const auto& cell : grid->cells) threeHp |= cell.hp >= 3;
        const bool uses[] = {grade.mechanics.holes, grade.mechanics.hardBlocks, grade.mechanics.hitPoints};
        const bool meets[] = {grade.mechanicsMet.holes, grade.mechanicsMet.hardBlocks,
                              grade.mechanicsMet.hitPoints};
        for (size_t m = 0; m < std::size(uses); ++m) {
            if (!uses[m] || firstUse[m] != 0) continue;
            firstUse[m] = i + 1;
            EXPECT_EQ(grade.mechanics.Count(), 1) << MECHANIC_NAMES[m] << " is first met alone";
            EXPECT_TRUE(meets[m]) << "the character runs into " << MECHANIC_NAMES[m] << " where it is taught";
            EXPECT_LE(grade.trapSteps, 2) << MECHANIC_NAMES[m] << " is taught on a gentle level";
        }
    }
    EXPECT_GT(firstUse[0], 2u) << "the first levels teach the goal with plain fields";
    EXPECT_LT(firstUse[0], firstUse[1]);
    EXPECT_LT(firstUse[1], firstUse[2]);
    EXPECT_TRUE(threeHp);
    EXPECT_GE(RankCorrelationWithPlace(decisions), 0.6);
    EXPECT_GE(RankCorrelationWithPlace(traps), 0.6);
    EXPECT_GE(RankCorrelationWithPlace(choice), 0.6);
    // Breathers: now and then a level clearly easier than the one before it.
    int breathers = 0;
    for (size_t i = 11; i < choice.size(); ++i) breathers += choice[i] < 0.75 * choice[i - 1] ? 1 : 0;
    EXPECT_GE(breathers, static_cast<int>(choice.size()) / 20);

    std::vector<double> sorted = choice;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const auto& items = _json["Items"];
    for (size_t i = _json["RandomStartIndex"].get<size_t>(); i < items.size(); ++i) {
        const auto grid = Load(items[i].get<std::string>());
        ASSERT_TRUE(grid.has_value()) << items[i];
        EXPECT_GE(GradeLevel(*grid).choiceDifficulty, median) << items[i];
    }
}

// The tool is a separate target; the suite checks it when the build has produced it.
struct ToolRun {
    // Stays -1 when the tool could not be started through a pipe or did not exit normally, so it
    // matches none of the exit codes the tests expect.
    int exitCode = -1;
    std::string out;
};

// Runs the tool through the shell and waits for it to end. The arguments go into the command line
// as they are, so callers must put quotes round paths. Error output is dropped, which leaves only
// standard output to compare.
ToolRun RunTool(const std::string& args) {
    const fs::path tool = fs::absolute("tools/vantrel-levels");
    ToolRun run;
    FILE* pipe = popen((tool.string() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    // All output has been read by now, so the tool cannot hang on a full pipe. The value is a wait
    // status rather than an exit code and has to be unpacked first.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(LevelsTool, ExitCodesForSolvedUnsolvableBadFileAndBadFlag) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    const std::string levels = (AssetsDir() / "levels").string();
    const fs::path dir =
        fs::temp_directory_path() / ("vantrel_levels_tool_test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "stuck.level") << "1 S 1\n";
    std::ofstream(dir / "broken.level") << "S Q\n";

    const ToolRun solved = RunTool("solve '" + levels + "/" + "ordered/001-first-steps.level'");
    EXPECT_EQ(solved.exitCode, 0);
    EXPECT_EQ(solved.out, "R\n");
    const ToolRun stuck = RunTool("solve '" + (dir / "stuck.level").string() + "'");
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_EQ(stuck.out, "unsolvable\n");
    EXPECT_EQ(RunTool("solve '" + (dir / "broken.level").string() + "'").exitCode, 2);
    EXPECT_EQ(RunTool("solve").exitCode, 2);
    EXPECT_EQ(RunTool("check --fast").exitCode, 2);
    EXPECT_EQ(RunTool("solve x.level --max-states ten").exitCode, 2);
    EXPECT_EQ(RunTool("solve x.level --max-memory 5T").exitCode, 2);
    // Too big to decide is its own answer, never "unsolvable", for one level and for the catalogue.
    std::ofstream(dir / "big.level") << "2 2 2 2 2\n2 2 2 2 2\n2 2 S2 2 2\n2 2 2 2 2\n2 2 2 2 2\n";
    const ToolRun big = RunTool("solve '" + (dir / "big.level").string() + "' --max-memory 200K");
    EXPECT_EQ(big.exitCode, 3);
    EXPECT_EQ(big.out, "too big to decide\n");
    const ToolRun bigCheck = RunTool("check --max-memory 40K --assets '" + AssetsDir().string() + "'");
    EXPECT_EQ(bigCheck.exitCode, 3);
    EXPECT_NE(bigCheck.out.find("too big to decide"), std::string::npos);
    EXPECT_EQ(bigCheck.out.find("mend the list"), std::string::npos)
        << "an ungraded level is no stale listing";
    EXPECT_EQ(RunTool("check --assets '" + (dir / "nowhere").string() + "'").exitCode, 2);
    const ToolRun check = RunTool("check --assets '" + AssetsDir().string() + "'");
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_NE(check.out.find(", 0 failed"), std::string::npos);
    fs::remove_all(dir);
}

// Runs the tool with `args` and reports its exit code and its peak resident memory in bytes.
std::pair<int, size_t> RunToolForPeak(const std::vector<std::string>& args) {
    const std::string tool = fs::absolute("tools/vantrel-levels").string();
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<size_t>(usage.ru_maxrss) * 1024};
}

// --max-memory bounds the whole process, not only the states a search counts: the process's own
// baseline and what a search keeps beside its states fit under it too, and reaching it is exit 3.
TEST(LevelsTool, MaxMemoryBoundsTheWholeProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory is part of the resident set";
#endif
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    const fs::path dir = fs::temp_directory_path() / ("vantrel_levels_memory_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // No win and far too many states for the caps below: every search runs into its cap.
    std::ofstream field(dir / "field.level");
    for (int row = 0; row < 30; ++row) {
        for (int col = 0; col < 30; ++col)
            field << (col ? " " : "") << (row == 15 && col == 15 ? "S2" : (row + col) % 5 == 0 ? "X" : "2");
        field << "\n";
    }
    field.close();
    const std::string file = (dir / "field.level").string();
    for (const char* command : {"solve", "grade"})
        for (const auto& [cap, bytes] :
             {std::pair{"24M", size_t{24} << 20}, std::pair{"48M", size_t{48} << 20}}) {
            const auto [exitCode, peak] = RunToolForPeak({command, file, "--max-memory", cap});
            EXPECT_EQ(exitCode, 3) << command << " " << cap;
            EXPECT_LE(peak, bytes) << command << " " << cap;
            EXPECT_GT(peak, bytes / 2) << command << " " << cap << ": the search should use most of its cap";
        }
    fs::remove_all(dir);
}

// Reads in binary mode, so files compare byte for byte. A file that cannot be opened gives an
// empty string, so callers need their own proof that it exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch folder per test, removed afterwards.
struct Scratch {
    fs::path dir;
    // The process id keeps runs at the same time apart. Anything left under that name is removed
    // first, so a test starts with an empty folder.
    explicit Scratch(const std::string& name)
        : dir(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        // With an error code the removal does not throw on a file system error, which would end
        // the program if it left a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Creates the folders in the name too, so "levels/o0.level" works in an empty scratch folder.
    // Returns the full path for use on the tool's command line.
    std::string Write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

TEST(LevelsTool, GradeJsonHasExactlyTheGradedKeysAndRefusesToGradePastTheLimit) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    Scratch s("vantrel_grade_");
    const std::string ring = s.Write("ring.level", "S 1 1\n1 . 1\n1 1 1\n");
    const std::string stuck = s.Write("stuck.level", "1 S 1\n");

    const ToolRun one = RunTool("grade --json '" + ring + "'");
    ASSERT_EQ(one.exitCode, 0);
    const auto j = nlohmann::json::parse(one.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << one.out;
    std::set<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.insert(key);
    EXPECT_EQ(keys,
              (std::set<std::string>{"fewest_swipes", "states", "solutions", "dead_end_ratio", "branching",
                                     "mechanics", "difficulty", "decision_steps", "trap_steps",
                                     "forced_share", "mechanics_met", "choice_difficulty"}));
    EXPECT_EQ(j["fewest_swipes"], 4);
    EXPECT_EQ(j["solutions"], 2);
    EXPECT_EQ(j["mechanics"], nlohmann::json::array({"holes"}));
    // Two ways round the ring, then the way is forced; its hole stops no slide.
    EXPECT_EQ(j["decision_steps"], 1);
    EXPECT_EQ(j["trap_steps"], 0);
    EXPECT_EQ(j["forced_share"], 0.75);
    EXPECT_EQ(j["mechanics_met"], nlohmann::json::array());

    const ToolRun two = RunTool("grade --json '" + ring + "' '" + stuck + "'");
    EXPECT_EQ(two.exitCode, 1);
    const auto list = nlohmann::json::parse(two.out, nullptr, false);
    ASSERT_TRUE(list.is_array() && list.size() == 2) << two.out;
    for (const char* key :
         {"fewest_swipes", "difficulty", "decision_steps", "trap_steps", "choice_difficulty"})
        EXPECT_TRUE(list[1][key].is_null()) << key;

    const ToolRun capped = RunTool("grade --json --max-states 3 '" + ring + "'");
    EXPECT_EQ(capped.exitCode, 3);
    const auto c = nlohmann::json::parse(capped.out, nullptr, false);
    EXPECT_TRUE(c["fewest_swipes"].is_null() && c["difficulty"].is_null()) << capped.out;
    EXPECT_NE(RunTool("grade '" + ring + "'").out.find("holes"), std::string::npos);
}

// The same puzzle in another shape fails, turned, mirrored or stretched.
TEST(LevelsTool, CheckFailsOnSamePuzzleUnsolvableUnreadableAndFarBelowTrendLevels) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    Scratch s("vantrel_check_");
    // Five ordered levels with some work in them, then one that is almost nothing.
    const char* texts[] = {"S 1\n. 1\n", "S 1 1 1\n. . . 1\n1 1 1 1\n", "S 1 1\n1 . 1\n1 1 1\n",
                           "S2 1 1\n1 . 1\n1 1 1\n", "S 1 1 1\n1 . . 1\n2 1 1 1\n"};
    std::vector<std::string> ordered;
    for (int i = 0; i < 5; ++i)
        ordered.push_back(s.Write("levels/o" + std::to_string(i) + ".level", texts[i]));
    ordered.push_back(s.Write("levels/easy.level", "S 1\n"));
    s.Write("levels/mirror.level", "1 1 S\n1 . 1\n1 1 1\n");                    // o2 mirrored
    s.Write("levels/stretched.level", "S 1 1 1\n1 . . 1\n1 . . 1\n1 1 1 1\n");  // o2 stretched
    s.Write("levels/stuck.level", "1 S 1\n");
    s.Write("levels/broken.level", "S ?\n");
    s.Write("levels/catalogue.json",
            R"({"LevelsByOrder": ["o0.level", "o1.level", "o2.level", "o3.level", "o4.level", "easy.level"],
                "Items": ["mirror.level", "stretched.level", "stuck.level", "broken.level", "o4.level"],
                "RandomStartIndex": 0})");
    const ToolRun run = RunTool("check --assets '" + s.dir.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    for (const char* needle :
         {"the same puzzle as o2.level\n", "unsolvable", "unreadable", "far below the trend",
          "same puzzle: o2.level = mirror.level = stretched.level", "5 failed"})
        EXPECT_NE(run.out.find(needle), std::string::npos) << needle << "\n" << run.out;
    const size_t first = run.out.find("the same puzzle as o2.level\n");
    EXPECT_NE(run.out.find("the same puzzle as o2.level\n", first + 1), std::string::npos)
        << "the mirrored and the stretched copy both fail\n"
        << run.out;
}

// A curve of forced staircases, each longer than the one before: choice_difficulty rises, but from level
// 11 on there is no trap to see through, and decisions and traps do not rise at all.
TEST(LevelsTool, CheckFailsOnACurveWithoutTrapsOrChoices) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    Scratch s("vantrel_curve_");
    std::string list;
    for (int steps = 1; steps <= 12; ++steps) {
        std::string text;
        for (int row = 0; row < steps; ++row) {
            for (int col = 0; col < row; ++col) text += ". ";
            text += (row == 0 ? "S 1\n" : "1 1\n");
        }
        const std::string file = "stairs" + std::to_string(steps) + ".level";
        s.Write("levels/" + file, text);
        list += (list.empty() ? "\"" : ", \"") + file + "\"";
    }
    s.Write("levels/ring.level", "S 1 1\n1 . 1\n1 1 1\n");
    s.Write("levels/catalogue.json",
            "{\"LevelsByOrder\": [" + list + "], \"Items\": [\"ring.level\"], \"RandomStartIndex\": 0}");
    const ToolRun run = RunTool("check --assets '" + s.dir.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    for (const char* needle : {"stairs11.level", "stairs12.level", "no trap step",
                               "rank correlation of trap_steps with the place: 0.000",
                               "rank correlation of decision_steps with the place: 0.000", "4 failed"})
        EXPECT_NE(run.out.find(needle), std::string::npos) << needle << "\n" << run.out;
    EXPECT_EQ(run.out.find("far below the trend"), std::string::npos) << run.out;
    const size_t choice = run.out.find("rank correlation of choice_difficulty with the place: ");
    ASSERT_NE(choice, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("below the least", choice), std::string::npos) << "choice_difficulty rises\n"
                                                                          << run.out;
}

// `same` answers for two files whatever their shapes.
TEST(LevelsTool, SameAnswersForTwoFiles) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    Scratch s("vantrel_same_");
    const std::string ring = s.Write("ring.level", "S 1 1\n1 . 1\n1 1 1\n");
    const std::string wide = s.Write("wide.level", "1 1 1 S\n1 . . 1\n1 1 1 1\n");
    const std::string hard = s.Write("hard.level", "S 1 1\n1 . 1\n1 1 2\n");
    const ToolRun same = RunTool("same '" + ring + "' '" + wide + "'");
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "same puzzle\n");
    const ToolRun different = RunTool("same '" + ring + "' '" + hard + "'");
    EXPECT_EQ(different.exitCode, 1);
    EXPECT_EQ(different.out, "different puzzles\n");
    EXPECT_EQ(RunTool("same '" + ring + "'").exitCode, 2);
}

TEST(LevelsTool, GenerateWritesTheSameFilesForTheSameArgumentsNoneTheSamePuzzleAsAnother) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    Scratch s("vantrel_generate_");
    const std::string args = " --seed 5 --width 5 --height 5 --count 4 --difficulty 20..80 --assets '" +
                             AssetsDir().string() + "' --out '";
    ASSERT_EQ(RunTool("generate" + args + (s.dir / "a").string() + "'").exitCode, 0);
    ASSERT_EQ(RunTool("generate" + args + (s.dir / "b").string() + "'").exitCode, 0);

    PuzzleIndex known;
    std::ifstream in(AssetsDir() / "levels" / "catalogue.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto catalogue = nlohmann::json::parse(text.str());
    for (const char* key : {"LevelsByOrder", "Items"})
        for (const auto& file : catalogue[key])
            known.Add(
                *BuildStateGraph(*LoadLevelFile((AssetsDir() / "levels" / file.get<std::string>()).string())),
                0);

    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(s.dir / "a")) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(s.dir / "b" / entry.path().filename()));
        const auto grid = LoadLevelFile(entry.path().string());
        ASSERT_TRUE(grid.has_value());
        const auto graph = BuildStateGraph(*grid);
        ASSERT_TRUE(graph.has_value());
        EXPECT_FALSE(known.FindSame(*graph).has_value());
        known.Add(*graph, 1);
    }
    EXPECT_EQ(files, 4u);
    EXPECT_EQ(RunTool("generate --seed 5 --width 5 --height 5 --count 1 --out '" + s.dir.string() +
                      "' --mechanics lava")
                  .exitCode,
              2);
}

#ifdef VANTREL_SOURCE_DIR
TEST(LevelsTool, TheAtlasInTheRepositoryIsCurrent) {
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    Scratch s("vantrel_atlas_");
    const fs::path out = s.dir / "atlas.png";
    ASSERT_EQ(RunTool("atlas --assets '" + AssetsDir().string() + "' --out '" + out.string() + "'").exitCode,
              0);
    const std::string fresh = ReadBytes(out);
    ASSERT_GT(fresh.size(), 1000u);
    EXPECT_TRUE(fresh == ReadBytes(fs::path(VANTREL_SOURCE_DIR) / "docs" / "levels-atlas.png"))
        << "the level catalogue changed: run scripts/atlas and commit docs/levels-atlas.png";
}
#endif

}  // namespace

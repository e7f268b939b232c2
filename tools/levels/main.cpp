// vantrel-levels: the level designer's tool. Solves, grades and generates stage files, checks the
// shipped catalogue and draws its atlas. Owns only command-line handling and reporting; the rules,
// the grader and the generator live in the level rules library.
#include "Atlas.h"
#include "Catalogue.h"
#include "Comeback.h"
#include "ProcessMemory.h"
#include "levels/LevelEquivalence.h"
#include "levels/LevelErrors.h"
#include "levels/LevelGenerator.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/LevelSymmetry.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;
using namespace Vantrel::Tools;

namespace {

// Scripts read these values, and the help text states some of them in words, so a changed number
// must change there too. Their numeric order is not an order of severity: Grade ranks them with a
// table of its own.
constexpr int EXIT_OK = 0;
constexpr int EXIT_UNSOLVED = 1;   // unsolvable, a catalogue with a failing level, too few levels generated
constexpr int EXIT_BAD_INPUT = 2;  // a bad flag, level file or catalogue
constexpr int EXIT_GAVE_UP = 3;    // too big to decide: the search reached --max-memory or --max-states

// An ordered level fails the check when its choice_difficulty is below this share of the mean of the
// TREND_WINDOW ordered levels before it (from level TREND_FROM on): a breather, not a cliff.
constexpr double TREND_SHARE = 0.5;
// The window is an upper bound. With five graded ordered levels before it, a level is measured
// against the mean of those five.
constexpr int TREND_WINDOW = 8;
constexpr int TREND_FROM = 6;
// From this ordered level on, each has a trap to see through, and the catalogue's decisions, traps and
// choice_difficulty each rise with the place by at least this rank correlation.
constexpr int TRAPS_FROM = 11;
// A correlation of exactly this value passes. The curve is tested once at least TRAPS_FROM ordered
// levels have been graded; a shorter list gets no verdict on it.
constexpr double CURVE_MIN_CORRELATION = 0.6;

// Printed after the error message for a bad command line, and as the first part of the help. The
// flags here are written by hand, while SplitArgs accepts what Commands() lists, so a new flag has
// to be added in both places.
const char* USAGE =
    "usage: vantrel-levels solve FILE [LIMITS]\n"
    "       vantrel-levels grade FILE... [--json] [LIMITS]\n"
    "       vantrel-levels generate --seed N --width W --height H --count K --out DIR\n"
    "                               [--difficulty MIN..MAX] [--traps MIN..MAX] [--mechanics LIST]\n"
    "                               [--assets DIR] [LIMITS]\n"
    "       vantrel-levels check [--assets DIR] [LIMITS]\n"
    "       vantrel-levels atlas [--out FILE.png] [--assets DIR] [LIMITS]\n"
    "       vantrel-levels same FILE FILE [LIMITS]\n"
    "       vantrel-levels pars --out FILE [--assets DIR] [LIMITS]\n"
    "       vantrel-levels daily --date YYYY-MM-DD [--out FILE] [--assets DIR]\n"
    "       vantrel-levels help\n"
    "LIMITS: [--max-memory BYTES] [--max-states N]\n";

// The text spells out numbers that live in constants: level 6 is TREND_FROM, level 11 TRAPS_FROM,
// 8 levels TREND_WINDOW, half TREND_SHARE and 0.6 CURVE_MIN_CORRELATION. Nothing ties them
// together, so change both sides at once.
const char* HELP_DETAILS =
    "\n"
    "solve     prints the fewest swipes that win a level (L R U D), or 'unsolvable'.\n"
    "grade     searches every state a level can reach (the character's block and every block's hit\n"
    "          points) and prints, per file (--json: one object per file, a list for several files):\n"
    "            fewest_swipes   swipes of the shortest win\n"
    "            states          reachable states, the start and the won ones included\n"
    "            solutions       distinct fewest-swipe move sequences\n"
    "            dead_end_ratio  share of reachable states from which no win can be reached\n"
    "            branching       mean number of swipes that change the field, over states not yet won\n"
    "            mechanics       holes (an empty square with blocks on both sides in its row or column),\n"
    "                            hard_blocks, hit_points (a block with more than one)\n"
    "            difficulty      the first score below: length and size weigh most\n"
    "            decision_steps  steps of a shortest solution where more than one swipe still wins\n"
    "            trap_steps      steps of it where a swipe that does not fall leads to a state\n"
    "                            that can no longer win\n"
    "            forced_share    share of its steps with a single swipe that changes the field\n"
    "            mechanics_met   the mechanics the character meets in some game: a slide stops\n"
    "                            against a Hard block or at a hole, or a block with more hit\n"
    "                            points is left and survives\n"
    "            choice_difficulty  the second score below: choices and traps, not length; the\n"
    "                            measure the curve is checked by\n"
    "          A level whose search passes --max-memory or --max-states is too big to decide: it is\n"
    "          reported and not graded, its values are null and the exit code is 3.\n"
    "generate  writes K new levels of exactly W x H, each proven solvable, inside the difficulty band\n"
    "          and with trap steps inside the --traps band, using exactly the listed mechanics (a comma\n"
    "          list of the names above, or 'none' for plain levels), none the same puzzle as another it\n"
    "          writes or as a shipped level. It prefers shapes a designer would draw: symmetric ones and\n"
    "          paths, with few stray blocks. The same arguments write the same files, on every system.\n"
    "check     grades every level of the catalogue; fails on an unreadable, unsolvable or ungraded\n"
    "          level, on two levels that are the same puzzle, on an ordered level from level 11 on\n"
    "          without a trap step, on an ordered level (from level 6) whose choice_difficulty is below\n"
    "          half the mean of the 8 ordered levels before it, and on a curve (11 ordered levels or\n"
    "          more) whose decision_steps, trap_steps or choice_difficulty rise with the place by a\n"
    "          Spearman rank correlation below 0.6. It prints the curve ten levels at a time and lists\n"
    "          every group of levels that are the same puzzle.\n"
    "same      says whether two level files are the same puzzle: their reachable state graphs (states,\n"
    "          the swipes between them, won states) are the same up to naming the states, whatever\n"
    "          the shapes, sizes or directions. Exit code 0 same, 1 different, 3 too big to decide.\n"
    "atlas     draws every catalogue level, its number, name, fewest swipes and difficulty, and the\n"
    "          difficulty curve of the ordered levels into one PNG (default levels-atlas.png).\n"
    "pars      writes the fewest swipes of every catalogue level as JSON (the game's stars; the build\n"
    "          runs it into its assets).\n"
    "daily     writes the level of a calendar day: the same file for the same date on every device and\n"
    "          build, larger from Monday to Sunday, unlike every shipped level (default: standard output).\n"
    "\n"
    "Limits: every search keeps its states packed to bits and stops before the whole process would\n"
    "hold more than --max-memory bytes (default 512M; K, M and G suffixes count 1024s) or, when given,\n"
    "more than --max-states states. A level stopped there is too big to decide (exit code 3), never\n"
    "called unsolvable; solve, grade and check say so.\n"
    "\n";

// Prints to standard error and hands back the exit code, so a caller can reject a command line
// with a single return. The standard output stays free for results.
int Usage(const std::string& error) {
    std::fprintf(stderr, "vantrel-levels: %s\n%s", error.c_str(), USAGE);
    return EXIT_BAD_INPUT;
}

// Accepts a string of plain digits and nothing else: a sign, a space or a trailing letter fails.
// Zero fails too unless allowZero is set. On failure `out` keeps its old value.
bool ParseCount(const std::string& text, uint64_t& out, bool allowZero = false) {
    // Nineteen digits are at most 9999999999999999999, which is below 2^64, so an accepted length
    // cannot overflow the 64-bit value.
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The pointer must have reached the end of the text: "12x" parses as 12 with ptr at the x and
    // is refused here.
    if (ec != std::errc() || ptr != text.data() + text.size() || (value == 0 && !allowZero)) return false;
    out = value;
    return true;
}

// Unlike ParseCount this parses straight into `out`, so after a failure such as "1.5x" the
// variable may already hold the prefix. Callers must drop it when false comes back.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads "inf" and "nan", which would make a band's comparisons meaningless, so
    // a finite value is required.
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// The build puts the tool one folder below the build root, next to which the assets are copied.
fs::path DefaultAssetsDir(const char* argv0) {
    // The environment variable wins over the tool's own place; set but empty, it counts as not
    // set.
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    std::error_code ec;
    // The link gives the executable's real path, wherever the command was typed. Without /proc the
    // program name as it was called is the fallback, taken relative to the current folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    // Two steps up and one down: /build/tools/vantrel-levels gives /build/tools, then /build, then
    // /build/assets.
    return exe.parent_path().parent_path() / "assets";
}

// Joins the names with commas, the form in which --mechanics takes them. A level without mechanics
// shows a dash, so that the last table column is not blank.
std::string MechanicsText(const LevelMechanics& m) {
    std::string text;
    for (const auto& name : m.Names()) text += (text.empty() ? "" : ",") + name;
    return text.empty() ? "-" : text;
}

// How much a search may hold, from --max-memory (the whole process's, so each search gets what is left
// of it when the search starts) and --max-states.
struct Limits {
    // The defaults hold until ReadLimits overwrites them with what the flags say.
    size_t maxBytes = DEFAULT_MAX_SEARCH_BYTES;
    size_t maxStates = NO_STATE_LIMIT;

    // Computed anew at each call, since the footprint changes while levels and graphs pile up.
    // Keep calling it just before a search instead of storing the result.
    size_t SearchBytes() const { return SearchBudget(maxBytes); }
    GraderOptions Grader() const {
        GraderOptions options;
        options.maxBytes = SearchBytes();
        options.maxStates = maxStates;
        return options;
    }
    // Whole units, rounded down: 536870912 bytes read "512 MiB (--max-memory)", and anything below
    // 1 MiB is given in KiB. The shift drops the remainder, so 1572864 bytes show as "1 MiB".
    std::string Text() const {
        std::string text = (maxBytes >= (size_t{1} << 20) ? std::to_string(maxBytes >> 20) + " MiB"
                                                          : std::to_string(maxBytes >> 10) + " KiB") +
                           " (--max-memory)";
        // The state limit is named only when one was set, as NO_STATE_LIMIT stands for none.
        if (maxStates != NO_STATE_LIMIT)
            text += " or " + std::to_string(maxStates) + " states (--max-states)";
        return text;
    }
};

// Shared by Solve and Grade, so both report the same limits in the same words. The text names both
// limits when both are set, because the result does not tell it which one was reached.
std::string TooBig(const std::string& file, size_t states, const Limits& limits) {
    return "level '" + file + "' is too big to decide: its search stopped at " + limits.Text() + " after " +
           std::to_string(states) + " states";
}

// Prints the moves or a one-line verdict to standard output, and the longer explanation of a
// stopped search through ReportLevelError. The exit code tells a proven "unsolvable" from a search
// that ran out of room.
int Solve(const std::string& file, const Limits& limits) {
    const auto grid = LoadLevelFile(file);
    if (!grid) return EXIT_BAD_INPUT;
    SolverOptions options;
    options.maxStates = limits.maxStates;
    // Taken after the level is loaded, so the memory the grid holds is already counted in the
    // footprint.
    options.maxBytes = limits.SearchBytes();
    const SolveResult result = SolveLevel(*grid, options);
    switch (result.status) {
        case SolveStatus::Solved:
            std::printf("%s\n", MovesToString(result.moves).c_str());
            return EXIT_OK;
        case SolveStatus::Unsolvable:
            std::printf("unsolvable\n");
            return EXIT_UNSOLVED;
        case SolveStatus::GaveUp:
            std::printf("too big to decide\n");
            ReportLevelError(TooBig(file, result.statesExplored, limits));
            return EXIT_GAVE_UP;
    }
    // The cases above return for each named status; this line gives the function a value for a
    // status outside them.
    return EXIT_UNSOLVED;
}

// Builds one record that serves both the JSON output and the printed table. Values the search
// could not establish become null instead of a zero that would look like a measurement.
nlohmann::json GradeJson(const LevelGrade& g) {
    // Two levels of knowledge: `searched` means the whole state space was seen, which also holds
    // for an unsolvable level, while `graded` needs a win as well. A dead-end ratio makes sense
    // without a win, the fewest swipes do not.
    const bool graded = g.status == GradeStatus::Graded;
    const bool searched = g.status != GradeStatus::GaveUp;
    // Yields the value, or JSON null when it is not known.
    auto value = [](bool known, auto v) { return known ? nlohmann::json(v) : nlohmann::json(); };
    nlohmann::json j;
    j["fewest_swipes"] = value(graded, g.fewestSwipes);
    // Written whatever the status: for a search that gave up it is the count reached at the stop.
    j["states"] = g.states;
    j["solutions"] = value(searched, g.solutions);
    // Rounded to four decimals, so 0.123456 is written as 0.1235 and the output stays short and
    // easy to compare.
    j["dead_end_ratio"] = value(searched, std::round(g.deadEndRatio * 1e4) / 1e4);
    j["branching"] = value(searched, std::round(g.branching * 1e3) / 1e3);
    j["mechanics"] = g.mechanics.Names();
    j["difficulty"] = value(graded, g.difficulty);
    j["decision_steps"] = value(graded, g.decisionSteps);
    j["trap_steps"] = value(graded, g.trapSteps);
    j["forced_share"] = value(graded, std::round(g.forcedShare * 1e3) / 1e3);
    j["mechanics_met"] = value(searched, g.mechanicsMet.Names());
    j["choice_difficulty"] = value(graded, g.choiceDifficulty);
    return j;
}

// Grades the files one after another and goes on past a bad one, so a single run reports on the
// whole list. Messages go through ReportLevelError, results to standard output, and the exit code
// is the gravest outcome met.
int Grade(const std::vector<std::string>& files, bool json, const Limits& limits) {
    nlohmann::json list = nlohmann::json::array();
    int exitCode = EXIT_OK;
    // Keeps the gravest code seen so far. The table is needed because the numbers do not rise with
    // severity: after a give-up (3), an unsolvable level (1) ranks higher and replaces it, and bad
    // input (2) outranks both.
    auto worse = [&](int code) {
        static const std::map<int, int> rank{
            {EXIT_OK, 0}, {EXIT_GAVE_UP, 1}, {EXIT_UNSOLVED, 2}, {EXIT_BAD_INPUT, 3}};
        if (rank.at(code) > rank.at(exitCode)) exitCode = code;
    };
    if (!json)
        std::printf("%-40s %6s %9s %9s %8s %9s %10s %9s %5s %6s  %s\n", "file", "swipes", "states",
                    "solutions", "dead_end", "branching", "difficulty", "decisions", "traps", "choice",
                    "mechanics");
    for (const auto& file : files) {
        const auto grid = LoadLevelFile(file);
        if (!grid) {
            worse(EXIT_BAD_INPUT);
            // A null keeps the list in step with the file arguments, so entry i still belongs to
            // file i.
            list.push_back(nullptr);
            continue;
        }
        // The limits are turned into options inside the loop, giving each search what is left of
        // the memory cap at that moment.
        const LevelGrade g = GradeLevel(*grid, limits.Grader());
        if (g.status == GradeStatus::GaveUp) {
            ReportLevelError(TooBig(file, g.states, limits) + ": not graded");
            worse(EXIT_GAVE_UP);
        } else if (g.status == GradeStatus::Unsolvable) {
            ReportLevelError("level '" + file + "' cannot be won");
            worse(EXIT_UNSOLVED);
        }
        // Reached for a failed grade too: such a level still gets its row or object, with null
        // where a value is not known.
        const auto j = GradeJson(g);
        if (json) {
            list.push_back(j);
            continue;
        }
        // The table takes its numbers from the JSON record, so both outputs share one rounding;
        // null becomes a dash.
        auto text = [](const nlohmann::json& v) { return v.is_null() ? std::string("-") : v.dump(); };
        std::printf("%-40s %6s %9s %9s %8s %9s %10s %9s %5s %6s  %s\n", file.c_str(),
                    text(j["fewest_swipes"]).c_str(), text(j["states"]).c_str(), text(j["solutions"]).c_str(),
                    text(j["dead_end_ratio"]).c_str(), text(j["branching"]).c_str(),
                    text(j["difficulty"]).c_str(), text(j["decision_steps"]).c_str(),
                    text(j["trap_steps"]).c_str(), text(j["choice_difficulty"]).c_str(),
                    MechanicsText(g.mechanics).c_str());
    }
    // One file prints its bare object, several print an array. The single entry exists even if
    // that file could not be read, in which case the output is "null". RunGrade has already
    // refused an empty file list.
    if (json) std::printf("%s\n", (files.size() == 1 ? list[0] : list).dump(2).c_str());
    return exitCode;
}

// Turns a level's name into a file name of a-z, 0-9 and single dashes: "First Steps!" becomes
// "first-steps". The comparisons are on ASCII ranges, not on the locale, so a name gives the same
// file everywhere.
std::string Slug(const std::string& name) {
    std::string slug;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += c;
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
        } else if (!slug.empty() && slug.back() != '-') {
            // The condition above drops leading separators and folds runs into one dash: in "A -
            // B" the space adds a dash and the next two characters add nothing, giving "a-b".
            // Bytes outside ASCII count as separators.
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    // A name with no letter or digit leaves nothing, and the file would then be called just
    // ".level".
    return slug.empty() ? "level" : slug;
}

// Feeds the shipped levels to the generator as things to avoid, then writes what it returns. The
// options come by value, so the additions stay local. The order matters: the avoid lists must be
// complete before GenerateLevels runs.
int Generate(GeneratorOptions options, const fs::path& outDir, const fs::path& assets) {
    Catalogue shipped;
    if (!ReadCatalogue(assets / "levels", false, {}, shipped)) return EXIT_BAD_INPUT;
    // A level with more states than a candidate may have can never be the same puzzle as one.
    GraderOptions limits;
    limits.maxBytes = options.maxBytes;
    limits.maxStates = options.maxStates;
    PuzzleIndex shippedPuzzles(limits);
    std::set<std::string> files;
    for (const auto& e : shipped.entries) {
        // A file may be listed more than once; insert fails for a repeat, and its key, name and
        // graph are then added a single time.
        if (!e.grid || !files.insert(e.file).second) continue;
        // The key and the name are avoided even when the level's graph proves too large to build
        // below.
        options.avoidKeys.push_back(CanonicalKey(*e.grid));
        options.avoidNames.push_back(e.grid->name);
        if (auto graph = BuildStateGraph(*e.grid, limits))
            shippedPuzzles.Add(std::move(*graph), files.size());
    }
    // A pointer to a local, so the index must outlive the GenerateLevels call.
    options.avoidPuzzles = &shippedPuzzles;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // create_directories reports no error for a folder that is already there, hence the look at
    // the folder itself as well as at the error code.
    if (ec || !fs::is_directory(outDir)) {
        ReportLevelError("cannot create the folder '" + outDir.string() + "'");
        return EXIT_BAD_INPUT;
    }
    const auto levels = GenerateLevels(options);
    std::printf("%-40s %6s %9s %8s %10s  %s\n", "file", "swipes", "states", "dead_end", "difficulty",
                "mechanics");
    for (const auto& level : levels) {
        const fs::path file = outDir / (Slug(level.grid.name) + ".level");
        // Binary mode stops the library from translating line ends, which keeps the files
        // identical on every system. An existing file of that name is replaced.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << level.text;
        // Closing flushes the buffer, so a full disk may show up only here; the stream is tested
        // after the close for that reason.
        out.close();
        if (!out) {
            ReportLevelError("cannot write '" + file.string() + "'");
            return EXIT_BAD_INPUT;
        }
        std::printf("%-40s %6d %9zu %8.3f %10.1f  %s\n", file.filename().string().c_str(),
                    level.grade.fewestSwipes, level.grade.states, level.grade.deadEndRatio,
                    level.grade.difficulty, MechanicsText(level.grade.mechanics).c_str());
    }
    if (static_cast<int>(levels.size()) < options.count) {
        ReportLevelError("generated " + std::to_string(levels.size()) + " of " +
                         std::to_string(options.count) +
                         " levels: widen the difficulty band, the size or the mechanics");
        // The levels that were found are already written and stay on disk; the code only says that
        // there are fewer than asked for.
        return EXIT_UNSOLVED;
    }
    return EXIT_OK;
}

// Which catalogue files are the same puzzle as an earlier one: each such file with the first file of
// its puzzle. Levels that cannot be graded are left to the other checks.
std::map<std::string, std::string> SamePuzzles(const Catalogue& catalogue, const Limits& limits) {
    // Holds one representative per puzzle. The number stored with each graph is its position in
    // `firsts`, which is how a match leads back to a file name.
    PuzzleIndex index(limits.Grader());
    std::vector<std::string> firsts;
    std::map<std::string, std::string> firstOf;
    std::set<std::string> done;
    for (const auto& e : catalogue.entries) {
        // Files are compared once however often they are listed, so a repeated listing is not
        // taken for a second level with the same puzzle.
        if (!e.grid || e.grade.status != GradeStatus::Graded || !done.insert(e.file).second) continue;
        auto graph = BuildStateGraph(*e.grid, limits.Grader());
        if (!graph) continue;
        if (const auto same = index.FindSame(*graph)) {
            // The map points at the first file of the puzzle and not at the previous match: with
            // A, B and C alike, both B and C map to A.
            firstOf[e.file] = firsts[*same];
        } else {
            // The id is taken before the push, so it equals the index the file gets on the next
            // line. Swapping the two lines would shift each match by one.
            index.Add(*e.grid, *graph, firsts.size());
            firsts.push_back(e.file);
        }
    }
    return firstOf;
}

// Turns the map around: from B to A and C to A it makes one group, printed as "A = B = C". A
// puzzle found in a single file is absent from the map and gets no line.
void PrintSamePuzzleGroups(const std::map<std::string, std::string>& firstOf) {
    std::map<std::string, std::vector<std::string>> groups;
    for (const auto& [file, first] : firstOf) groups[first].push_back(file);
    size_t levels = 0;
    for (const auto& [first, others] : groups) {
        // The extra one is the first file of the group, which is a key and not among the others.
        levels += others.size() + 1;
        std::string line = first;
        for (const auto& other : others) line += " = " + other;
        std::printf("same puzzle: %s\n", line.c_str());
    }
    std::printf("%zu groups of levels that are the same puzzle, %zu levels in them\n", groups.size(), levels);
}

// What a player feels along the ordered levels: the grade's choice measures, one entry per level.
struct CurvePoint {
    double decisions = 0, traps = 0, forcedShare = 0, choice = 0;
};

// Prints a row per catalogue entry with its first failing test, then the curve of the ordered
// levels, then the groups of equal puzzles. Problems are counted and the run goes on, so one pass
// shows them all; only an unreadable catalogue ends it early.
int Check(const fs::path& assets, const Limits& limits) {
    const GraderOptions options = limits.Grader();
    Catalogue catalogue;
    if (!ReadCatalogue(assets / "levels", true, options, catalogue)) return EXIT_BAD_INPUT;
    // Must follow ReadCatalogue, since levels that have no grade are skipped there.
    const auto firstOf = SamePuzzles(catalogue, limits);

    std::printf("%-5s %-4s %-40s %-22s %6s %9s %5s %5s %6s  %s\n", "list", "#", "file", "name", "swipes",
                "states", "decis", "traps", "choice", "result");
    int failures = 0, tooBig = 0;
    // The list is part of the key, so the same file may stand once in each of two lists without
    // failing.
    std::map<std::string, int> timesListed;  // "list/file"
    std::set<std::string> seenFiles;
    std::vector<CurvePoint> ordered;
    for (const auto& e : catalogue.entries) {
        std::string result = "ok";
        const auto& g = e.grade;
        const auto same = firstOf.find(e.file);
        // Recorded before the verdict is chosen, so a file counts as seen whichever test decides
        // its row.
        const bool firstListing = seenFiles.insert(e.file).second;
        if (!e.grid) {
            result = "unreadable";
        } else if (g.status == GradeStatus::Unsolvable) {
            result = "unsolvable";
        } else if (g.status == GradeStatus::GaveUp) {
            result = "too big to decide: stopped after " + std::to_string(g.states) + " states";
            ++tooBig;
        } else if (++timesListed[e.list + "/" + e.file] > 1) {
            result = "listed twice";
        } else if (same != firstOf.end() && firstListing) {
            // Reported at the file's first listing only; otherwise one pair of equal puzzles would
            // be counted again for a file that also stands in another list.
            result = "the same puzzle as " + same->second;
        }
        if (e.list == "order" && e.grid && g.status == GradeStatus::Graded) {
            // The design rules are tried only while the verdict is still "ok", so an earlier and
            // graver finding keeps its message.
            if (result == "ok" && e.position >= TRAPS_FROM && g.trapSteps == 0) {
                result =
                    "no trap step (every ordered level from " + std::to_string(TRAPS_FROM) + " on has one)";
            } else if (e.position >= TREND_FROM && result == "ok") {
                const size_t n = std::min<size_t>(ordered.size(), TREND_WINDOW);
                double sum = 0;
                // Sums the last n entries. The current level is pushed further down, after this
                // test, so it is not part of the mean it is held against.
                for (size_t i = ordered.size() - n; i < ordered.size(); ++i) sum += ordered[i].choice;
                // With nothing before it the trend is 0, and a score of 0 or more then passes.
                const double trend = n ? sum / static_cast<double>(n) : 0.0;
                // With a trend of 40.0 the threshold is 20.0: a level scoring 18 fails, one
                // scoring exactly 20 passes.
                if (g.choiceDifficulty < TREND_SHARE * trend) {
                    char text[96];
                    std::snprintf(text, sizeof text, "far below the trend (%.1f < half of %.1f)",
                                  g.choiceDifficulty, trend);
                    result = text;
                }
            }
            // A level that failed a test above still joins the curve, so later means reflect the
            // order as it stands. Ungraded levels are left out, so an index here can lag behind
            // the catalogue position.
            ordered.push_back({static_cast<double>(g.decisionSteps), static_cast<double>(g.trapSteps),
                               g.forcedShare, g.choiceDifficulty});
        }
        if (result != "ok") ++failures;
        const bool graded = e.grid && g.status == GradeStatus::Graded;
        // Prints a dash for a level without a grade, whose fields hold no finding.
        auto known = [&](auto v) { return graded ? nlohmann::json(v).dump() : std::string("-"); };
        std::printf("%-5s %-4d %-40s %-22s %6s %9zu %5s %5s %6s  %s\n", e.list.c_str(), e.position,
                    e.file.c_str(), e.grid ? e.grid->name.c_str() : "-", known(g.fewestSwipes).c_str(),
                    g.states, known(g.decisionSteps).c_str(), known(g.trapSteps).c_str(),
                    known(g.choiceDifficulty).c_str(), result.c_str());
    }
    // How the ordered curve rises, ten levels at a time.
    for (size_t from = 0; from < ordered.size(); from += 10) {
        // The last group may be short: 23 levels give 1-10, 11-20 and 21-23, and the division
        // below uses 3 for the last.
        const size_t to = std::min(ordered.size(), from + 10);
        CurvePoint mean;
        for (size_t i = from; i < to; ++i) {
            mean.decisions += ordered[i].decisions;
            mean.traps += ordered[i].traps;
            mean.forcedShare += ordered[i].forcedShare;
            mean.choice += ordered[i].choice;
        }
        const double n = static_cast<double>(to - from);
        std::printf(
            "ordered %3zu-%-3zu mean decisions %4.1f  traps %4.1f  forced share %4.2f  "
            "choice_difficulty %6.1f\n",
            from + 1, to, mean.decisions / n, mean.traps / n, mean.forcedShare / n, mean.choice / n);
    }
    // The curve as a whole rises with the order in each measure: rank correlation with the place.
    if (ordered.size() >= static_cast<size_t>(TRAPS_FROM)) {
        // Pointers to members let one loop test the three measures. The forced share is printed
        // above but is not held to a rising curve.
        const struct {
            const char* name;
            double CurvePoint::*value;
        } measures[] = {{"decision_steps", &CurvePoint::decisions},
                        {"trap_steps", &CurvePoint::traps},
                        {"choice_difficulty", &CurvePoint::choice}};
        for (const auto& m : measures) {
            std::vector<double> values;
            for (const auto& p : ordered) values.push_back(p.*m.value);
            const double rho = RankCorrelationWithPlace(values);
            const bool rises = rho >= CURVE_MIN_CORRELATION;
            std::printf("rank correlation of %s with the place: %.3f%s\n", m.name, rho,
                        rises ? "" : "  (below the least the curve must rise by)");
            // A flat measure counts as one failure although it belongs to no single level, so the
            // failure total can exceed the number of failing rows.
            failures += rises ? 0 : 1;
        }
    }
    PrintSamePuzzleGroups(firstOf);
    std::printf("%zu levels, %d failed\n", catalogue.entries.size(), failures);
    if (tooBig > 0) std::printf("%d too big to decide within %s\n", tooBig, limits.Text().c_str());
    // Levels too big to decide are counted in both totals, so a surplus means something else
    // failed as well: 5 failures with 2 too big give 1, 2 with 2 give 3, and none give 0.
    return failures > tooBig ? EXIT_UNSOLVED : tooBig > 0 ? EXIT_GAVE_UP : EXIT_OK;
}

// Reads a comma list of exact names. The result is cleared first, so a mechanic that is not named
// is off; repeating a name changes nothing.
bool ParseMechanics(const std::string& text, LevelMechanics& out) {
    out = {};
    if (text == "none") return true;
    size_t pos = 0;
    // The test is <= so that an empty last name is still looked at: "holes," leaves pos at 6,
    // equal to the size, and the empty name is refused. An empty text fails the same way.
    while (pos <= text.size()) {
        // Without a further comma find returns npos, and min turns that into the end of the text.
        // The position then moves one past the size and ends the loop.
        const size_t end = std::min(text.find(',', pos), text.size());
        const std::string name = text.substr(pos, end - pos);
        if (name == MECHANIC_NAMES[0]) {
            out.holes = true;
        } else if (name == MECHANIC_NAMES[1]) {
            out.hardBlocks = true;
        } else if (name == MECHANIC_NAMES[2]) {
            out.hitPoints = true;
        } else {
            return false;
        }
        pos = end + 1;
    }
    return true;
}

// --max-memory: bytes, or a count of KiB, MiB or GiB with a K, M or G after it.
bool ParseBytes(const std::string& text, uint64_t& out) {
    std::string digits = text;
    int shift = 0;
    if (!digits.empty()) {
        const char unit = digits.back();
        shift = unit == 'K' || unit == 'k'   ? 10
                : unit == 'M' || unit == 'm' ? 20
                : unit == 'G' || unit == 'g' ? 30
                                             : 0;
        // The unit letter has to go before ParseCount sees the text, as that takes digits only. A
        // lone "M" leaves nothing and is refused.
        if (shift) digits.pop_back();
    }
    uint64_t value = 0;
    // Compared before shifting, so the product cannot overflow: where size_t has 32 bits, 4G fails
    // because 4 is more than the 3 that fit. "512M" gives 512 << 20, which is 536870912.
    if (!ParseCount(digits, value) || value > (std::numeric_limits<size_t>::max() >> shift)) return false;
    out = value << shift;
    return true;
}

// A command line taken apart: the command's own flags with their values, and the files.
struct Args {
    // The flags are stored as text and are converted later, by ReadLimits or by the command that
    // uses them.
    std::string command;
    std::map<std::string, std::string> flags;
    std::vector<std::string> positional;
    fs::path assets;
    Limits limits;

    bool Has(const char* flag) const { return flags.count(flag) != 0; }
    // Throws std::out_of_range when the flag was not given, so ask Has first or make sure the flag
    // is required.
    const std::string& Flag(const char* flag) const { return flags.at(flag); }
};

using CommandRun = int (*)(const Args&);

// One row of the dispatch table. The flag list is what SplitArgs accepts for that command, and
// main calls `run` once the arguments and limits have been read.
struct Command {
    const char* name;
    std::vector<std::string> flags;  // every flag takes a value except those in SWITCHES
    CommandRun run;
};

// Flags that stand alone. One added here must also be in the flag list of each command that takes
// it, or SplitArgs rejects it as unknown.
const std::vector<std::string> SWITCHES{"--json"};

int RunSolve(const Args& a) {
    if (a.positional.size() != 1) return Usage("solve takes exactly one level file");
    return Solve(a.positional[0], a.limits);
}

int RunGrade(const Args& a) {
    if (a.positional.empty()) return Usage("grade takes one or more level files");
    return Grade(a.positional, a.Has("--json"), a.limits);
}

// Exit codes as cmp's: 0 the same puzzle, 1 different puzzles; 3 when either level is too big to tell.
int RunSame(const Args& a) {
    if (a.positional.size() != 2) return Usage("same takes exactly two level files");
    const auto first = LoadLevelFile(a.positional[0]);
    const auto second = LoadLevelFile(a.positional[1]);
    // Both files are loaded before either is tested, so a bad first file does not keep the second
    // from being read.
    if (!first || !second) return EXIT_BAD_INPUT;
    switch (SamePuzzle(*first, *second, a.limits.Grader())) {
        case Sameness::Same:
            std::printf("same puzzle\n");
            return EXIT_OK;
        case Sameness::Different:
            std::printf("different puzzles\n");
            return EXIT_UNSOLVED;
        case Sameness::TooBig:
            std::printf("too big to decide\n");
            return EXIT_GAVE_UP;
    }
    return EXIT_UNSOLVED;
}

int RunCheck(const Args& a) {
    if (!a.positional.empty()) return Usage("check takes no file, got '" + a.positional[0] + "'");
    return Check(a.assets, a.limits);
}

int RunAtlas(const Args& a) {
    if (!a.positional.empty()) return Usage("atlas takes no file, got '" + a.positional[0] + "'");
    const fs::path out = a.Has("--out") ? fs::path(a.Flag("--out")) : fs::path("levels-atlas.png");
    Catalogue catalogue;
    // Graded like the catalogue in Check, because the atlas shows swipes and difficulty as well as
    // the fields.
    if (!ReadCatalogue(a.assets / "levels", true, a.limits.Grader(), catalogue)) return EXIT_BAD_INPUT;
    return WriteAtlas(catalogue, out) ? EXIT_OK : EXIT_BAD_INPUT;
}

int RunPars(const Args& a) {
    if (!a.positional.empty()) return Usage("pars takes no file, got '" + a.positional[0] + "'");
    if (!a.Has("--out")) return Usage("pars needs --out");
    return WritePars(a.assets, a.Flag("--out"), a.limits.maxStates);
}

int RunDaily(const Args& a) {
    if (!a.positional.empty()) return Usage("daily takes no file, got '" + a.positional[0] + "'");
    if (!a.Has("--date")) return Usage("daily needs --date");
    // An empty path is how WriteDaily is told to use the standard output.
    return WriteDaily(a.Flag("--date"), a.Has("--out") ? fs::path(a.Flag("--out")) : fs::path(), a.assets);
}

// The generator's options from the command line; an error text when a flag is missing or bad.
std::optional<std::string> ReadGeneratorOptions(const Args& a, GeneratorOptions& options) {
    // Set only when the flag was given, so the generator's own default for the states of a
    // candidate survives instead of being replaced by NO_STATE_LIMIT.
    if (a.Has("--max-states")) options.maxStates = a.limits.maxStates;
    options.maxBytes = a.limits.maxBytes;
    for (const char* required : {"--seed", "--width", "--height", "--count", "--out"})
        if (!a.Has(required)) return std::string("generate needs ") + required;
    uint64_t width = 0, height = 0, count = 0;
    // Zero is a valid seed, unlike a width, height or count of zero.
    if (!ParseCount(a.Flag("--seed"), options.seed, true))
        return "bad value '" + a.Flag("--seed") + "' for --seed (a whole number)";
    // The range is checked on the 64-bit value, before the cast to int below could cut a large
    // number down to one that looks valid.
    if (!ParseCount(a.Flag("--width"), width) || width < 2 ||
        width > static_cast<uint64_t>(LevelGrid::MAX_SIDE))
        return "bad value '" + a.Flag("--width") + "' for --width (2 to 64)";
    if (!ParseCount(a.Flag("--height"), height) || height < 2 ||
        height > static_cast<uint64_t>(LevelGrid::MAX_SIDE))
        return "bad value '" + a.Flag("--height") + "' for --height (2 to 64)";
    if (!ParseCount(a.Flag("--count"), count) || count > 10000)
        return "bad value '" + a.Flag("--count") + "' for --count (1 to 10000)";
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    options.count = static_cast<int>(count);
    if (a.Has("--difficulty")) {
        const std::string& band = a.Flag("--difficulty");
        const size_t dots = band.find("..");
        // "30..60" is split at index 2 into "30" and "60". Both ends must be present, and equal
        // ends are allowed. The checks run left to right, so substr is not reached when the dots
        // are missing.
        if (dots == std::string::npos || !ParseNumber(band.substr(0, dots), options.minDifficulty) ||
            !ParseNumber(band.substr(dots + 2), options.maxDifficulty) ||
            options.minDifficulty > options.maxDifficulty)
            return "bad value '" + band + "' for --difficulty (MIN..MAX, e.g. 30..60)";
    }
    if (a.Has("--traps")) {
        const std::string& band = a.Flag("--traps");
        const size_t dots = band.find("..");
        uint64_t least = 0, most = 0;
        if (dots == std::string::npos || !ParseCount(band.substr(0, dots), least, true) ||
            !ParseCount(band.substr(dots + 2), most, true) || least > most || most > 1'000'000)
            return "bad value '" + band + "' for --traps (MIN..MAX trap steps, e.g. 1..3)";
        // Both casts fit in an int: `most` is capped at a million above and `least` is no larger.
        options.minTraps = static_cast<int>(least);
        options.maxTraps = static_cast<int>(most);
    }
    if (a.Has("--mechanics")) {
        LevelMechanics mechanics;
        if (!ParseMechanics(a.Flag("--mechanics"), mechanics))
            return "bad value '" + a.Flag("--mechanics") +
                   "' for --mechanics (none, or a comma list of holes, hard_blocks, hit_points)";
        // Assigned only when the flag was given, so leaving it out and passing "none" are
        // different requests to the generator.
        options.mechanics = mechanics;
    }
    return std::nullopt;
}

int RunGenerate(const Args& a) {
    if (!a.positional.empty()) return Usage("generate takes no file, got '" + a.positional[0] + "'");
    GeneratorOptions options;
    // Must come before Generate: this check guarantees that --out is present, which the Flag call
    // on the next line relies on.
    if (const auto error = ReadGeneratorOptions(a, options)) return Usage(*error);
    return Generate(options, a.Flag("--out"), a.assets);
}

// Every command with the flags it takes; a new command is one more line here.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        {"solve", {"--max-states", "--max-memory"}, RunSolve},
        {"grade", {"--max-states", "--max-memory", "--json"}, RunGrade},
        {"generate",
         {"--seed", "--width", "--height", "--count", "--out", "--difficulty", "--traps", "--mechanics",
          "--assets", "--max-states", "--max-memory"},
         RunGenerate},
        {"check", {"--assets", "--max-states", "--max-memory"}, RunCheck},
        {"same", {"--max-states", "--max-memory"}, RunSame},
        {"atlas", {"--out", "--assets", "--max-states", "--max-memory"}, RunAtlas},
        {"pars", {"--out", "--assets", "--max-states", "--max-memory"}, RunPars},
        {"daily", {"--date", "--out", "--assets"}, RunDaily},
    };
    return commands;
}

// Splits the words after the command into flags and files; an error text on an unknown or valueless flag.
std::optional<std::string> SplitArgs(const Command& command, const std::vector<std::string>& words,
                                     Args& out) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" or an empty word counts as a file; anything longer that starts with a dash
        // must be a known flag.
        if (word.size() < 2 || word[0] != '-') {
            out.positional.push_back(word);
            continue;
        }
        if (std::find(command.flags.begin(), command.flags.end(), word) == command.flags.end())
            return "unknown flag '" + word + "' for " + out.command;
        if (std::find(SWITCHES.begin(), SWITCHES.end(), word) != SWITCHES.end()) {
            out.flags[word] = "1";
            continue;
        }
        if (i + 1 >= words.size()) return "flag '" + word + "' needs a value";
        // The next word is taken as it is, even if it starts with a dash, and the increment keeps
        // it from being read again as a file. When a flag is repeated, the last value stays.
        out.flags[word] = words[++i];
    }
    return std::nullopt;
}

// Turns the two limit flags into numbers for whichever command accepts them. For a command without
// these flags SplitArgs has already refused them, so the defaults stand.
std::optional<std::string> ReadLimits(Args& a) {
    uint64_t value = 0;
    if (a.Has("--max-states")) {
        if (!ParseCount(a.Flag("--max-states"), value))
            return "bad value '" + a.Flag("--max-states") + "' for --max-states (a positive whole number)";
        a.limits.maxStates = static_cast<size_t>(value);
    }
    if (a.Has("--max-memory")) {
        if (!ParseBytes(a.Flag("--max-memory"), value))
            return "bad value '" + a.Flag("--max-memory") +
                   "' for --max-memory (bytes, or a number with K, M or G)";
        a.limits.maxBytes = static_cast<size_t>(value);
    }
    return std::nullopt;
}

}  // namespace

// Picks the command first, because its flag list decides how the remaining words are split. Limits
// and the assets folder are settled before the command runs, so the Run functions find Args
// complete.
int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) return Usage("missing command");
    Args args;
    args.command = words[0];
    if (args.command == "help" || args.command == "--help" || args.command == "-h") {
        // The two formulas are printed from the constants declared with the level code, so the
        // help does not keep copies of them. The texts are passed as arguments, not as the format,
        // so a percent sign in them is harmless.
        std::printf("%s%s%s\n\n%s\n", USAGE, HELP_DETAILS, DIFFICULTY_FORMULA, CHOICE_DIFFICULTY_FORMULA);
        return EXIT_OK;
    }
    const auto& commands = Commands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return args.command == c.name; });
    if (command == commands.end()) return Usage("unknown command '" + args.command + "'");
    if (auto error = SplitArgs(*command, {words.begin() + 1, words.end()}, args)) return Usage(*error);
    if (auto error = ReadLimits(args)) return Usage(*error);
    // Resolved for every command, also those that read no assets; nothing is opened here, so a
    // missing folder matters only to a command that uses it.
    args.assets = args.Has("--assets") ? fs::path(args.Flag("--assets")) : DefaultAssetsDir(argv[0]);
    return command->run(args);
}

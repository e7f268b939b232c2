// vantrel-levels: the level designer's tool. Solves, grades and generates stage files, checks the
// shipped catalogue and draws its atlas. Owns only command-line handling and reporting; the rules,
// the grader and the generator live in the level rules library.
#include "Atlas.h"
#include "Catalogue.h"
#include "Comeback.h"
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
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;
using namespace Vantrel::Tools;

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_UNSOLVED = 1;   // unsolvable, a catalogue with a failing level, too few levels generated
constexpr int EXIT_BAD_INPUT = 2;  // a bad flag, level file or catalogue
constexpr int EXIT_GAVE_UP = 3;    // more states than --max-states

// An ordered level fails the check when its difficulty is below this share of the mean of the
// TREND_WINDOW ordered levels before it (from level TREND_FROM on).
constexpr double TREND_SHARE = 0.5;
constexpr int TREND_WINDOW = 8;
constexpr int TREND_FROM = 6;

const char* USAGE =
    "usage: vantrel-levels solve FILE [--max-states N]\n"
    "       vantrel-levels grade FILE... [--json] [--max-states N]\n"
    "       vantrel-levels generate --seed N --width W --height H --count K --out DIR\n"
    "                               [--difficulty MIN..MAX] [--mechanics LIST] [--assets DIR] [--max-states "
    "N]\n"
    "       vantrel-levels check [--assets DIR] [--max-states N]\n"
    "       vantrel-levels atlas [--out FILE.png] [--assets DIR] [--max-states N]\n"
    "       vantrel-levels pars --out FILE [--assets DIR] [--max-states N]\n"
    "       vantrel-levels daily --date YYYY-MM-DD [--out FILE] [--assets DIR]\n"
    "       vantrel-levels help\n";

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
    "            difficulty      the score below\n"
    "          A level with more reachable states than --max-states (default 2000000) is reported and\n"
    "          not graded: its values are null and the exit code is 3.\n"
    "generate  writes K new levels of exactly W x H, each proven solvable, inside the difficulty band,\n"
    "          using exactly the listed mechanics (a comma list of the names above, or 'none'), unlike\n"
    "          each other and every shipped level under rotation and mirroring. The same arguments\n"
    "          write the same files.\n"
    "check     grades every level of the catalogue; fails on an unreadable, unsolvable or ungraded\n"
    "          level, on two levels alike (also turned or mirrored), and on an ordered level (from\n"
    "          level 6) whose difficulty is below half the mean of the 8 ordered levels before it.\n"
    "atlas     draws every catalogue level, its number, name, fewest swipes and difficulty, and the\n"
    "          difficulty curve of the ordered levels into one PNG (default levels-atlas.png).\n"
    "pars      writes the fewest swipes of every catalogue level as JSON (the game's stars; the build\n"
    "          runs it into its assets).\n"
    "daily     writes the level of a calendar day: the same file for the same date on every device and\n"
    "          build, larger from Monday to Sunday, unlike every shipped level (default: standard output).\n"
    "\n";

int Usage(const std::string& error) {
    std::fprintf(stderr, "vantrel-levels: %s\n%s", error.c_str(), USAGE);
    return EXIT_BAD_INPUT;
}

bool ParseCount(const std::string& text, uint64_t& out, bool allowZero = false) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || (value == 0 && !allowZero)) return false;
    out = value;
    return true;
}

bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// The build puts the tool one folder below the build root, next to which the assets are copied.
fs::path DefaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return exe.parent_path().parent_path() / "assets";
}

std::string MechanicsText(const LevelMechanics& m) {
    std::string text;
    for (const auto& name : m.Names()) text += (text.empty() ? "" : ",") + name;
    return text.empty() ? "-" : text;
}

int Solve(const std::string& file, size_t maxStates) {
    const auto grid = LoadLevelFile(file);
    if (!grid) return EXIT_BAD_INPUT;
    SolverOptions options;
    options.maxStates = maxStates;
    const SolveResult result = SolveLevel(*grid, options);
    switch (result.status) {
        case SolveStatus::Solved:
            std::printf("%s\n", MovesToString(result.moves).c_str());
            return EXIT_OK;
        case SolveStatus::Unsolvable:
            std::printf("unsolvable\n");
            return EXIT_UNSOLVED;
        case SolveStatus::GaveUp:
            std::printf("gave up after %zu states\n", result.statesExplored);
            return EXIT_GAVE_UP;
    }
    return EXIT_UNSOLVED;
}

nlohmann::json GradeJson(const LevelGrade& g) {
    const bool graded = g.status == GradeStatus::Graded;
    const bool searched = g.status != GradeStatus::GaveUp;
    auto value = [](bool known, auto v) { return known ? nlohmann::json(v) : nlohmann::json(); };
    nlohmann::json j;
    j["fewest_swipes"] = value(graded, g.fewestSwipes);
    j["states"] = g.states;
    j["solutions"] = value(searched, g.solutions);
    j["dead_end_ratio"] = value(searched, std::round(g.deadEndRatio * 1e4) / 1e4);
    j["branching"] = value(searched, std::round(g.branching * 1e3) / 1e3);
    j["mechanics"] = g.mechanics.Names();
    j["difficulty"] = value(graded, g.difficulty);
    return j;
}

int Grade(const std::vector<std::string>& files, bool json, size_t maxStates) {
    GraderOptions options;
    options.maxStates = maxStates;
    nlohmann::json list = nlohmann::json::array();
    int exitCode = EXIT_OK;
    auto worse = [&](int code) {
        static const std::map<int, int> rank{
            {EXIT_OK, 0}, {EXIT_GAVE_UP, 1}, {EXIT_UNSOLVED, 2}, {EXIT_BAD_INPUT, 3}};
        if (rank.at(code) > rank.at(exitCode)) exitCode = code;
    };
    if (!json)
        std::printf("%-40s %6s %9s %9s %8s %9s %10s  %s\n", "file", "swipes", "states", "solutions",
                    "dead_end", "branching", "difficulty", "mechanics");
    for (const auto& file : files) {
        const auto grid = LoadLevelFile(file);
        if (!grid) {
            worse(EXIT_BAD_INPUT);
            list.push_back(nullptr);
            continue;
        }
        const LevelGrade g = GradeLevel(*grid, options);
        if (g.status == GradeStatus::GaveUp) {
            ReportLevelError("level '" + file + "' has more than " + std::to_string(g.states) +
                             " reachable states (--max-states): not graded");
            worse(EXIT_GAVE_UP);
        } else if (g.status == GradeStatus::Unsolvable) {
            ReportLevelError("level '" + file + "' cannot be won");
            worse(EXIT_UNSOLVED);
        }
        const auto j = GradeJson(g);
        if (json) {
            list.push_back(j);
            continue;
        }
        auto text = [](const nlohmann::json& v) { return v.is_null() ? std::string("-") : v.dump(); };
        std::printf("%-40s %6s %9s %9s %8s %9s %10s  %s\n", file.c_str(), text(j["fewest_swipes"]).c_str(),
                    text(j["states"]).c_str(), text(j["solutions"]).c_str(),
                    text(j["dead_end_ratio"]).c_str(), text(j["branching"]).c_str(),
                    text(j["difficulty"]).c_str(), MechanicsText(g.mechanics).c_str());
    }
    if (json) std::printf("%s\n", (files.size() == 1 ? list[0] : list).dump(2).c_str());
    return exitCode;
}

std::string Slug(const std::string& name) {
    std::string slug;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += c;
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug.empty() ? "level" : slug;
}

int Generate(GeneratorOptions options, const fs::path& outDir, const fs::path& assets) {
    Catalogue shipped;
    if (!ReadCatalogue(assets / "levels", false, {}, shipped)) return EXIT_BAD_INPUT;
    for (const auto& e : shipped.entries) {
        if (!e.grid) continue;
        options.avoidKeys.push_back(CanonicalKey(*e.grid));
        options.avoidNames.push_back(e.grid->name);
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        ReportLevelError("cannot create the folder '" + outDir.string() + "'");
        return EXIT_BAD_INPUT;
    }
    const auto levels = GenerateLevels(options);
    std::printf("%-40s %6s %9s %8s %10s  %s\n", "file", "swipes", "states", "dead_end", "difficulty",
                "mechanics");
    for (const auto& level : levels) {
        const fs::path file = outDir / (Slug(level.grid.name) + ".level");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << level.text;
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
        return EXIT_UNSOLVED;
    }
    return EXIT_OK;
}

int Check(const fs::path& assets, size_t maxStates) {
    GraderOptions options;
    options.maxStates = maxStates;
    Catalogue catalogue;
    if (!ReadCatalogue(assets / "levels", true, options, catalogue)) return EXIT_BAD_INPUT;

    std::printf("%-5s %-4s %-40s %-22s %6s %9s %10s  %s\n", "list", "#", "file", "name", "swipes", "states",
                "difficulty", "result");
    int failures = 0;
    std::map<std::string, std::string> fileOfKey;
    std::map<std::string, int> timesListed;  // "list/file"
    std::vector<double> ordered;
    for (const auto& e : catalogue.entries) {
        std::string result = "ok";
        const auto& g = e.grade;
        if (!e.grid) {
            result = "unreadable";
        } else if (g.status == GradeStatus::Unsolvable) {
            result = "unsolvable";
        } else if (g.status == GradeStatus::GaveUp) {
            result = "not graded: more than " + std::to_string(g.states) + " states";
        } else if (++timesListed[e.list + "/" + e.file] > 1) {
            result = "listed twice";
        } else {
            const std::string key = CanonicalKey(*e.grid);
            const auto [it, isNew] = fileOfKey.emplace(key, e.file);
            if (!isNew && it->second != e.file) result = "alike " + it->second;
        }
        if (e.list == "order" && e.grid && g.status == GradeStatus::Graded) {
            if (e.position >= TREND_FROM && result == "ok") {
                const size_t n = std::min<size_t>(ordered.size(), TREND_WINDOW);
                double sum = 0;
                for (size_t i = ordered.size() - n; i < ordered.size(); ++i) sum += ordered[i];
                const double trend = n ? sum / static_cast<double>(n) : 0.0;
                if (g.difficulty < TREND_SHARE * trend) {
                    char text[96];
                    std::snprintf(text, sizeof text, "far below the trend (%.1f < half of %.1f)",
                                  g.difficulty, trend);
                    result = text;
                }
            }
            ordered.push_back(g.difficulty);
        }
        if (result != "ok") ++failures;
        const bool graded = e.grid && g.status == GradeStatus::Graded;
        std::printf("%-5s %-4d %-40s %-22s %6s %9zu %10s  %s\n", e.list.c_str(), e.position, e.file.c_str(),
                    e.grid ? e.grid->name.c_str() : "-",
                    graded ? std::to_string(g.fewestSwipes).c_str() : "-", g.states,
                    graded ? nlohmann::json(g.difficulty).dump().c_str() : "-", result.c_str());
    }
    // How the ordered curve rises, ten levels at a time.
    for (size_t from = 0; from < ordered.size(); from += 10) {
        const size_t to = std::min(ordered.size(), from + 10);
        double sum = 0, lo = 1e9, hi = 0;
        for (size_t i = from; i < to; ++i) {
            sum += ordered[i];
            lo = std::min(lo, ordered[i]);
            hi = std::max(hi, ordered[i]);
        }
        std::printf("ordered %3zu-%-3zu difficulty mean %6.1f  min %6.1f  max %6.1f\n", from + 1, to,
                    sum / static_cast<double>(to - from), lo, hi);
    }
    std::printf("%zu levels, %d failed\n", catalogue.entries.size(), failures);
    return failures == 0 ? EXIT_OK : EXIT_UNSOLVED;
}

bool ParseMechanics(const std::string& text, LevelMechanics& out) {
    out = {};
    if (text == "none") return true;
    size_t pos = 0;
    while (pos <= text.size()) {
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("missing command");
    const std::string command = args[0];
    if (command == "help" || command == "--help" || command == "-h") {
        std::printf("%s%s%s\n", USAGE, HELP_DETAILS, DIFFICULTY_FORMULA);
        return EXIT_OK;
    }
    static const std::map<std::string, std::vector<std::string>> FLAGS{
        {"solve", {"--max-states"}},
        {"grade", {"--max-states", "--json"}},
        {"generate",
         {"--seed", "--width", "--height", "--count", "--out", "--difficulty", "--mechanics", "--assets",
          "--max-states"}},
        {"check", {"--assets", "--max-states"}},
        {"atlas", {"--out", "--assets", "--max-states"}},
        {"pars", {"--out", "--assets", "--max-states"}},
        {"daily", {"--date", "--out", "--assets"}},
    };
    const auto known = FLAGS.find(command);
    if (known == FLAGS.end()) return Usage("unknown command '" + command + "'");

    std::map<std::string, std::string> flags;
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') {
            if (std::find(known->second.begin(), known->second.end(), arg) == known->second.end())
                return Usage("unknown flag '" + arg + "' for " + command);
            if (arg == "--json") {
                flags[arg] = "1";
                continue;
            }
            if (i + 1 >= args.size()) return Usage("flag '" + arg + "' needs a value");
            flags[arg] = args[++i];
        } else {
            positional.push_back(arg);
        }
    }
    uint64_t maxStates = command == "solve" ? SolverOptions{}.maxStates : GraderOptions{}.maxStates;
    if (flags.count("--max-states") && !ParseCount(flags["--max-states"], maxStates))
        return Usage("bad value '" + flags["--max-states"] + "' for --max-states (a positive whole number)");
    const fs::path assets = flags.count("--assets") ? fs::path(flags["--assets"]) : DefaultAssetsDir(argv[0]);

    if (command == "solve") {
        if (positional.size() != 1) return Usage("solve takes exactly one level file");
        return Solve(positional[0], maxStates);
    }
    if (command == "grade") {
        if (positional.empty()) return Usage("grade takes one or more level files");
        return Grade(positional, flags.count("--json") != 0, maxStates);
    }
    if (!positional.empty()) return Usage(command + " takes no file, got '" + positional[0] + "'");
    if (command == "check") return Check(assets, maxStates);
    if (command == "pars") {
        if (!flags.count("--out")) return Usage("pars needs --out");
        return WritePars(assets, flags["--out"],
                         flags.count("--max-states") ? maxStates : SolverOptions{}.maxStates);
    }
    if (command == "daily") {
        if (!flags.count("--date")) return Usage("daily needs --date");
        return WriteDaily(flags["--date"], flags.count("--out") ? fs::path(flags["--out"]) : fs::path(),
                          assets);
    }
    if (command == "atlas") {
        const fs::path out = flags.count("--out") ? fs::path(flags["--out"]) : fs::path("levels-atlas.png");
        GraderOptions options;
        options.maxStates = maxStates;
        Catalogue catalogue;
        if (!ReadCatalogue(assets / "levels", true, options, catalogue)) return EXIT_BAD_INPUT;
        return WriteAtlas(catalogue, out) ? EXIT_OK : EXIT_BAD_INPUT;
    }

    GeneratorOptions options;
    options.maxStates = flags.count("--max-states") ? maxStates : options.maxStates;
    for (const char* required : {"--seed", "--width", "--height", "--count", "--out"})
        if (!flags.count(required)) return Usage(std::string("generate needs ") + required);
    uint64_t width = 0, height = 0, count = 0;
    if (!ParseCount(flags["--seed"], options.seed, true))
        return Usage("bad value '" + flags["--seed"] + "' for --seed (a whole number)");
    if (!ParseCount(flags["--width"], width) || width < 2 ||
        width > static_cast<uint64_t>(LevelGrid::MAX_SIDE))
        return Usage("bad value '" + flags["--width"] + "' for --width (2 to 64)");
    if (!ParseCount(flags["--height"], height) || height < 2 ||
        height > static_cast<uint64_t>(LevelGrid::MAX_SIDE))
        return Usage("bad value '" + flags["--height"] + "' for --height (2 to 64)");
    if (!ParseCount(flags["--count"], count) || count > 10000)
        return Usage("bad value '" + flags["--count"] + "' for --count (1 to 10000)");
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    options.count = static_cast<int>(count);
    if (flags.count("--difficulty")) {
        const std::string& band = flags["--difficulty"];
        const size_t dots = band.find("..");
        if (dots == std::string::npos || !ParseNumber(band.substr(0, dots), options.minDifficulty) ||
            !ParseNumber(band.substr(dots + 2), options.maxDifficulty) ||
            options.minDifficulty > options.maxDifficulty)
            return Usage("bad value '" + band + "' for --difficulty (MIN..MAX, e.g. 30..60)");
    }
    if (flags.count("--mechanics")) {
        LevelMechanics mechanics;
        if (!ParseMechanics(flags["--mechanics"], mechanics))
            return Usage("bad value '" + flags["--mechanics"] +
                         "' for --mechanics (none, or a comma list of holes, hard_blocks, hit_points)");
        options.mechanics = mechanics;
    }
    return Generate(options, flags["--out"], assets);
}

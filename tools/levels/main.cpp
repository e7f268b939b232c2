// vantrel-levels: solves one stage file, or checks every level of the shipped catalogue.
// Owns only command-line handling and reporting; parsing and the rules live in src/levels.
#include "levels/LevelErrors.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_UNSOLVED = 1;   // unsolvable, or a catalogue with any failing level
constexpr int EXIT_BAD_INPUT = 2;  // a bad flag, level file or catalogue
constexpr int EXIT_GAVE_UP = 3;

const char* USAGE =
    "usage: vantrel-levels solve FILE [--max-states N]\n"
    "       vantrel-levels grade FILE... [--json] [--max-states N]\n"
    "       vantrel-levels check [--assets DIR] [--max-states N]\n";

int Usage(const std::string& error) {
    std::fprintf(stderr, "vantrel-levels: %s\n%s", error.c_str(), USAGE);
    return EXIT_BAD_INPUT;
}

bool ParseCount(const std::string& text, size_t& out) {
    if (text.empty() || text.size() > 12) return false;
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    if (value == 0) return false;
    out = value;
    return true;
}

// The build puts the tool one folder below the build root, next to which the assets are copied.
fs::path DefaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return exe.parent_path().parent_path() / "assets";
}

const char* StatusText(SolveStatus status) {
    switch (status) {
        case SolveStatus::Solved:
            return "solved";
        case SolveStatus::Unsolvable:
            return "unsolvable";
        case SolveStatus::GaveUp:
            return "gave up";
    }
    return "?";
}

int Solve(const std::string& file, const SolverOptions& options) {
    const auto grid = LoadLevelFile(file);
    if (!grid) return EXIT_BAD_INPUT;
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
    nlohmann::json j;
    j["fewest_swipes"] = graded ? nlohmann::json(g.fewestSwipes) : nlohmann::json();
    j["states"] = g.states;
    j["solutions"] = searched ? nlohmann::json(g.solutions) : nlohmann::json();
    j["dead_end_ratio"] =
        searched ? nlohmann::json(std::round(g.deadEndRatio * 1e4) / 1e4) : nlohmann::json();
    j["branching"] = searched ? nlohmann::json(std::round(g.branching * 1e3) / 1e3) : nlohmann::json();
    j["mechanics"] = g.mechanics.Names();
    j["difficulty"] = graded ? nlohmann::json(g.difficulty) : nlohmann::json();
    return j;
}

int Grade(const std::vector<std::string>& files, bool json, const SolverOptions& options) {
    GraderOptions graderOptions;
    graderOptions.maxStates = options.maxStates;
    nlohmann::json list = nlohmann::json::array();
    int exitCode = EXIT_OK;
    if (!json)
        std::printf("%-36s %6s %9s %9s %8s %9s %10s  %s\n", "file", "swipes", "states", "solutions",
                    "dead_end", "branching", "difficulty", "mechanics");
    for (const auto& file : files) {
        const auto grid = LoadLevelFile(file);
        if (!grid) {
            exitCode = EXIT_BAD_INPUT;
            list.push_back(nullptr);
            continue;
        }
        const LevelGrade g = GradeLevel(*grid, graderOptions);
        if (g.status == GradeStatus::GaveUp) {
            ReportLevelError("level '" + file + "': more than " + std::to_string(g.states) +
                             " states (--max-states); not graded");
            if (exitCode == EXIT_OK) exitCode = EXIT_GAVE_UP;
        } else if (g.status == GradeStatus::Unsolvable) {
            ReportLevelError("level '" + file + "' cannot be won");
            if (exitCode == EXIT_OK || exitCode == EXIT_GAVE_UP) exitCode = EXIT_UNSOLVED;
        }
        if (json) {
            list.push_back(GradeJson(g));
            continue;
        }
        const auto j = GradeJson(g);
        std::string mechanics;
        for (const auto& m : g.mechanics.Names()) mechanics += (mechanics.empty() ? "" : ",") + m;
        auto text = [](const nlohmann::json& v) { return v.is_null() ? std::string("-") : v.dump(); };
        std::printf("%-36s %6s %9s %9s %8s %9s %10s  %s\n", file.c_str(), text(j["fewest_swipes"]).c_str(),
                    text(j["states"]).c_str(), text(j["solutions"]).c_str(),
                    text(j["dead_end_ratio"]).c_str(), text(j["branching"]).c_str(),
                    text(j["difficulty"]).c_str(), mechanics.empty() ? "-" : mechanics.c_str());
    }
    if (json) std::printf("%s\n", (files.size() == 1 ? list[0] : list).dump(2).c_str());
    return exitCode;
}

struct CatalogueEntry {
    std::string list;  // "order" or "pool"
    int position = 0;
    std::string file;
};

bool ReadCatalogue(const fs::path& path, std::vector<CatalogueEntry>& entries) {
    std::ifstream in(path);
    if (!in) {
        ReportLevelError("catalogue '" + path.string() + "' cannot be opened");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    auto fail = [&](const std::string& why) {
        ReportLevelError("catalogue '" + path.string() + "': " + why);
        return false;
    };
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
    for (const char* key : {"_levelsByOrder", "Items"}) {
        if (!json.contains(key) || !json[key].is_array())
            return fail(std::string("'") + key + "' must be an array");
        for (const auto& item : json[key])
            if (!item.is_string()) return fail(std::string("'") + key + "' must hold only file names");
    }
    if (!json.contains("_randomStartIndex") || !json["_randomStartIndex"].is_number_integer())
        return fail("'_randomStartIndex' must be an integer");
    const auto& ordered = json["_levelsByOrder"];
    const auto& items = json["Items"];
    const auto start = json["_randomStartIndex"].get<long long>();
    if (ordered.empty()) return fail("'_levelsByOrder' is empty");
    if (start < 0 || start >= static_cast<long long>(items.size()))
        return fail("'_randomStartIndex' " + std::to_string(start) + " leaves no level for the random pool");
    for (size_t i = 0; i < ordered.size(); ++i)
        entries.push_back({"order", static_cast<int>(i) + 1, ordered[i].get<std::string>()});
    // Items before the pool are never drawn, but a file the game cannot read has no place in it.
    for (size_t i = 0; i < items.size(); ++i)
        entries.push_back({i >= static_cast<size_t>(start) ? "pool" : "items", static_cast<int>(i),
                           items[i].get<std::string>()});
    return true;
}

int Check(const fs::path& assets, const SolverOptions& options) {
    const fs::path levelsDir = assets / "levels";
    std::vector<CatalogueEntry> entries;
    if (!ReadCatalogue(levelsDir / "catalogue.json", entries)) return EXIT_BAD_INPUT;

    std::printf("%-6s %-3s %-36s %-24s %6s %6s %9s  %s\n", "list", "#", "file", "name", "blocks", "swipes",
                "states", "result");
    int failures = 0;
    std::map<std::string, std::pair<std::optional<LevelGrid>, SolveResult>>
        solved;  // a level may be in both lists
    for (const auto& entry : entries) {
        auto it = solved.find(entry.file);
        if (it == solved.end()) {
            auto grid = LoadLevelFile((levelsDir / entry.file).string());
            SolveResult result;
            if (grid) result = SolveLevel(*grid, options);
            it = solved.emplace(entry.file, std::make_pair(std::move(grid), result)).first;
        }
        const auto& [grid, result] = it->second;
        if (!grid) {
            ++failures;
            std::printf("%-6s %-3d %-36s %-24s %6s %6s %9s  %s\n", entry.list.c_str(), entry.position,
                        entry.file.c_str(), "-", "-", "-", "-", "bad file");
            continue;
        }
        const bool ok = result.status == SolveStatus::Solved;
        failures += ok ? 0 : 1;
        const std::string swipes = ok ? std::to_string(result.moves.size()) : "-";
        std::printf("%-6s %-3d %-36s %-24s %6zu %6s %9zu  %s\n", entry.list.c_str(), entry.position,
                    entry.file.c_str(), grid->name.c_str(), grid->cells.size(), swipes.c_str(),
                    result.statesExplored, StatusText(result.status));
    }
    std::printf("%zu levels, %d failed\n", entries.size(), failures);
    return failures == 0 ? EXIT_OK : EXIT_UNSOLVED;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("missing command");
    const std::string command = args[0];
    if (command == "help" || command == "--help" || command == "-h") {
        std::printf("%s", USAGE);
        return EXIT_OK;
    }
    if (command != "solve" && command != "grade" && command != "check")
        return Usage("unknown command '" + command + "'");

    SolverOptions options;
    std::optional<std::string> assets;
    std::vector<std::string> positional;
    bool json = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--max-states" || (arg == "--assets" && command == "check")) {
            if (i + 1 >= args.size()) return Usage("flag '" + arg + "' needs a value");
            const std::string& value = args[++i];
            if (arg == "--assets") {
                assets = value;
            } else if (!ParseCount(value, options.maxStates)) {
                return Usage("bad value '" + value + "' for --max-states (a positive whole number)");
            }
        } else if (arg == "--json" && command == "grade") {
            json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown flag '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }

    if (command == "solve") {
        if (positional.size() != 1) return Usage("solve takes exactly one level file");
        return Solve(positional[0], options);
    }
    if (command == "grade") {
        if (positional.empty()) return Usage("grade takes one or more level files");
        return Grade(positional, json, options);
    }
    if (!positional.empty()) return Usage("check takes no file, got '" + positional[0] + "'");
    return Check(assets ? fs::path(*assets) : DefaultAssetsDir(argv[0]), options);
}

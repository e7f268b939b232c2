// Breadth-first solver over the whole shipped level catalogue, plus the parse cost of the level files.
#include "levels/LevelGenerator.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace {

// Tries the environment variable, then an assets folder next to the build directory, then one
// under the working directory. A variable that is set but empty counts as unset.
fs::path LevelsDir() {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return fs::path(env) / "levels";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Two steps up from the executable: /work/build/bench looks in /work/assets. If the link could
    // not be read, ec is set and the next line passes over this path.
    const fs::path besideBuild = exe.parent_path().parent_path() / "assets";
    if (!ec && fs::exists(besideBuild)) return besideBuild / "levels";
    return fs::path("assets") / "levels";
}

// The three vectors run in parallel: index i is the same level in each, so they must grow
// together.
struct Catalogue {
    std::vector<std::string> texts;  // file contents, so the parse benchmark measures no disk reads
    std::vector<std::string> names;
    std::vector<LevelGrid> grids;
};

// Loads on the first call and hands the same catalogue to every later one, so callers fetch it
// before their timed loop.
const Catalogue& Shipped() {
    static const Catalogue catalogue = [] {
        Catalogue c;
        const fs::path dir = LevelsDir();
        std::ifstream in(dir / "catalogue.json");
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, bad JSON comes back as a discarded value. A missing catalogue reads
        // as empty text and ends the same way: an empty catalogue, on which the benchmarks skip.
        const auto json = nlohmann::json::parse(text.str(), nullptr, false);
        if (json.is_discarded()) return c;
        // The set drops a file named in both lists, so no level is counted twice, and it fixes the
        // order by name.
        std::set<std::string> files;
        for (const char* key : {"LevelsByOrder", "Items"})
            for (const auto& f : json.value(key, nlohmann::json::array()))
                if (f.is_string()) files.insert(f.get<std::string>());
        for (const auto& file : files) {
            std::ifstream level(dir / file);
            std::stringstream body;
            body << level.rdbuf();
            // A level that does not parse is left out of all three vectors, which keeps the
            // indices in step.
            if (auto grid = ParseLevelText(body.str(), file)) {
                c.texts.push_back(body.str());
                c.names.push_back(file);
                c.grids.push_back(std::move(*grid));
            }
        }
        return c;
    }();
    return catalogue;
}

void BM_ParseCatalogue(benchmark::State& state) {
    const auto& c = Shipped();
    if (c.texts.empty()) return state.SkipWithError("no shipped levels found");
    for (auto _ : state)
        for (size_t i = 0; i < c.texts.size(); ++i)
            benchmark::DoNotOptimize(ParseLevelText(c.texts[i], c.names[i]));
    // Items are levels, so the reported rate is levels parsed per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.texts.size()));
}
BENCHMARK(BM_ParseCatalogue);

void BM_SolveCatalogue(benchmark::State& state) {
    const auto& c = Shipped();
    if (c.grids.empty()) return state.SkipWithError("no shipped levels found");
    size_t states = 0;
    for (auto _ : state) {
        // Reset each time so the total covers one pass. The rate counter below multiplies by the
        // iterations itself: 1000 states a pass over 50 passes in 2 s reports 25000 per second.
        states = 0;
        for (const auto& grid : c.grids) {
            const SolveResult result = SolveLevel(grid);
            states += result.statesExplored;
            benchmark::DoNotOptimize(result.moves.data());
        }
    }
    state.counters["levels"] = static_cast<double>(c.grids.size());
    state.counters["states"] = static_cast<double>(states);
    state.counters["states_per_s"] =
        benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SolveCatalogue)->Unit(benchmark::kMillisecond);

// The level whose search space is the largest dominates a full check; watch it on its own.
void BM_SolveHardestLevel(benchmark::State& state) {
    const auto& c = Shipped();
    if (c.grids.empty()) return state.SkipWithError("no shipped levels found");
    // Every level is solved once before timing to find the largest. Index 0 stays valid even if no
    // count exceeds zero, and on a tie the earlier name is kept.
    size_t hardest = 0, most = 0;
    for (size_t i = 0; i < c.grids.size(); ++i) {
        const size_t n = SolveLevel(c.grids[i]).statesExplored;
        if (n > most) {
            most = n;
            hardest = i;
        }
    }
    state.SetLabel(c.names[hardest]);
    for (auto _ : state) benchmark::DoNotOptimize(SolveLevel(c.grids[hardest]).statesExplored);
    state.counters["states"] = static_cast<double>(most);
}
BENCHMARK(BM_SolveHardestLevel)->Unit(benchmark::kMillisecond);

// A field with 2 hit points on every block and a Hard block on every fifth diagonal square: its state
// space outgrows any memory, so the search runs until its byte budget stops it. That is the solver's
// worst case, and it measures how fast states are reached and how many bytes each one costs.
LevelGrid BigField(int side) {
    std::string text;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const bool diagonal = (r == c || r + c == side - 1) && r % 5 == 0;
            text += r == 0 && c == 0 ? "S2" : diagonal ? "X" : "2";
            text += c + 1 < side ? " " : "\n";
        }
    }
    return *ParseFieldText(text, "big.level");
}

void ReportSearch(benchmark::State& state, const SolveResult& result, size_t budget) {
    state.counters["states"] = static_cast<double>(result.statesExplored);
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(result.statesExplored),
                                                        benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = static_cast<double>(result.bytesUsed) / (1 << 20);
    state.counters["budget_MiB"] = static_cast<double>(budget) / (1 << 20);
    state.counters["bytes_per_state"] = static_cast<double>(result.bytesUsed) /
                                        static_cast<double>(std::max<size_t>(result.statesExplored, 1));
    state.SetLabel(result.status == SolveStatus::GaveUp ? "too big to decide" : "decided");
}

// States per second of a search that fills a 64 MiB budget, at field sides 15 and 30.
void BM_SolverStatesPerSecond(benchmark::State& state) {
    const LevelGrid grid = BigField(static_cast<int>(state.range(0)));
    SolverOptions options;
    options.maxBytes = size_t{64} << 20;
    SolveResult result;
    for (auto _ : state) {
        result = SolveLevel(grid, options);
        benchmark::DoNotOptimize(result.statesExplored);
    }
    ReportSearch(state, result, options.maxBytes);
}
BENCHMARK(BM_SolverStatesPerSecond)->Arg(15)->Arg(30)->Unit(benchmark::kMillisecond);

// The largest field a level file may hold, with the tools' default budget: it must answer (too big to
// decide) within a minute, holding no more than the budget.
void BM_Solve64x64DefaultBudget(benchmark::State& state) {
    const LevelGrid grid = BigField(LevelGrid::MAX_SIDE);
    SolveResult result;
    for (auto _ : state) {
        result = SolveLevel(grid);
        benchmark::DoNotOptimize(result.statesExplored);
    }
    ReportSearch(state, result, SolverOptions{}.maxBytes);
}
BENCHMARK(BM_Solve64x64DefaultBudget)->Iterations(1)->Unit(benchmark::kSecond);

// The generator at the sizes designers ask for: ten levels of any difficulty and mechanics per run.
void BM_GenerateLevels(benchmark::State& state) {
    GeneratorOptions options;
    options.seed = 7;
    options.width = options.height = static_cast<int>(state.range(0));
    options.count = 10;
    size_t made = 0;
    for (auto _ : state) {
        made = GenerateLevels(options).size();
        benchmark::DoNotOptimize(made);
    }
    state.counters["levels_per_s"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GenerateLevels)->Arg(6)->Arg(8)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace

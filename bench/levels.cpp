// The level designer's hot paths: the generator (levels per second at 8x8 and 12x12 in a mid band)
// and the grader's exhaustive search (states per second on the shipped catalogue's largest levels).
// The solver's own figures are in solver.cpp.
#include "levels/LevelGenerator.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace {

// Each iteration asks for a few levels from a fresh seed, as a designer filling a folder would.
void BM_Generate(benchmark::State& state) {
    GeneratorOptions options;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(0));
    options.minDifficulty = static_cast<double>(state.range(1));
    options.maxDifficulty = static_cast<double>(state.range(2));
    options.count = 4;
    size_t levels = 0, attempts = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        options.seed = seed++;
        const auto made = GenerateLevels(options);
        levels += made.size();
        if (!made.empty()) attempts += static_cast<size_t>(made.back().attempt);
        benchmark::DoNotOptimize(made.data());
    }
    state.counters["levels_per_s"] =
        benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
    state.counters["candidates_per_level"] =
        levels ? static_cast<double>(attempts) / static_cast<double>(levels) : 0.0;
}
BENCHMARK(BM_Generate)->Args({8, 60, 90})->Args({12, 80, 110})->Unit(benchmark::kMillisecond)->UseRealTime();

fs::path LevelsDir() {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return fs::path(env) / "levels";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path besideBuild = exe.parent_path().parent_path() / "assets";
    if (!ec && fs::exists(besideBuild)) return besideBuild / "levels";
    return fs::path("assets") / "levels";
}

std::vector<LevelGrid> ShippedLevels() {
    std::vector<LevelGrid> grids;
    std::ifstream in(LevelsDir() / "catalogue.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) return grids;
    for (const char* key : {"LevelsByOrder", "Items"})
        for (const auto& f : json.value(key, nlohmann::json::array()))
            if (f.is_string())
                if (auto grid = LoadLevelFile((LevelsDir() / f.get<std::string>()).string()))
                    grids.push_back(*grid);
    return grids;
}

// The whole catalogue graded once per iteration: what `vantrel-levels check` spends its time on.
void BM_GradeCatalogue(benchmark::State& state) {
    const auto grids = ShippedLevels();
    if (grids.empty()) return state.SkipWithError("no shipped levels found");
    size_t states = 0;
    for (auto _ : state) {
        states = 0;
        for (const auto& grid : grids) states += GradeLevel(grid).states;
    }
    state.counters["levels"] = static_cast<double>(grids.size());
    state.counters["states"] = static_cast<double>(states);
    state.counters["states_per_s"] =
        benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GradeCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

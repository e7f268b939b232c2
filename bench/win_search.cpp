// The live-field "no way to win" search: what it costs a frame and how long it takes to a verdict.
// - BM_WatchSlice15x15: WinnabilityWatch::Tick on a live 15x15 field of the real game, called as the
//   frame routine does, until the search decides and a while after; counters give the longest share
//   of a frame (wall and thread CPU time) and the mean slice while searching, and how many frames the
//   verdict took (the bound: the mean slice under 0.05 ms of a frame).
// - BM_SettleFrameExtra15x15: what the frame after a move adds before its slice: the live field read
//   into a field model and a new search started.
// - BM_Step32/<level>: one step of STATES_PER_CHECK states, the most a slice can run past its budget.
// - BM_TimeToVerdict/<level>: the whole search in one go, on the largest shipped level, a shipped
//   level cut off into an unwinnable one, and the 15x15 field (which the state cap decides).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/WinnabilityWatch.h"
#include "levels/Level.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/Stage.h"
#include "levels/WinSearch.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace fs = std::filesystem;
using Vantrel::WinnabilityWatch;
using Vantrel::Levels::FieldModel;
using Vantrel::Levels::LevelGrid;
using Vantrel::Levels::WinSearch;
using Clock = std::chrono::steady_clock;

namespace {

fs::path AssetsDir() {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path besideBuild = exe.parent_path().parent_path() / "assets";
    if (!ec && fs::exists(besideBuild)) return besideBuild;
    return "assets";
}

// A 15x15 field of 2-point blocks with hard blocks on every fifth diagonal, the character in the middle.
std::string BigLevelText() {
    std::ostringstream grid;
    for (int row = 0; row < 15; ++row) {
        for (int col = 0; col < 15; ++col)
            grid << (row == 7 && col == 7 ? "S " : (row + col) % 5 == 0 ? "X " : "2 ");
        grid << "\n";
    }
    return grid.str();
}

// The shipped level with the most cells.
std::optional<LevelGrid> LargestShipped() {
    const fs::path dir = AssetsDir() / "levels";
    std::ifstream in(dir / "catalogue.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    std::optional<LevelGrid> best;
    for (const char* key : {"LevelsByOrder", "Items"})
        for (const auto& f : json.value(key, nlohmann::json::array())) {
            if (!f.is_string()) continue;
            std::ifstream level(dir / f.get<std::string>());
            std::stringstream body;
            body << level.rdbuf();
            auto grid = Vantrel::Levels::ParseLevelText(body.str(), f.get<std::string>());
            if (grid && (!best || grid->cells.size() > best->cells.size())) best = std::move(grid);
        }
    return best;
}

// The same level with a wall of hard blocks across a row far from the start: the blocks beyond it can
// never be reached, so no sequence of swipes wins, and the search has to see every state on its side.
std::optional<LevelGrid> CutOff(LevelGrid grid) {
    if (grid.startIndex < 0) return std::nullopt;
    const int startRow = grid.cells[static_cast<size_t>(grid.startIndex)].row;
    const int wallRow = startRow < grid.height / 2 ? grid.height - 2 : 1;
    for (auto& cell : grid.cells)
        if (cell.row == wallRow && !cell.isStart) cell.type = Vantrel::Levels::LevelCellType::Hard;
    return grid;
}

std::optional<LevelGrid> Grid(int which) {
    switch (which) {
        case 0:
            return LargestShipped();
        case 1: {
            auto largest = LargestShipped();
            return largest ? CutOff(*largest) : std::nullopt;
        }
        default:
            return Vantrel::Levels::ParseLevelText(BigLevelText(), "big.level");
    }
}

const char* GridName(int which) {
    return which == 0 ? "largest_shipped" : which == 1 ? "largest_shipped_cut_off" : "field_15x15";
}

void BM_Step32(benchmark::State& state) {
    const auto grid = Grid(static_cast<int>(state.range(0)));
    if (!grid) return state.SkipWithError("no level");
    state.SetLabel(GridName(static_cast<int>(state.range(0))));
    auto model = std::make_shared<FieldModel>(*grid);
    WinSearch search;
    search.Start(model, model->InitialState(), WinnabilityWatch::MAX_STATES);
    for (auto _ : state) {
        if (search.Step(WinnabilityWatch::STATES_PER_CHECK) != WinSearch::Status::Running) {
            state.PauseTiming();
            search.Start(model, model->InitialState(), WinnabilityWatch::MAX_STATES);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Step32)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_TimeToVerdict(benchmark::State& state) {
    const auto grid = Grid(static_cast<int>(state.range(0)));
    if (!grid) return state.SkipWithError("no level");
    auto model = std::make_shared<FieldModel>(*grid);
    WinSearch search;
    size_t states = 0;
    for (auto _ : state) {
        search.Start(model, model->InitialState(), WinnabilityWatch::MAX_STATES);
        // The search lets its states go with the verdict: count on the way.
        while (search.Step(WinnabilityWatch::STATES_PER_CHECK) == WinSearch::Status::Running)
            states = search.StatesSeen();
    }
    static const char* STATUS[] = {"idle", "running", "winnable", "unwinnable", "gave up"};
    state.SetLabel(std::string(GridName(static_cast<int>(state.range(0)))) + ": " +
                   STATUS[static_cast<int>(search.GetStatus())]);
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_TimeToVerdict)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct LiveGame {
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    WinnabilityWatch* watch = nullptr;
};

LiveGame StartBig() {
    Platform::Log::SetQuiet(true);
    const fs::path dir = fs::temp_directory_path() / "vantrel-bench-win-search";
    fs::create_directories(dir);
    std::ofstream(dir / "big.level") << BigLevelText();
    Vantrel::Driver::DriverOptions options;
    options.dataDir = (dir / "data").string();
    options.levelFile = (dir / "big.level").string();
    LiveGame live;
    live.driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
    std::string error;
    if (!live.driver->Start(error)) return {};
    for (auto& root : live.driver->GetEngine().GetScene().Roots())
        if (auto* watch = root->GetComponentInChildren<WinnabilityWatch>(true)) live.watch = watch;
    return live;
}

// Each iteration is one whole search on the live field, a slice per Tick as the frames would run it
// (the engine's own frames are not run in between, so nothing else shares the measurement).
void BM_WatchSlice15x15(benchmark::State& state) {
    double longestMs = 0.0, longestCpuMs = 0.0, totalMs = 0.0;
    long slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LiveGame live = StartBig();
        if (!live.watch) return state.SkipWithError("the game did not start");
        // The game's own frames until the character stands on the field and the first slice ran.
        for (int frame = 0; frame < 600 && live.watch->Status() != WinSearch::Status::Running; ++frame)
            live.driver->GetEngine().Frame(1.0f / 60.0f);
        if (live.watch->Status() != WinSearch::Status::Running)
            return state.SkipWithError("the search never started");
        state.ResumeTiming();
        // From the second slice on, run it to its verdict.
        // And the frames after it, where the decided search is let go.
        for (int after = 0; after < 200;) {
            const bool searching = live.watch->Status() == WinSearch::Status::Running;
            const auto start = Clock::now();
            const double cpuStart = ThreadCpuMs();
            live.watch->Tick();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longestMs = std::max(longestMs, ms);
            longestCpuMs = std::max(longestCpuMs, ThreadCpuMs() - cpuStart);
            if (searching) {
                totalMs += ms;
                ++slices;
            } else {
                ++after;
            }
        }
        state.PauseTiming();
        live = {};
        state.ResumeTiming();
    }
    state.counters["slice_max_ms"] = longestMs;
    // The same on the thread's own clock: a loaded machine's preemption is not the search's cost.
    state.counters["slice_max_cpu_ms"] = longestCpuMs;
    state.counters["slice_mean_ms"] = slices ? totalMs / static_cast<double>(slices) : 0.0;
    state.counters["frames_to_verdict"] =
        static_cast<double>(slices) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_WatchSlice15x15)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SettleFrameExtra15x15(benchmark::State& state) {
    LiveGame live = StartBig();
    if (!live.watch) return state.SkipWithError("the game did not start");
    Vantrel::Game& game = *live.driver->GetGame();
    auto* field =
        game.CurrentLevel() && game.CurrentLevel()->Stage() ? game.CurrentLevel()->Stage()->Field() : nullptr;
    Vantrel::Objects::FieldMover* mover = nullptr;
    for (auto& root : live.driver->GetEngine().GetScene().Roots())
        if (auto* m = root->GetComponentInChildren<Vantrel::Objects::FieldMover>(true)) mover = m;
    if (!field || !mover || !mover->CurrentBlock()) return state.SkipWithError("no live field");
    WinSearch search;
    for (auto _ : state) {
        auto model = WinnabilityWatch::ModelOf(*field, mover->CurrentBlock());
        search.Start(model, model->InitialState(), WinnabilityWatch::MAX_STATES);
        benchmark::DoNotOptimize(search.GetStatus());
    }
}
BENCHMARK(BM_SettleFrameExtra15x15)->Unit(benchmark::kMicrosecond);

}  // namespace

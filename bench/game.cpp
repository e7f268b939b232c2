// Game-flow benchmarks on the real game scene, headless, on square fields of 15, 30 and 64 blocks a side
// (2-point blocks, Hard blocks on every fifth diagonal, the character in the middle):
// - BM_PlayFrame<side>: one frame of the level waiting for a swipe (every component's logic; no GL).
// - BM_PlaySwipes<side>: frames of play, swipe after swipe (slides, breaks, pips, pieces); counters give
//   the longest frame and the mean one, in milliseconds.
// - BM_LoadLevel<side> / BM_TeardownLevel<side>: loading a level (clone of the level and stage templates,
//   injection, initialisation) and tearing it down as Game.Reset does.
// - BM_HeapOnLevel<side>: the game's heap with the level loaded and played for a second.
// - BM_HeadlessStartToFirstLevel: from nothing to the catalogue's first level.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <glm/vec2.hpp>
#include <sstream>
#include <string>

#include "app/HeadlessDriver.h"
#include "core/BaseGameBehaviour.h"
#include "field/BaseBlock.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/Session.h"
#include "game/WinnabilityWatch.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelSolver.h"
#include "levels/Stage.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/di/Container.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace {

constexpr int SIDES[] = {15, 30, 64};

std::filesystem::path BenchDir() { return std::filesystem::temp_directory_path() / "vantrel-bench-game"; }

std::string WriteBigLevel(int side) {
    auto dir = BenchDir();
    std::filesystem::create_directories(dir);
    std::ostringstream grid;
    for (int row = 0; row < side; ++row) {
        for (int col = 0; col < side; ++col)
            grid << (row == side / 2 && col == side / 2 ? "S " : (row + col) % 5 == 0 ? "X " : "2 ");
        grid << "\n";
    }
    auto path = dir / ("big" + std::to_string(side) + ".level");
    std::ofstream(path) << grid.str();
    return path.string();
}

std::unique_ptr<Vantrel::Driver::HeadlessDriver> StartBig(int side) {
    Vantrel::Driver::DriverOptions options;
    options.dataDir = (BenchDir() / "data").string();
    options.levelFile = WriteBigLevel(side);
    auto driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
    std::string error;
    if (!driver->Start(error)) return nullptr;
    driver->Tap();
    driver->StepSeconds(1.0f);
    return driver;
}

// From nothing to the catalogue's first level waiting for its tap, as `vantrel --headless` starts (the
// stores, the analytics client, the game scene, the first level), with the asset and template caches
// emptied before each start. What a fresh process adds (loading the libraries, the first touch of the
// code) is measured from outside, on the whole process.
void BM_HeadlessStartToFirstLevel(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    const auto dataDir = BenchDir() / "start";
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    for (auto _ : state) {
        state.PauseTiming();
        driver.reset();  // tearing down is not part of starting
        Platform::AssetDatabase::ClearCache();
        Platform::TemplateLoader::ClearCache();
        Vantrel::Driver::DriverOptions options;
        options.dataDir = dataDir.string();
        state.ResumeTiming();
        driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
        std::string error;
        if (!driver->Start(error)) return state.SkipWithError(("the game did not start: " + error).c_str());
    }
}
BENCHMARK(BM_HeadlessStartToFirstLevel)->Unit(benchmark::kMillisecond);

void PlayFrame(benchmark::State& state, int side) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig(side);
    if (!driver) return state.SkipWithError("the game did not start");
    auto& engine = driver->GetEngine();
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
}

// How many ways on the character has from `state`, looking `depth` swipes ahead.
int WaysOn(const Vantrel::Levels::FieldModel& model, const Vantrel::Levels::FieldState& state, int depth) {
    if (depth == 0) return 1;
    int ways = 0;
    for (auto move : Vantrel::Levels::ALL_SOLVER_MOVES) {
        Vantrel::Levels::FieldState next = state;
        if (model.ApplyMove(next, move).outcome == Vantrel::Levels::MoveOutcome::Moved)
            ways += WaysOn(model, next, depth - 1);
    }
    return ways;
}

// A swipe that slides the character (never one that drops it) and leaves it the most ways on, so a
// long run of swipes does not corner it; ties go round in a turning order.
bool NextSwipe(const Vantrel::Levels::Objects::Field& field, const Vantrel::Objects::FieldMover& mover,
               int& turn, glm::vec2& delta) {
    auto model = Vantrel::WinnabilityWatch::ModelOf(field, mover.CurrentBlock());
    if (!model) return false;
    const Vantrel::Levels::FieldState start = model->InitialState();
    int best = -1, bestWays = 0;
    for (int i = 0; i < 4; ++i) {
        const int m = (turn + i) % 4;
        Vantrel::Levels::FieldState next = start;
        if (model->ApplyMove(next, Vantrel::Levels::ALL_SOLVER_MOVES[m]).outcome !=
            Vantrel::Levels::MoveOutcome::Moved)
            continue;
        const int ways = 1 + WaysOn(*model, next, 3);
        if (ways > bestWays) {
            best = m;
            bestWays = ways;
        }
    }
    if (best < 0) return false;
    const auto move = Vantrel::Levels::ALL_SOLVER_MOVES[best];
    constexpr float D = 240.0f;
    // Screen pixels grow upwards: a swipe up is the field's Top.
    delta = move == Vantrel::Levels::SolverMove::Left    ? glm::vec2(-D, 0.0f)
            : move == Vantrel::Levels::SolverMove::Right ? glm::vec2(D, 0.0f)
            : move == Vantrel::Levels::SolverMove::Top   ? glm::vec2(0.0f, D)
                                                         : glm::vec2(0.0f, -D);
    turn = best + 1;
    return true;
}

// One swipe per iteration, every frame until the character waits again timed on its own.
void PlaySwipes(benchmark::State& state, int side) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig(side);
    if (!driver) return state.SkipWithError("the game did not start");
    auto& engine = driver->GetEngine();
    auto& session = driver->Session();
    auto& input = driver->Input();
    const glm::vec2 centre(Vantrel::Session::SCREEN_WIDTH * 0.5f, Vantrel::Session::SCREEN_HEIGHT * 0.5f);
    using Clock = std::chrono::steady_clock;
    double longest = 0.0, total = 0.0;
    long frames = 0;
    int turn = 0;
    for (auto _ : state) {
        Vantrel::Game* game = driver->GetGame();
        auto* level = game ? game->CurrentLevel() : nullptr;
        auto* field = level && level->Stage() ? level->Stage()->Field() : nullptr;
        auto* mover = session.Mover();
        glm::vec2 delta;
        if (!field || !mover) return state.SkipWithError("no field");
        if (game->IsShowingResult()) return state.SkipWithError("the level ended before the swipes did");
        if (!NextSwipe(*field, *mover, turn, delta))
            return state.SkipWithError("no swipe moves the character");
        input.FingerDown(0, centre);
        input.NextFrame();
        input.FingerMove(0, centre + delta);
        input.NextFrame();
        input.FingerUp(0);
        // The swipe counts once the character has left and come to rest again.
        bool moved = false;
        for (int f = 0; f < 600; ++f) {
            const auto start = Clock::now();
            engine.Frame(1.0f / 60.0f);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
            const bool settled = session.Settled();
            moved = moved || !settled;
            if (input.Idle() && settled && (moved || f > 30)) break;
        }
    }
    state.counters["frame_max_ms"] = longest;
    state.counters["frame_mean_ms"] = frames ? total / static_cast<double>(frames) : 0.0;
}

struct LevelMaker {
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    Vantrel::Game* game = nullptr;
    std::shared_ptr<Vantrel::Levels::Storage::LevelConfig> config;
    std::shared_ptr<Vantrel::Levels::Level::Factory> factory;

    bool Start(int side) {
        Platform::Log::SetQuiet(true);
        driver = StartBig(side);
        if (!driver || !driver->GetGame()) return false;
        game = driver->GetGame();
        config = game->CurrentLevel()->Config();
        auto* container = Platform::Container::Current();
        factory = container ? container->Resolve<Vantrel::Levels::Level::Factory>() : nullptr;
        return factory != nullptr;
    }
    auto Make() {
        auto level = factory->Create(config, &game->GetTransform(), false);
        level->Init();
        return level;
    }
    template <class L>
    void Destroy(L& level) {
        Vantrel::Tools::Utils::BeforeDestroyBaseBehaviourWithChildren(level.Get());
        driver->GetEngine().GetScene().DestroyImmediate(level->GetObject());
    }
};

void LoadLevel(benchmark::State& state, int side) {
    LevelMaker maker;
    if (!maker.Start(side)) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        auto level = maker.Make();
        benchmark::DoNotOptimize(level->Stage());
        state.PauseTiming();
        maker.Destroy(level);
        state.ResumeTiming();
    }
}

void TeardownLevel(benchmark::State& state, int side) {
    LevelMaker maker;
    if (!maker.Start(side)) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        state.PauseTiming();
        auto level = maker.Make();
        state.ResumeTiming();
        maker.Destroy(level);
    }
}

// The game's own heap with the level loaded and played for a second (no window, so no driver): what
// malloc has handed out, from its heap and its own large mappings. Run each on its own
// (--benchmark_filter) for a figure free of what the others left in the caches.
void HeapOnLevel(benchmark::State& state, int side) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig(side);
    if (!driver) return state.SkipWithError("the game did not start");
    for (auto _ : state) driver->GetEngine().Frame(1.0f / 60.0f);
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_MiB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

[[maybe_unused]] const bool REGISTERED = [] {
    for (int side : SIDES) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        benchmark::RegisterBenchmark(("BM_PlayFrame" + size).c_str(), PlayFrame, side)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_PlaySwipes" + size).c_str(), PlaySwipes, side)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(side == 64 ? 12 : 8);
        benchmark::RegisterBenchmark(("BM_LoadLevel" + size).c_str(), LoadLevel, side)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_TeardownLevel" + size).c_str(), TeardownLevel, side)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_HeapOnLevel" + size).c_str(), HeapOnLevel, side)->Iterations(1);
    }
    return true;
}();

}  // namespace

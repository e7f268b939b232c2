// Game-flow benchmarks on the real game scene, headless: one frame of play on a 15x15 field, loading a
// level (clone of the level and stage templates, injection, initialisation) and tearing it down.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "core/BaseGameBehaviour.h"
#include "game/Game.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/di/Container.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace {

std::string WriteBigLevel() {
    auto dir = std::filesystem::temp_directory_path() / "vantrel-bench-game";
    std::filesystem::create_directories(dir);
    std::ostringstream grid;
    for (int row = 0; row < 15; ++row) {
        for (int col = 0; col < 15; ++col)
            grid << (row == 7 && col == 7 ? "S " : (row + col) % 5 == 0 ? "X " : "2 ");
        grid << "\n";
    }
    auto path = dir / "big.level";
    std::ofstream(path) << grid.str();
    return path.string();
}

std::unique_ptr<Vantrel::Driver::HeadlessDriver> StartBig() {
    Vantrel::Driver::DriverOptions options;
    options.dataDir = (std::filesystem::temp_directory_path() / "vantrel-bench-game" / "data").string();
    options.levelFile = WriteBigLevel();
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
    const auto dataDir = std::filesystem::temp_directory_path() / "vantrel-bench-game" / "start";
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

void BM_PlayFrame15x15(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig();
    if (!driver) return state.SkipWithError("the game did not start");
    auto& engine = driver->GetEngine();
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_PlayFrame15x15);

void BM_LoadLevel15x15(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig();
    if (!driver) return state.SkipWithError("the game did not start");
    Vantrel::Game& game = *driver->GetGame();
    auto config = game.CurrentLevel()->Config();
    auto* container = Platform::Container::Current();
    auto factory = container ? container->Resolve<Vantrel::Levels::Level::Factory>() : nullptr;
    if (!factory) return state.SkipWithError("no level factory bound");
    auto& scene = driver->GetEngine().GetScene();
    for (auto _ : state) {
        auto level = factory->Create(config, &game.GetTransform(), false);
        level->Init();
        benchmark::DoNotOptimize(level->Stage());
        state.PauseTiming();
        Vantrel::Tools::Utils::BeforeDestroyBaseBehaviourWithChildren(level.Get());
        scene.DestroyImmediate(level->GetObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevel15x15);

// Tearing a level down as Game.Reset does: every behaviour's tear-down (unsubscribing), then destruction.
void BM_TeardownLevel15x15(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig();
    if (!driver) return state.SkipWithError("the game did not start");
    Vantrel::Game& game = *driver->GetGame();
    auto config = game.CurrentLevel()->Config();
    auto* container = Platform::Container::Current();
    auto factory = container ? container->Resolve<Vantrel::Levels::Level::Factory>() : nullptr;
    if (!factory) return state.SkipWithError("no level factory bound");
    auto& scene = driver->GetEngine().GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto level = factory->Create(config, &game.GetTransform(), false);
        level->Init();
        state.ResumeTiming();
        Vantrel::Tools::Utils::BeforeDestroyBaseBehaviourWithChildren(level.Get());
        scene.DestroyImmediate(level->GetObject());
    }
}
BENCHMARK(BM_TeardownLevel15x15);

// The game's own heap with a 15x15 level loaded and played for a second (no window, so no driver):
// what malloc has handed out, from its heap and its own large mappings.
void BM_HeapOnLevel15x15(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    auto driver = StartBig();
    if (!driver) return state.SkipWithError("the game did not start");
    for (auto _ : state) driver->GetEngine().Frame(1.0f / 60.0f);
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_MiB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HeapOnLevel15x15)->Iterations(1);

}  // namespace

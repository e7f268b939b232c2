// The level map with a long history (every ordered level and 30 pool rounds reached): opening it, and
// one frame of the headless game while the map scrolls by a third of a row each frame, against the
// same frame with the map closed. Only the tiles in view exist, so these should not grow with the
// number of levels reached.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "game/Game.h"
#include "game/LevelMap.h"
#include "levels/LevelsStorage.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace {

std::unique_ptr<Vantrel::Driver::HeadlessDriver> Start(int recordLevel) {
    Vantrel::Driver::DriverOptions options;
    const auto dir = std::filesystem::temp_directory_path() / "vantrel-bench-map";
    std::filesystem::remove_all(dir);
    options.dataDir = (dir / "data").string();
    options.configure = [recordLevel](Vantrel::Configs::GameConfig& c) {
        c.IsStartFromLevel = true;
        c.StartFromLevelNum = recordLevel;
    };
    auto driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
    std::string error;
    if (!driver->Start(error)) return nullptr;
    return driver;
}

// Levels reached: the benchmark's argument, or every ordered level and 30 pool rounds for -1.
int Reached(int64_t arg) {
    if (arg >= 0) return static_cast<int>(arg);
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    return (storage ? static_cast<int>(storage->LevelsByOrder().size()) : 110) + 30;
}

void BM_OpenTheMap(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    auto driver = Start(Reached(state.range(0)));
    if (!driver) return state.SkipWithError("no game");
    auto* map = driver->GetGame()->GetObject().GetComponent<Vantrel::LevelMap>();
    for (auto _ : state) {
        map->Open();
        state.PauseTiming();
        map->Close();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(map->Shown().size());
}
BENCHMARK(BM_OpenTheMap)->Arg(20)->Arg(-1)->Unit(benchmark::kMicrosecond);

void BM_FrameWhileScrolling(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    auto driver = Start(Reached(state.range(1)));
    if (!driver) return state.SkipWithError("no game");
    auto* map = driver->GetGame()->GetObject().GetComponent<Vantrel::LevelMap>();
    const bool open = state.range(0) != 0;
    if (open) map->Open();
    float offset = 0.0f;
    for (auto _ : state) {
        if (open) {
            offset += Vantrel::LevelMap::ROW / 3.0f;
            if (offset > map->MaxScroll()) offset = 0.0f;
            map->ScrollTo(offset);
        }
        driver->StepSeconds(1.0f / 60.0f);
    }
    state.SetLabel(open ? "map open, scrolling" : "map closed");
    state.counters["tiles"] = static_cast<double>(map->Shown().size());
}
BENCHMARK(BM_FrameWhileScrolling)->Args({0, -1})->Args({1, 20})->Args({1, -1})->Unit(benchmark::kMicrosecond);

}  // namespace

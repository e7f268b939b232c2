// The game on screen under the software renderer: one frame of play (game frame + scene + UI) on a
// 15x15 level at 540x960 with draw calls as counters, and the time from nothing to the first drawn
// frame (window, renderer, font, game scene, first level). Both skip when no GL ES context exists.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/HeadlessDriver.h"
#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Gl.h"

namespace {

// A full 15x15 field of 2-hp blocks with the start in the middle, written once per process.
std::string Level15x15() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("vantrel-bench-15x15-" + std::to_string(::getpid()) + ".level");
        std::ofstream out(file);
        out << "name: Bench 15x15\n";
        for (int row = 0; row < 15; ++row) {
            for (int col = 0; col < 15; ++col) out << (col ? " " : "") << (row == 7 && col == 7 ? "S2" : "2");
            out << "\n";
        }
        return file.string();
    }();
    return path;
}

struct Session {
    std::filesystem::path dataDir;
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    std::unique_ptr<Platform::WindowApp> app;

    // Opens a hidden 540x960 window and starts the game on the 15x15 level; empty error on success.
    std::string Start(int samples = 4) {
        dataDir =
            std::filesystem::temp_directory_path() / ("vantrel-bench-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        Vantrel::Driver::DriverOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.levelFile = Level15x15();
        driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
        app = std::make_unique<Platform::WindowApp>();
        Platform::WindowApp::Options window;
        window.Hidden = true;
        window.HighDpi = false;
        window.Audio = false;
        window.Haptics = false;
        window.WindowInput = false;
        window.Samples = samples;
        if (!app->Open(window)) return "no GL ES context: " + app->ErrorMessage();
        std::string error;
        if (!driver->Start(error)) return error;
        app->AttachEngine(*Platform::Engine::Current());
        return {};
    }
    ~Session() {
        app.reset();
        driver.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

void PlayFrame15x15(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    Session session;
    if (const std::string error = session.Start(static_cast<int>(state.range(0))); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Let the character land and the driver compile its shader variants before measuring.
    for (int i = 0; i < 90; ++i) session.app->Step(1.0f / 60.0f);
    glFinish();
    for (auto _ : state) {
        session.app->Step(1.0f / 60.0f);
        glFinish();
    }
    const Platform::RenderStats& stats = session.app->Stats();
    state.counters["draw_calls"] = stats.DrawCalls;
    state.counters["shadow_draw_calls"] = stats.ShadowDrawCalls;
    state.counters["instances"] = stats.Instances;
    state.counters["ui_items"] = stats.UiItems;
    state.counters["triangles"] = stats.Triangles;
    state.counters["scene_items"] = session.app->GetSceneDrawer().LastItemCount();
    state.counters["msaa"] = session.app->GetRenderer().Samples();
}
BENCHMARK(PlayFrame15x15)->ArgName("msaa")->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartToFirstFrame(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    for (auto _ : state) {
        Session session;
        if (const std::string error = session.Start(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        session.app->Step(1.0f / 60.0f);
        glFinish();
        state.PauseTiming();  // tearing down is not part of starting
        session.~Session();
        new (&session) Session();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

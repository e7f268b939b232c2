// The game on screen under the software renderer: one frame of play (game frame + scene + UI) on a
// 15x15 level at 540x960 with draw calls as counters, and the time from nothing to the first drawn
// frame (window, renderer, font, game scene, first level) against a bare window's first frame. Both
// skip when no GL ES context exists.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/HeadlessDriver.h"
#include "game/Session.h"
#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/scene/RenderWorld.h"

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

    // Opens a hidden 540x960 window and starts the game on the 15x15 level (the catalogue's first level
    // with firstLevel); empty error on success.
    std::string Start(int samples = 4, const std::string& quality = "high", bool firstLevel = false) {
        dataDir =
            std::filesystem::temp_directory_path() / ("vantrel-bench-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        Vantrel::Driver::DriverOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        if (!firstLevel) options.levelFile = Level15x15();
        driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
        app = std::make_unique<Platform::WindowApp>();
        Platform::WindowApp::Options window;
        window.Hidden = true;
        window.HighDpi = false;
        window.Audio = false;
        window.Haptics = false;
        window.WindowInput = false;
        window.Samples = samples;
        window.Quality = quality;
        Vantrel::AssetPreparation assets;  // as the game does: its files are read while the window opens
        const bool opened = app->Open(window);
        assets.Wait();
        if (!opened) return "no GL ES context: " + app->ErrorMessage();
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

// Where the scene's triangles are: one line per mesh (instances x triangles each), largest share first.
// These are all the scene submits; the renderer leaves out what the camera cannot see, so the frame's
// own count (the triangles counter) is lower.
void PrintTriangleShare(Platform::WindowApp& app) {
    const Platform::SceneFrame frame = Platform::RenderWorld::Gather(app.GetEngine()->GetScene());
    std::map<std::string, std::pair<int, int>> byMesh;  // key -> instances, triangles each
    long long total = 0;
    for (const Platform::SceneDrawItem& item : frame.Items) {
        auto& entry = byMesh[item.MeshKey];
        ++entry.first;
        entry.second = static_cast<int>(item.Mesh->Indices.size() / 3);
        total += entry.second;
    }
    std::vector<std::pair<long long, std::string>> lines;
    for (const auto& [key, entry] : byMesh) {
        const long long tris = static_cast<long long>(entry.first) * entry.second;
        lines.emplace_back(tris,
                           key + ": " + std::to_string(entry.first) + " x " + std::to_string(entry.second));
    }
    std::sort(lines.rbegin(), lines.rend());
    std::fprintf(stderr, "triangles submitted for the 15x15 frame by mesh, before culling (%lld in all):\n",
                 total);
    for (const auto& [tris, text] : lines)
        std::fprintf(stderr, "  %6lld %5.1f%%  %s\n", tris, total ? 100.0 * tris / total : 0.0, text.c_str());
}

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
    state.counters["ui_draw_calls"] = stats.UiDrawCalls;
    state.counters["particle_draw_calls"] = stats.ParticleDrawCalls;
    state.counters["instances"] = stats.Instances;
    state.counters["ui_items"] = stats.UiItems;
    state.counters["triangles"] = stats.Triangles;
    state.counters["scene_items"] = session.app->GetSceneDrawer().LastItemCount();
    state.counters["msaa"] = session.app->GetRenderer().Samples();
    if (state.range(0) == 4) PrintTriangleShare(*session.app);
}
BENCHMARK(PlayFrame15x15)->ArgName("msaa")->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the quality governor choosing (it starts at the full look of PlayFrame15x15/msaa:4
// and settles within a few seconds of play); quality_level is where it settled (0 is the best).
void PlayFrame15x15Adaptive(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    Session session;
    if (const std::string error = session.Start(4, "auto"); !error.empty())
        return state.SkipWithError(error.c_str());
    for (int i = 0; i < 240; ++i) {
        session.app->Step(1.0f / 60.0f);
        glFinish();
    }
    for (auto _ : state) {
        session.app->Step(1.0f / 60.0f);
        glFinish();
    }
    state.counters["quality_level"] = session.app->Quality().Level();
    state.counters["msaa"] = session.app->GetRenderer().Samples();
    state.counters["shadow_draw_calls"] = session.app->Stats().ShadowDrawCalls;
}
BENCHMARK(PlayFrame15x15Adaptive)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory of this process from /proc/self/smaps, in MiB: all of it, and what the GL driver's own
// files (Mesa's DRI driver, LLVM) map; anonymous memory the driver allocates cannot be told apart.
struct Resident {
    double total = 0.0, driver = 0.0;
};
Resident ReadResident() {
    Resident r;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, mapping;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') != std::string::npos && line.find(':') > line.find(' ')) {
            const auto slash = line.find('/');
            mapping = slash == std::string::npos ? std::string() : line.substr(slash);
        } else if (line.rfind("Rss:", 0) == 0) {
            std::istringstream in(line.substr(4));
            double kb = 0.0;
            in >> kb;
            r.total += kb / 1024.0;
            if (mapping.find("LLVM") != std::string::npos || mapping.find("dri") != std::string::npos ||
                mapping.find("gallium") != std::string::npos || mapping.find("glapi") != std::string::npos)
                r.driver += kb / 1024.0;
        }
    }
    return r;
}

// Plays a started session for its first seconds and reports what it holds: the heap in use (from the
// heap and from malloc's own large mappings together), the resident set, and the resident set without
// the driver's mapped files.
void PlayAndCountMemory(benchmark::State& state, Session& session) {
    for (int i = 0; i < 90; ++i) session.app->Step(1.0f / 60.0f);
    glFinish();
    for (auto _ : state) session.app->Step(1.0f / 60.0f);
    const Resident resident = ReadResident();
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_MiB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    state.counters["rss_MiB"] = resident.total;
    state.counters["rss_without_driver_MiB"] = resident.total - resident.driver;
}

// Memory with the window open on a 15x15 level after its first seconds of play: the malloc heap in
// use, the resident set, and the resident set without the driver's mapped files.
void MemoryOnLevel15x15(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    Session session;
    if (const std::string error = session.Start(); !error.empty()) return state.SkipWithError(error.c_str());
    PlayAndCountMemory(state, session);
}
BENCHMARK(MemoryOnLevel15x15)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on the catalogue's first level, the one a new player opens the game on.
void MemoryOnLevel1(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    Session session;
    if (const std::string error = session.Start(4, "high", true); !error.empty())
        return state.SkipWithError(error.c_str());
    PlayAndCountMemory(state, session);
}
BENCHMARK(MemoryOnLevel1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The yardstick for starting: a bare program that opens the same hidden window with a GL ES 3 context,
// clears it once and shows it. What the driver and the machine cost before any game work.
double BareWindowFirstFrameMs() {
    const auto start = std::chrono::steady_clock::now();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1.0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    double ms = -1.0;
    if (context) {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ms;
}

// From nothing to the first drawn frame of the game (window, renderer, font, game scene, first level),
// each start paired with a bare window's first frame in the same iteration: bare_ms is the yardstick and
// ratio the game's start over it.
void StartToFirstFrame(benchmark::State& state) {
    Platform::Log::SetQuiet(true);
    double gameTotal = 0.0, bareTotal = 0.0;
    for (auto _ : state) {
        const double bare = BareWindowFirstFrameMs();
        if (bare < 0.0) return state.SkipWithError("no GL ES context for the bare window");
        const auto start = std::chrono::steady_clock::now();
        {
            Session session;
            if (const std::string error = session.Start(); !error.empty())
                return state.SkipWithError(error.c_str());
            session.app->Step(1.0f / 60.0f);
            glFinish();
            const double game =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(game / 1000.0);
            gameTotal += game;
            bareTotal += bare;
        }  // tearing down is not part of starting
    }
    state.counters["bare_ms"] = bareTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = bareTotal > 0.0 ? gameTotal / bareTotal : 0.0;
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

// Frame time of the reference scene (15x15 field, character, particles, UI) at 540x960 in a hidden
// GL ES context, with the frame's draw calls as a counter. Skips when no context can be made.
#include <benchmark/benchmark.h>

#include "app/render_demo/ShowcaseScene.h"
#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace {

void RenderShowcaseFrame(benchmark::State& state) {
    Platform::Window window;
    Platform::WindowOptions options;
    options.Hidden = true;
    options.HighDpi = false;
    options.VSync = false;
    if (!window.Open(options)) {
        state.SkipWithError(("no GL ES context: " + window.ErrorMessage()).c_str());
        return;
    }
    Platform::Renderer renderer;
    Vantrel::Demo::ShowcaseScene scene;
    if (!renderer.Init({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}) ||
        !scene.Create(renderer)) {
        state.SkipWithError("renderer failed to start");
        return;
    }
    const glm::ivec2 size(540, 960);
    // The first frames compile shader variants in the driver; keep them out of the measurement.
    for (int i = 0; i < 3; ++i) scene.Render(renderer, size, 0.0f, size);
    glFinish();
    float t = 0.0f;
    for (auto _ : state) {
        scene.Render(renderer, size, t, size);
        // Wait for the GPU so the time is the frame's, not just the submission's.
        glFinish();
        t += 1.0f / 60.0f;
    }
    state.counters["draw_calls"] = renderer.Stats().DrawCalls;
    state.counters["instances"] = renderer.Stats().Instances;
    state.counters["msaa"] = renderer.Samples();
    state.counters["shadow_map"] = static_cast<double>(state.range(1));
    renderer.Shutdown();
}
BENCHMARK(RenderShowcaseFrame)
    ->Args({4, 2048})
    ->Args({1, 2048})
    ->Args({4, 1024})
    ->Args({1, 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// Renderer showcase: opens a window (or a hidden one with --screenshot) and draws the reference scene.
//   render_demo [--screenshot FILE] [--size WxH] [--samples N]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/render_demo/ShowcaseScene.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

// Bad arguments are logged and do not stop the run. Exit code 1 means that the window, the
// renderer, the scene or the written picture failed.
int main(int argc, char** argv) {
    std::string screenshot;
    glm::ivec2 size{540, 960};
    int samples = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag given last has no value, so it falls through to the unknown-argument message
        // instead of reading past the list.
        const bool hasValue = i + 1 < argc;
        if (arg == "--screenshot" && hasValue) {
            screenshot = argv[++i];
        } else if (arg == "--size" && hasValue) {
            int w = 0, h = 0;
            // Both numbers are parsed into temporaries, so a refused value such as "800x" (one
            // number read) leaves the size untouched.
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192)
                size = {w, h};
            else
                Platform::Log::Error(std::string("render_demo: bad --size '") + argv[i] +
                                     "', keeping 540x960");
        } else if (arg == "--samples" && hasValue) {
            samples = std::atoi(argv[++i]);
        } else {
            Platform::Log::Error("render_demo: unknown argument '" + arg + "' (ignored)");
        }
    }

    Platform::Window window;
    Platform::WindowOptions options;
    options.Title = "Vantrel render demo";
    options.Size = size;
    // A screenshot run hides its window and turns high DPI off, since its frame is drawn at the
    // requested size and not at the window's drawable size.
    options.Hidden = !screenshot.empty();
    options.HighDpi = screenshot.empty();
    if (!window.Open(options)) {
        if (window.Error() == Platform::WindowError::NoDisplay)
            Platform::Log::Error("render_demo: no display available; run the game with --headless instead");
        else
            Platform::Log::Error("render_demo: " + window.ErrorMessage());
        return 1;
    }
    Platform::Log::Info("render_demo: " + window.GlVersion() + " on " + window.Driver());

    Platform::Renderer renderer;
    Vantrel::Demo::ShowcaseScene scene;
    // The order counts: the scene creates its meshes and materials through the renderer, so Create
    // runs only once Init has succeeded.
    if (!renderer.Init({samples, 2048}) || !scene.Create(renderer)) return 1;

    if (!screenshot.empty()) {
        // Time is fixed at zero so that sparks, bobbing and ring stand at the same point in every
        // screenshot.
        scene.Render(renderer, size, 0.0f);
        // The pixels and the statistics are both read before Shutdown, while the renderer still
        // holds them.
        const bool ok = Platform::WritePng(screenshot, renderer.ReadPixels());
        const Platform::RenderStats& s = renderer.Stats();
        Platform::Log::Info("render_demo: " + std::to_string(s.DrawCalls) + " draw calls, " +
                            std::to_string(s.Instances) + " instances, " +
                            std::to_string(renderer.Samples()) + "x MSAA");
        renderer.Shutdown();
        return ok ? 0 : 1;
    }

    bool running = true;
    const Uint64 start = SDL_GetTicks64();
    while (running) {
        const Uint64 frameStart = SDL_GetTicks64();
        for (const Platform::WindowEvent& e : window.PollEvents()) {
            // Leaving is only noted here; the current pass still draws its frame before the loop
            // ends.
            if (e.Type == Platform::WindowEventType::Quit) running = false;
            if (e.Type == Platform::WindowEventType::KeyDown && e.Key == "Escape") running = false;
        }
        // Asked for on each pass, so a resized window is drawn at its new size from the next
        // frame.
        const glm::ivec2 drawable = window.DrawableSize();
        scene.Render(renderer, drawable, static_cast<float>(SDL_GetTicks64() - start) / 1000.0f, drawable);
        window.SwapBuffers();
        // Without vsync (offscreen, some drivers) keep the loop near 60 frames per second.
        const Uint64 spent = SDL_GetTicks64() - frameStart;
        // The subtraction is unsigned and would wrap past 16, so the test guards it. A frame that
        // took 5 ms waits 11 more.
        if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
    }
    // Done explicitly while the window is still open, as it is destroyed only when main returns.
    renderer.Shutdown();
    return 0;
}

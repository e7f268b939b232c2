#include "platform/app/BrowserPage.h"

#include "platform/app/WindowApp.h"
#include "platform/window/WindowEvent.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <memory>

namespace {

// JavaScript inside: kept as written.
// clang-format off
EM_JS(void, vantrel_page_error, (const char* message), {
    const text = UTF8ToString(message);
    if (Module["onGameError"]) Module["onGameError"](text);
    else console.error(text);
});
// clang-format on

// JavaScript inside: kept as written.
// clang-format off
EM_JS(void, vantrel_page_notice, (const char* message), {
    const text = UTF8ToString(message);
    if (Module["onGameNotice"]) Module["onGameNotice"](text);
    else console.warn(text);
});
// clang-format on

// JavaScript inside: kept as written.
// clang-format off
EM_JS(void, vantrel_page_ready, (), {
    if (Module["onGameReady"]) Module["onGameReady"]();
});
// clang-format on

// JavaScript inside: kept as written.
// clang-format off
EM_JS(int, vantrel_page_prefers_reduced_motion, (), {
    return (typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches) ? 1 : 0;
});
// clang-format on

struct Loop {
    Platform::WindowApp* app = nullptr;
    std::function<void()> afterFrame;
};

void Frame(void* data) {
    auto* loop = static_cast<Loop*>(data);
    loop->app->Frame();
    if (loop->afterFrame) loop->afterFrame();
    if (!loop->app->Running()) emscripten_cancel_main_loop();
}

// A hidden tab gets no animation frames; the app is told at once so its sound stops too.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
    Platform::WindowEvent e;
    e.Type = event->hidden ? Platform::WindowEventType::Minimised : Platform::WindowEventType::Restored;
    static_cast<Platform::WindowApp*>(data)->HandleEvent(e);
    return EM_FALSE;
}

}  // namespace

namespace Platform::Web {

void BrowserPage::RunMainLoop(WindowApp& app, std::function<void()> afterFrame) {
    static Loop loop;
    loop.app = &app;
    loop.afterFrame = std::move(afterFrame);
    emscripten_set_visibilitychange_callback(&app, EM_FALSE, OnVisibility);
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden)
        OnVisibility(0, &now, &app);
    // Zero frames per second: the browser's own pace (requestAnimationFrame). Simulating an infinite
    // loop keeps the caller's frame, so objects on its stack live on.
    emscripten_set_main_loop_arg(Frame, &loop, 0, EM_TRUE);
}

void BrowserPage::ShowError(const std::string& message) { vantrel_page_error(message.c_str()); }

void BrowserPage::ShowNotice(const std::string& message) { vantrel_page_notice(message.c_str()); }

void BrowserPage::ReportReady() { vantrel_page_ready(); }

void BrowserPage::CanvasCssSize(int& width, int& height) {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
}

bool BrowserPage::PrefersReducedMotion() { return vantrel_page_prefers_reduced_motion() != 0; }

}  // namespace Platform::Web

#else

#include <iostream>

namespace Platform::Web {

void BrowserPage::RunMainLoop(WindowApp& app, std::function<void()> afterFrame) {
    while (app.Running()) {
        app.Frame();
        if (afterFrame) afterFrame();
    }
}

void BrowserPage::ShowError(const std::string& message) { std::cerr << "error: " << message << "\n"; }

void BrowserPage::ShowNotice(const std::string& message) { std::cerr << message << "\n"; }

void BrowserPage::ReportReady() {}

void BrowserPage::CanvasCssSize(int& width, int& height) { width = height = 0; }

bool BrowserPage::PrefersReducedMotion() { return false; }

}  // namespace Platform::Web

#endif

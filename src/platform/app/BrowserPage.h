// The page around the game in the browser: hands a WindowApp to the browser's animation-frame loop,
// pauses it while the tab is hidden, and tells the page when the game is up or could not start.
// It owns no game state; the page shell (web/) shows the loading indicator, the error box and notices.
#pragma once
#include <functional>
#include <string>

namespace Platform {
class WindowApp;
}

namespace Platform::Web {

class BrowserPage {
public:
    // Runs `app` one frame per browser animation frame; `afterFrame` follows every frame. In the
    // browser this never returns (the stack of the caller stays alive for the page's lifetime);
    // elsewhere it runs frames until the app stops.
    static void RunMainLoop(WindowApp& app, std::function<void()> afterFrame = {});
    // The page's error box, replacing the loading indicator.
    static void ShowError(const std::string& message);
    // A line over the game that stays while it plays on (progress that will not be kept, say).
    static void ShowNotice(const std::string& message);
    // The first interactive frame is on screen: the page hides the loading indicator and notes the time.
    static void ReportReady();
    // The page's canvas size in CSS pixels (0 outside the browser).
    static void CanvasCssSize(int& width, int& height);
    // The browser reports that its user wants less motion (prefers-reduced-motion); false elsewhere.
    static bool PrefersReducedMotion();
};

}  // namespace Platform::Web

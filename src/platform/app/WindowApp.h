// Runs an Engine in a real window: owns the window, the GPU renderer and the scene/UI drawers, feeds
// the input system from window events, opens sound and haptics, and pauses the game while the window
// is away. One frame is one call of Frame(), so a browser main loop can drive it as well as Run().
#pragma once
#include <chrono>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/app/WindowInputBackend.h"
#include "platform/audio/AudioDevice.h"
#include "platform/debug/DebugDrawer.h"
#include "platform/image/Image.h"
#include "platform/render/QualityGovernor.h"
#include "platform/render/Renderer.h"
#include "platform/render/bridge/SceneDrawer.h"
#include "platform/render/bridge/UiDrawer.h"
#include "platform/ui/UiRect.h"
#include "platform/window/Window.h"

namespace Platform {

class Engine;

class WindowApp {
public:
    struct Options {
        std::string Title = "Vantrel";
        glm::ivec2 Size{540, 960};  // window coordinates; portrait 9:16
        bool Fullscreen = false;
        bool HighDpi = true;
        // Never shown: screenshots and tests. Works without a display.
        bool Hidden = false;
        // No game time passes and sound is muted while the window is minimised or has lost focus.
        bool PauseWhenAway = true;
        // Window events feed the engine's input (off when a script plays: pictures of scripted runs).
        bool WindowInput = true;
        // Every engine frame draws (off: only Draw() does, so undrawn frames run at headless speed).
        bool DrawEveryFrame = true;
        bool Audio = true;
        // The sound device is opened, the game's sounds made and the haptic device opened once the
        // first frame is on screen instead of before it (nothing sounds or shakes before the player
        // sees the game, and a browser's audio stays silent until the first touch anyway), so they do
        // not hold up the start.
        bool SoundsAfterFirstFrame = false;
        bool Haptics = true;
        int Samples = 4;
        // "auto": the quality governor fits multisampling, shadows, particle counts and render scale to
        // the frame time; or a level's name ("high", "medium", "low") to pin it.
        std::string Quality = "auto";
        // The level "auto" starts from: the best one, or a lower one where the device is likely slow
        // (the browser's software fallback) so the first seconds are not the slowest; "device" is the
        // best one on a GPU and the lowest where the context draws in software.
        std::string AutoStart = "high";
        // Off where nothing takes screenshots (the browser): the renderer may then draw a scaled-up
        // world straight into the window and Capture() finds nothing.
        bool KeepPicture = true;
    };

    // Longest frame the game is told about, so a stall (a dragged window, a debugger) is not a jump.
    static constexpr float MAX_FRAME_DELTA = 0.1f;

    WindowApp() = default;
    explicit WindowApp(Engine& engine) : _engine(&engine) {}
    ~WindowApp();
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // Opens everything and attaches to the engine when there is one (input backend, UI pointer routing,
    // the over-UI test of the gestures, the render phase). On failure returns false with
    // Error()/ErrorMessage() set and logs nothing; the caller tells the user (NoDisplay: suggest --headless).
    bool Open(const Options& options);
    // The drawing quality in use and how it is chosen.
    const QualityGovernor& Quality() const { return _quality; }
    // The last drawn frame's own work in seconds (what the window spent on it, drawing included where
    // the driver draws at once), as the governor was told it apart from the browser's frame pacing.
    double LastFrameWork() const { return _lastWork; }
    // "auto" or a level's name, from now on; an unknown one is reported in one line and means "auto".
    void SetQuality(const std::string& mode);
    // Runs this engine from now on (the window may be opened before the game exists, so a missing
    // display is known before anything loads). The engine must outlive the app or a later AttachEngine.
    void AttachEngine(Engine& engine);
    Engine* GetEngine() const { return _engine; }
    void Close();
    bool IsOpen() const { return _open; }
    WindowError Error() const { return _error; }
    const std::string& ErrorMessage() const { return _errorMessage; }

    // One frame: window events, the engine's frame with the real time since the previous one (none
    // while paused), drawing, presenting and the frame cap at Time::TargetFrameRate().
    void Frame();
    // Frames until the window is closed or the engine asks to quit.
    void Run();
    bool Running() const { return _open && !_quit; }
    // Frames drawn and shown since Open().
    int FramesShown() const { return _framesShown; }

    // A frame of exactly `delta` seconds, paused or not, without waiting (scripted runs, pictures).
    void Step(float delta);
    // Draws the scene as it stands now, without advancing the game.
    void Draw();
    // The last drawn frame (rows top to bottom) and writing it as PNG.
    Image Capture() const;
    bool SaveScreenshot(const std::string& path) const;

    // Where the device's safe area comes from, asked again whenever the screen size changes (the
    // Screen already holds the new size). None, the default: the whole window, as on any desktop.
    // Developer builds set it to try the safe areas of phones.
    using SafeAreaSource = std::function<UiRect()>;
    void SetSafeAreaSource(SafeAreaSource source);

    // The developer view (debug lines and gizmos over the scene) is toggled with this key.
    static constexpr const char* DEVELOPER_VIEW_KEY = "F3";

    // Lifecycle and input events as the window reports them (public so tests can send them).
    void HandleEvent(const WindowEvent& event);
    bool Paused() const;

    Window& GetWindow() { return _window; }
    Renderer& GetRenderer() { return _renderer; }
    AudioDevice& Audio() { return _audio; }
    WindowInputBackend& InputBackend() { return _input; }
    SceneDrawer& GetSceneDrawer() { return _sceneDrawer; }
    UiDrawer& GetUiDrawer() { return _uiDrawer; }
    const RenderStats& Stats() const { return _renderer.Stats(); }

private:
    bool Fail(WindowError error, std::string message);
    void Attach();
    void Detach();
    bool DrawsFrames() const { return _options.DrawEveryFrame && !_minimised; }
    void RouteUiPointer();
    void UpdateScreen();
    void ReportSafeArea();
    void SetPaused(bool focusLost, bool minimised);

    void ApplyQuality();
    // Opens the sound device (making and uploading the game's sounds) and the haptic device, where
    // that is still to do.
    void OpenDevices();

    Engine* _engine = nullptr;
    bool _attached = false;
    double _releasedAtMs = -1.0;  // when the last pointer or finger release was delivered
    QualityGovernor _quality;
    std::chrono::steady_clock::time_point _lastStep{};
    unsigned long long _lastDrawnStart = 0;  // the start of the last frame that drew
    double _lastWork = 0.0;
    Options _options;
    bool _soundsPending = false;
    bool _hapticsPending = false;
    bool _shownFrame = false;  // a frame has been drawn and shown since Open()
    int _framesShown = 0;
    Window _window;
    Renderer _renderer;
    SceneDrawer _sceneDrawer;
    UiDrawer _uiDrawer;
    DebugDrawer _debugDrawer;
    WindowInputBackend _input;
    AudioDevice _audio;
    bool _open = false;
    bool _quit = false;
    bool _focusLost = false;
    bool _minimised = false;
    bool _drewFrame = false;
    WindowError _error = WindowError::None;
    std::string _errorMessage;
    std::vector<int> _phaseHandlers;
    unsigned long long _lastCounter = 0;
    unsigned long long _frameStart = 0;
    SafeAreaSource _safeAreaSource;
    bool _reportedNoDpi = false;
};

// Takes the window flags out of a command line: `--window WxH` and `--fullscreen`; every other
// argument stays in `args` in order. A bad value sets `error` (one line) and returns false.
bool ParseWindowFlags(std::vector<std::string>& args, WindowApp::Options& options, std::string& error);

}  // namespace Platform

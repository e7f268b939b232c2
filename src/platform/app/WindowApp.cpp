#include "platform/app/WindowApp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/audio/SoundSynth.h"
#include "platform/debug/DebugDraw.h"
#include "platform/engine/Engine.h"
#include "platform/gestures/Gestures.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/InputSystem.h"
#include "platform/log/Log.h"
#include "platform/render/scene/ParticleSystem.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/time/Moments.h"
#include "platform/time/Time.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

namespace Platform {
namespace {
constexpr float DESKTOP_DPI = 96.0f;
#ifndef __EMSCRIPTEN__
constexpr int FALLBACK_FRAME_RATE = 60;
// While minimised nothing is drawn; polling a few times a second is enough to notice the return.
constexpr Uint32 MINIMISED_POLL_MS = 50;
#endif
}  // namespace

WindowApp::~WindowApp() { Close(); }

bool WindowApp::Fail(WindowError error, std::string message) {
    _error = error;
    _errorMessage = std::move(message);
    _renderer.Shutdown();
    _window.Close();
    return false;
}

bool WindowApp::Open(const Options& options) {
    Close();
    _options = options;
    _error = WindowError::None;
    _errorMessage.clear();
    _quit = _focusLost = _minimised = _drewFrame = _shownFrame = false;
    _framesShown = 0;

    WindowOptions wo;
    wo.Title = options.Title;
    wo.Size = options.Size;
    wo.Fullscreen = options.Fullscreen && !options.Hidden;
    // Hidden frames are pictures of a known size: no density scaling.
    wo.HighDpi = options.HighDpi && !options.Hidden;
    wo.Hidden = options.Hidden;
    wo.VSync = true;
    if (!_window.Open(wo)) return Fail(_window.Error(), _window.ErrorMessage());
    if (!_renderer.Init({std::max(1, options.Samples), 2048}))
        return Fail(WindowError::NoGlContext, "the renderer could not start on " + _window.GlVersion());
    // The sizes the first frame's text needs are uploaded as it draws.
    _uiDrawer.LoadFont();
    UpdateScreen();
    _renderer.SetKeepPicture(options.KeepPicture);
    SetQuality(options.Quality);
    const std::string autoStart = options.AutoStart != "device" ? options.AutoStart
                                  : _renderer.Software() ? std::string(QualityGovernor::LEVELS.back().Name)
                                                         : std::string(QualityGovernor::LEVELS.front().Name);
    if (const int start = QualityGovernor::Find(autoStart); start >= 0) {
        _quality.StartAt(start);
        ApplyQuality();
    }
    _lastDrawnStart = 0;

    _soundsPending = options.Audio;
    _hapticsPending = options.Haptics;
    if (options.Audio) FeedbackPlayer::SetAudioDevice(&_audio);  // silent until opened
    if (!options.SoundsAfterFirstFrame) OpenDevices();

    _open = true;
    if (_engine) Attach();
    _lastCounter = SDL_GetPerformanceCounter();
    return true;
}

void WindowApp::OpenDevices() {
    if (_hapticsPending) {
        _hapticsPending = false;
        Haptics::Shared().Open();
    }
    if (!_soundsPending) return;
    _soundsPending = false;
    _audio.Open();  // says so itself when there is no output, then stays silent
    for (const SoundClip& clip : SoundSynth().GameSounds()) _audio.Upload(clip);
}

void WindowApp::Close() {
    if (!_open) return;
    Detach();
    if (FeedbackPlayer::GetAudioDevice() == &_audio) FeedbackPlayer::SetAudioDevice(nullptr);
    _audio.Close();
    if (_options.Haptics && !_hapticsPending) Haptics::Shared().Close();
    _soundsPending = _hapticsPending = false;
    _sceneDrawer.Release(_renderer);
    _uiDrawer.Release(_renderer);
    _debugDrawer.Release(_renderer);
    _renderer.Shutdown();
    _window.Close();
    ParticleSystem::SetDensity(1.0f);  // what the window's quality thinned out is the scene's again
    _open = false;
}

void WindowApp::AttachEngine(Engine& engine) {
    if (_attached) Detach();
    _engine = &engine;
    if (_open) Attach();
}

void WindowApp::Attach() {
    if (_options.WindowInput) {
        InputSystem& input =
            InputSystem::For(*_engine);  // first, so its handler runs before the routing below
        input.AddBackend(&_input);
        _phaseHandlers.push_back(_engine->AddPhaseHandler(FramePhase::Input, [this] { RouteUiPointer(); }));
    }
    _phaseHandlers.push_back(_engine->AddPhaseHandler(FramePhase::Render, [this] { Draw(); }));
    // Debug shapes show what the latest frame asked for.
    _phaseHandlers.push_back(_engine->AddPhaseHandler(FramePhase::Input, [] { DebugDraw::EndFrame(); }));
    Gestures::SetPointerOverGuiTest([](glm::vec2 p) { return UiSystem::IsPointerOverUi(p); });
    _engine->SetRenderEnabled(DrawsFrames());
    _attached = true;
}

void WindowApp::Detach() {
    if (!_attached) return;
    for (int id : _phaseHandlers) _engine->RemovePhaseHandler(id);
    _phaseHandlers.clear();
    if (_options.WindowInput) InputSystem::For(*_engine).RemoveBackend(&_input);
    Gestures::SetPointerOverGuiTest({});
    _engine->SetRenderEnabled(false);
    _attached = false;
}

void WindowApp::UpdateScreen() {
    const glm::ivec2 drawable = glm::max(_window.DrawableSize(), glm::ivec2(1));
    const glm::ivec2 size = glm::max(_window.Size(), glm::ivec2(1));
    float dpi = Screen::DEFAULT_DPI;
    if (!_options.Hidden) {
        float displayDpi = 0.0f;
        if (SDL_GetDisplayDPI(0, &displayDpi, nullptr, nullptr) != 0 || displayDpi <= 0.0f) {
            // Touch distances in centimetres need some density; a desktop monitor's usual one will do.
            if (!_reportedNoDpi)
                Log::Warning("window: the display reports no density; measuring at " +
                             std::to_string(static_cast<int>(DESKTOP_DPI)) + " dpi");
            _reportedNoDpi = true;
            displayDpi = DESKTOP_DPI;
        }
        dpi = displayDpi * static_cast<float>(drawable.x) / static_cast<float>(size.x);
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0) Screen::SetDisplaySize(mode.w, mode.h);
    }
    _input.SetScreen(drawable, dpi);
    ReportSafeArea();
}

void WindowApp::SetSafeAreaSource(SafeAreaSource source) {
    _safeAreaSource = std::move(source);
    if (_open) ReportSafeArea();
}

void WindowApp::ReportSafeArea() {
    // A desktop window has no notch or rounded corners.
    if (_safeAreaSource)
        Screen::SetSafeArea(_safeAreaSource());
    else
        Screen::ClearSafeArea();
}

void WindowApp::RouteUiPointer() {
    const InputState& s = InputSystem::For(*_engine).State();
    const glm::vec2 p = s.PointerPosition();
    // Both flags at once means one pointer lifted and another went down in the same frame.
    // A click is the "press" moment, dated when the release reached the window and when the frame
    // took it (before the button's handlers ran).
    if (s.PointerUp()) {
        const double taken = Moments::NowMs();
        if (UiSystem::PointerUp(p)) Moments::Mark("press", _releasedAtMs, taken);
    }
    if (s.PointerDown())
        UiSystem::PointerDown(p);
    else if (s.PointerHeld() && UiSystem::IsPointerDown())
        UiSystem::PointerMove(p);
}

bool WindowApp::Paused() const { return _options.PauseWhenAway && (_focusLost || _minimised); }

void WindowApp::SetPaused(bool focusLost, bool minimised) {
    const bool was = Paused();
    _focusLost = focusLost;
    _minimised = minimised;
    const bool now = Paused();
    if (was == now) return;
    if (now) Moments::Mark("away");
    _audio.SetMuted(now);
    if (now) {
        // Nothing stays pressed while the player is away.
        _input.ReleaseAll();
        UiSystem::PointerCancel();
    }
    // The time spent away is not game time.
    _lastCounter = SDL_GetPerformanceCounter();
    // Away is where a session may end and where a page may never come back: send what is waiting.
    if (now)
        AnalyticsClient::Current().OnBackground();
    else
        AnalyticsClient::Current().OnForeground();
}

void WindowApp::HandleEvent(const WindowEvent& event) {
    switch (event.Type) {
        case WindowEventType::Quit:
            _quit = true;
            break;
        case WindowEventType::FocusLost:
            SetPaused(true, _minimised);
            break;
        case WindowEventType::FocusGained:
            SetPaused(false, _minimised);
            break;
        case WindowEventType::Minimised:
            SetPaused(_focusLost, true);
            break;
        case WindowEventType::Restored:
            SetPaused(_focusLost, false);
            break;
        case WindowEventType::Resized:
            _input.Feed(event);
            ReportSafeArea();
            break;
        case WindowEventType::KeyDown:
            if (event.Key == "F11" && !event.Repeat && !_options.Hidden) {
                _options.Fullscreen = !_options.Fullscreen;
                _window.SetFullscreen(_options.Fullscreen);
            }
            if (event.Key == DEVELOPER_VIEW_KEY && !event.Repeat) DebugDraw::Toggle();
            _input.Feed(event);
            break;
        case WindowEventType::PointerUp:
        case WindowEventType::FingerUp:
            _releasedAtMs = event.TimeMs;
            _input.Feed(event);
            break;
        default:
            _input.Feed(event);
            break;
    }
}

void WindowApp::Frame() {
    if (!_open) return;
    // Made once the first frame's picture is out: in a browser it is shown only when the frame returns.
    if (_shownFrame) OpenDevices();
    _frameStart = SDL_GetPerformanceCounter();
    for (const WindowEvent& e : _window.PollEvents()) HandleEvent(e);
    if (_quit) return;
    const unsigned long long now = SDL_GetPerformanceCounter();
    float delta = static_cast<float>(static_cast<double>(now - _lastCounter) /
                                     static_cast<double>(SDL_GetPerformanceFrequency()));
    _lastCounter = now;
    delta = std::clamp(delta, 0.0f, MAX_FRAME_DELTA);
    if (Paused()) delta = 0.0f;

    _drewFrame = false;
    if (_engine) {
        _engine->SetRenderEnabled(DrawsFrames());
        _engine->Frame(delta);
        if (_engine->QuitRequested()) _quit = true;
    }
    if (_drewFrame) _window.SwapBuffers();
    _shownFrame = _shownFrame || _drewFrame;
    if (_drewFrame) ++_framesShown;
    // The governor judges the frame's own work, up to its picture being shown: not the wait for the
    // next frame's turn below.
    if (_drewFrame) {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        double work = static_cast<double>(SDL_GetPerformanceCounter() - _frameStart) / frequency;
        _lastWork = work;
#ifdef __EMSCRIPTEN__
        // WebGL draws after the frame's calls have returned (in the browser's own drawing process), so
        // there the picture's cost shows in the time from one drawn frame to the next; a gap longer
        // than a stall (a hidden tab, a pause between animation frames) says nothing about it.
        const double interval =
            _lastDrawnStart ? static_cast<double>(_frameStart - _lastDrawnStart) / frequency : 0.0;
        if (interval < MAX_FRAME_DELTA * 2.5) work = std::max(work, interval);
#endif
        _lastDrawnStart = _frameStart;
        if (_quality.AddFrame(static_cast<float>(work))) ApplyQuality();
    }

#ifndef __EMSCRIPTEN__
    // The browser paces its own frames; here vsync may be missing (offscreen, some drivers) or
    // faster than the game wants.
    if (_minimised) {
        SDL_Delay(MINIMISED_POLL_MS);
        return;
    }
    const int target = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : FALLBACK_FRAME_RATE;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - _frameStart) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    const double left = 1.0 / target - spent;
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
#endif
}

void WindowApp::Run() {
    while (Running()) Frame();
}

void WindowApp::Step(float delta) {
    if (!_open) return;
    for (const WindowEvent& e : _window.PollEvents()) HandleEvent(e);
    _drewFrame = false;
    if (!_engine) return;
    _engine->SetRenderEnabled(_options.DrawEveryFrame);
    _engine->Frame(delta);
    if (_engine->QuitRequested()) _quit = true;
    if (_drewFrame) _window.SwapBuffers();
    if (_drewFrame) ++_framesShown;
    // The governor judges whole frames, from one drawn frame to the next.
    const auto now = std::chrono::steady_clock::now();
    const bool timed = _lastStep != std::chrono::steady_clock::time_point{};
    if (_drewFrame && timed && _quality.AddFrame(std::chrono::duration<float>(now - _lastStep).count()))
        ApplyQuality();
    _lastStep = _drewFrame ? now : std::chrono::steady_clock::time_point{};
    if (_drewFrame) OpenDevices();
}

void WindowApp::SetQuality(const std::string& mode) {
    if (!_quality.SetMode(mode)) {
        Log::Error("window: unknown quality '" + mode + "' (auto, high, medium or low); using auto");
        _quality.SetMode("auto");
    }
    ApplyQuality();
}

void WindowApp::ApplyQuality() {
    const QualityLevel& level = _quality.Current();
    _renderer.SetSamples(std::min(level.Samples, std::max(1, _options.Samples)));
    _renderer.SetShadowsAllowed(level.Shadows);
    _renderer.SetRenderScale(level.RenderScale);
    ParticleSystem::SetDensity(level.ParticleDensity);
}

void WindowApp::Draw() {
    if (!_renderer.Ready() || !_engine) return;
    const glm::ivec2 size = glm::max(_window.DrawableSize(), glm::ivec2(1));
    if (size != _input.ScreenPixels()) {
        _input.SetScreen(size, _input.ScreenDpi());
        ReportSafeArea();
    }
    _sceneDrawer.Draw(_renderer, _engine->GetScene(), size);
    if (DebugDraw::Enabled()) {
        const RenderCamera* camera = RenderCamera::Main();
        const float fov = camera ? camera->FieldOfView : 60.0f;
        _debugDrawer.Draw(_renderer, camera ? camera->GetTransform().Position() : glm::vec3(0.0f),
                          DebugDrawer::PixelAngle(fov, static_cast<float>(size.y)));
    }
    _uiDrawer.Draw(_renderer, &_engine->GetScene());
    _renderer.EndFrame(size);
    _drewFrame = true;
}

Image WindowApp::Capture() const { return _renderer.ReadPixels(); }

bool WindowApp::SaveScreenshot(const std::string& path) const {
    const Image image = Capture();
    if (image.Empty()) {
        Log::Error("screenshot: nothing has been drawn yet");
        return false;
    }
    return WritePng(path, image);
}

bool ParseWindowFlags(std::vector<std::string>& args, WindowApp::Options& options, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fullscreen") {
            options.Fullscreen = true;
        } else if (arg == "--quality") {
            if (i + 1 >= args.size() || (args[i + 1] != "auto" && QualityGovernor::Find(args[i + 1]) < 0)) {
                error = "--quality wants auto, high, medium or low";
                return false;
            }
            options.Quality = args[++i];
        } else if (arg == "--window") {
            if (i + 1 >= args.size()) {
                error = "--window needs a size such as 540x960";
                return false;
            }
            const std::string& value = args[++i];
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 16384 ||
                h > 16384) {
                error = "--window wants WIDTHxHEIGHT between 64 and 16384 pixels, got '" + value + "'";
                return false;
            }
            options.Size = {w, h};
        } else {
            rest.push_back(arg);
        }
    }
    args = std::move(rest);
    return true;
}

}  // namespace Platform

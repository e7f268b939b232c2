#include "platform/window/Window.h"

#include <SDL.h>
#include <cstdlib>

#include "platform/render/Gl.h"
#include "platform/time/Moments.h"
#include "platform/window/SdlEvents.h"

namespace Platform {
namespace {
SDL_Window* AsWindow(void* w) { return static_cast<SDL_Window*>(w); }

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Which video drivers to try, in order. An explicit SDL_VIDEODRIVER is respected as the only choice.
std::vector<std::string> DriverCandidates(bool hidden) {
    if (EnvSet("SDL_VIDEODRIVER")) return {std::getenv("SDL_VIDEODRIVER")};
    std::vector<std::string> drivers;
    if (EnvSet("DISPLAY")) drivers.push_back("x11");
    if (EnvSet("WAYLAND_DISPLAY")) drivers.push_back("wayland");
#if defined(__linux__) && !defined(__ANDROID__)
    // A Linux desktop without either variable has no display; probing would only print driver noise.
    if (drivers.empty() && !hidden) return drivers;
#endif
    if (drivers.empty() && !hidden) drivers.push_back("");  // let SDL pick (other platforms)
    if (hidden) drivers.push_back("offscreen");
    return drivers;
}
}  // namespace

void PrepareWindowEnvironment() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // With no session bus to talk to, libdbus would start one itself (for SDL's screensaver and
    // input-method calls) by forking the game while its asset thread runs; a child forked from a
    // threaded process can hang before it gets to exec. Such a bus has nothing for the game anyway.
    if (!EnvSet("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // The game takes no typed text, only keys and pointers, yet opening X11's input method parses the
    // locale's whole table of compose sequences, a character at a time, twice: several milliseconds of
    // every start. An empty table spares that; one the user names is read as before.
    if (!EnvSet("XCOMPOSEFILE")) setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

Window::~Window() { Close(); }

bool Window::Fail(WindowError error, std::string message) {
    _error = error;
    _errorMessage = std::move(message);
    Close();
    return false;
}

bool Window::Open(const WindowOptions& options) {
    Close();
    _error = WindowError::None;
    _errorMessage.clear();
    // GL ES through EGL on X11 as well, so the same entry points serve every driver.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    PrepareWindowEnvironment();
    std::string lastError = "no video driver available";
    for (const std::string& driver : DriverCandidates(options.Hidden)) {
        if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            _videoStarted = true;
            break;
        }
        lastError = SDL_GetError();
    }
    if (!_videoStarted) return Fail(WindowError::NoDisplay, "no display available (" + lastError + ")");
    const char* current = SDL_GetCurrentVideoDriver();
    _driver = current ? current : "";
    // SDL's own pick falls back to drivers that show nothing; a visible window there would run unseen.
    if (!options.Hidden && !EnvSet("SDL_VIDEODRIVER") && (_driver == "offscreen" || _driver == "dummy"))
        return Fail(WindowError::NoDisplay,
                    "no display available (only the " + _driver + " video driver started)");

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own depth-tested, multisampled target; the window only receives a copy.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.HighDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    const glm::ivec2 size = glm::max(options.Size, glm::ivec2(1));
    _window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, flags);
    if (!_window) return Fail(WindowError::Other, std::string("cannot create a window: ") + SDL_GetError());
    _context = SDL_GL_CreateContext(AsWindow(_window));
    if (!_context)
        return Fail(WindowError::NoGlContext,
                    std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(AsWindow(_window), _context);
    SetVSync(options.VSync);
    return true;
}

void Window::Close() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(AsWindow(_window));
    _context = nullptr;
    _window = nullptr;
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _videoStarted = false;
}

std::vector<WindowEvent> Window::PollEvents() {
    std::vector<WindowEvent> events;
    if (!_videoStarted) return events;
    const glm::ivec2 size = Size(), drawable = DrawableSize();
    const glm::vec2 scale =
        size.x > 0 && size.y > 0 ? glm::vec2(drawable) / glm::vec2(size) : glm::vec2(1.0f);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const glm::ivec2 now = e.type == SDL_WINDOWEVENT ? DrawableSize() : drawable;
        if (auto translated = TranslateSdlEvent(e, scale, now)) {
            // SDL stamps an event when it is queued (the browser's own handler, natively the OS
            // pump); its age moves that onto the Moments clock.
            const Uint32 age = SDL_GetTicks() - e.common.timestamp;
            translated->TimeMs = Moments::NowMs() - static_cast<double>(age);
            events.push_back(std::move(*translated));
        }
    }
    return events;
}

void Window::SwapBuffers() {
    if (_window) SDL_GL_SwapWindow(AsWindow(_window));
}

void Window::SetFullscreen(bool fullscreen) {
    if (_window) SDL_SetWindowFullscreen(AsWindow(_window), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::SetTitle(const std::string& title) {
    if (_window) SDL_SetWindowTitle(static_cast<SDL_Window*>(_window), title.c_str());
}

void Window::SetVSync(bool vsync) {
    if (!_context) return;
    // Adaptive first where available; an offscreen surface may refuse any interval, which is fine.
    if (!vsync || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

glm::ivec2 Window::Size() const {
    glm::ivec2 s(0);
    if (_window) SDL_GetWindowSize(AsWindow(_window), &s.x, &s.y);
    return s;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 s(0);
    if (_window) SDL_GL_GetDrawableSize(AsWindow(_window), &s.x, &s.y);
    return s;
}

std::string Window::GlVersion() const {
    if (!_context) return {};
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "";
}

}  // namespace Platform

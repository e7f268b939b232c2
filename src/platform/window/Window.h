// The desktop window and its OpenGL ES 3.0 context (SDL2), plus the event pump that turns SDL events
// into WindowEvents. Hidden mode renders without showing anything (offscreen driver when there is no
// X display). It draws nothing itself: the renderer works on the context this window makes current.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/window/WindowEvent.h"

namespace Platform {

struct WindowOptions {
    std::string Title = "Vantrel";
    glm::ivec2 Size{540, 960};  // portrait by default
    bool Resizable = true;
    bool HighDpi = true;
    bool Fullscreen = false;
    bool VSync = true;
    // Never shown; for screenshots and tests. Falls back to SDL's offscreen driver without a display.
    bool Hidden = false;
};

enum class WindowError {
    None,
    NoDisplay,    // no video driver could start: the program should suggest --headless
    NoGlContext,  // a display exists but GL ES 3.0 could not be created
    Other,
};

// Sets what the windowing libraries read from the environment, where the user has not set it. The
// environment is not safe to change while other threads read it: a program that starts threads before
// its window opens calls this first (Window::Open calls it too).
void PrepareWindowEnvironment();

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its GL context current. On failure returns false, sets Error() and
    // ErrorMessage(), and logs nothing: the caller decides how to tell the user.
    bool Open(const WindowOptions& options = {});
    void Close();
    bool IsOpen() const { return _window != nullptr; }

    WindowError Error() const { return _error; }
    const std::string& ErrorMessage() const { return _errorMessage; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& Driver() const { return _driver; }

    // All events since the last call, in order.
    std::vector<WindowEvent> PollEvents();
    void SwapBuffers();
    void SetFullscreen(bool fullscreen);
    void SetVSync(bool vsync);
    void SetTitle(const std::string& title);

    glm::ivec2 Size() const;          // window coordinates
    glm::ivec2 DrawableSize() const;  // pixels of the GL framebuffer
    std::string GlVersion() const;

private:
    bool Fail(WindowError error, std::string message);

    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    bool _videoStarted = false;
    WindowError _error = WindowError::None;
    std::string _errorMessage;
    std::string _driver;
};

}  // namespace Platform

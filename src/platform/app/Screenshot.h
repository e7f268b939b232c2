// Pictures of a scripted run: a hidden window opened before the game exists (so a missing GL shows
// at once), the engine's frames run undrawn at headless speed while a script plays, and one frame is
// drawn at the end and written as PNG. It owns the hidden window; what is played is the caller's.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/app/WindowApp.h"

namespace Platform {

class Engine;

class Screenshot {
public:
    // The size scripted input assumes for its screen, so taps and swipes land where they would headless.
    static constexpr glm::ivec2 DEFAULT_SIZE{1080, 1920};

    // Opens the hidden window and renderer; false with one line in `error` when there is no GL.
    bool Open(std::string& error, glm::ivec2 size = DEFAULT_SIZE, int samples = 4);
    void Attach(Engine& engine) { _app.AttachEngine(engine); }
    // Draws the engine's scene as it stands and writes it; false with one line in `error`.
    bool Write(const std::string& path, std::string& error);

    WindowApp& App() { return _app; }

private:
    WindowApp _app;
};

}  // namespace Platform

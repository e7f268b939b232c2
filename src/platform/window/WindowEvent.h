// The window backend's input and lifecycle events as plain values, free of SDL types, so input
// handling can be fed by a window, a browser or a test script alike.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

namespace Platform {

enum class WindowEventType {
    PointerDown,
    PointerMove,
    PointerUp,
    FingerDown,
    FingerMove,
    FingerUp,
    KeyDown,
    KeyUp,
    FocusLost,
    FocusGained,
    Minimised,
    Restored,
    Resized,
    Quit,
};

struct WindowEvent {
    WindowEventType Type = WindowEventType::Quit;
    // Pointer: drawable pixels from the top-left. Finger: normalised 0..1 over the window.
    glm::vec2 Position{0.0f};
    int Button = 0;             // pointer: 1 left, 2 middle, 3 right
    std::int64_t FingerId = 0;  // finger events
    std::string Key;            // key events: the key's name ("Space", "A", "Escape")
    bool Repeat = false;        // key held down
    glm::ivec2 Size{0};         // Resized: new drawable size in pixels
    double TimeMs = -1.0;       // when it was delivered, on the Moments clock; -1 when unknown
};

}  // namespace Platform

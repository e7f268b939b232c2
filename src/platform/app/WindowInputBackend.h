// Input from a window: queues the window's plain events and, in the Input phase, turns them into the
// input state's pointer, touches and keys. It is also where the screen's size, density and safe area
// are written (Screen, the input state, the cameras' pixel size), so they never disagree.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/window/WindowEvent.h"

namespace Platform {

// Window positions arrive top-left based (pointer in drawable pixels, fingers normalised); the state
// wants bottom-left pixels. Mouse buttons arrive as 1 left / 2 middle / 3 right and leave as the
// input state's 0 left / 1 right / 2 middle. Finger ids of any size become small stable numbers.
class WindowInputBackend final : public InputBackend {
public:
    WindowInputBackend() = default;

    // The drawable size in pixels and the density; applied at once to Screen and the cameras, and to
    // the input state at the next Pump.
    void SetScreen(glm::ivec2 pixels, float dpi);
    glm::ivec2 ScreenPixels() const { return _pixels; }
    float ScreenDpi() const { return _dpi; }

    // Queues an event for the next Pump (lifecycle events are ignored here: the app handles them).
    void Feed(const WindowEvent& event);
    // Lifts every finger and mouse button that is down, so nothing stays pressed while the app is away.
    void ReleaseAll();

    void Pump(InputState& state) override;

    // Bottom-left pixel of a window event's position (pointer or finger) for the current screen.
    glm::vec2 ToScreen(const WindowEvent& event) const;
    // Input-state button index of a window mouse button; -1 for buttons the state does not track.
    static int StateButton(int windowButton);

private:
    int FingerSlot(std::int64_t windowFingerId, bool create);

    std::vector<WindowEvent> _queue;
    std::unordered_map<std::int64_t, int> _fingers;  // window finger id -> state finger id
    std::vector<int> _downFingers;
    std::vector<int> _downButtons;
    int _nextFinger = 0;
    glm::ivec2 _pixels{540, 960};
    float _dpi = 160.0f;
    bool _screenDirty = true;
    bool _releaseAll = false;
};

}  // namespace Platform

/*
 * Collects window events as they arrive and replays them into the input state once per Pump, so
 * the engine sees input change only there. Feed queues pointer, finger and key events but applies
 * a resize at once; ReleaseAll only raises a flag that the next Pump acts on. Pump hands over a
 * changed screen first, then a pending release, then the queue in arrival order. The lists of down
 * fingers and buttons carry over between Pumps.
 */
#include "platform/app/WindowInputBackend.h"

#include <algorithm>

#include "platform/render/scene/RenderCamera.h"
#include "platform/ui/Screen.h"

namespace Platform {

void WindowInputBackend::SetScreen(glm::ivec2 pixels, float dpi) {
    // At least one pixel each way, so a 0x0 drawable is stored as 1x1.
    pixels = glm::max(pixels, glm::ivec2(1));
    // A density of zero or less keeps the previous one.
    if (dpi <= 0.0f) dpi = _dpi;
    _pixels = pixels;
    _dpi = dpi;
    _screenDirty = true;
    // Layout and cameras read these between frames too (a resize lands before the next Input phase).
    Screen::SetSize(pixels.x, pixels.y);
    Screen::SetDpi(dpi);
    RenderCamera::SetScreenSize(glm::vec2(pixels));
}

void WindowInputBackend::Feed(const WindowEvent& event) {
    switch (event.Type) {
        case WindowEventType::PointerDown:
        case WindowEventType::PointerMove:
        case WindowEventType::PointerUp:
        case WindowEventType::FingerDown:
        case WindowEventType::FingerMove:
        case WindowEventType::FingerUp:
        case WindowEventType::KeyDown:
        case WindowEventType::KeyUp:
            _queue.push_back(event);
            break;
        case WindowEventType::Resized:
            // An empty size is ignored and the last real one stays; a resize event carries no
            // density, so the current one is passed on.
            if (event.Size.x > 0 && event.Size.y > 0) SetScreen(event.Size, _dpi);
            break;
        default:
            break;
    }
}

void WindowInputBackend::ReleaseAll() { _releaseAll = true; }

// Uses the screen size at the time of the call, so an event queued before a resize is converted
// with the new size. On 540x960 a finger at (0.5, 0.25) becomes (270, 240) from the top left, then
// (270, 720) from the bottom left.
glm::vec2 WindowInputBackend::ToScreen(const WindowEvent& event) const {
    const glm::vec2 size(_pixels);
    const bool finger = event.Type == WindowEventType::FingerDown ||
                        event.Type == WindowEventType::FingerMove || event.Type == WindowEventType::FingerUp;
    const glm::vec2 topLeft = finger ? event.Position * size : event.Position;
    return {topLeft.x, size.y - topLeft.y};
}

int WindowInputBackend::StateButton(int windowButton) {
    switch (windowButton) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 1;
        default:
            return -1;
    }
}

// Returns -1 for an unknown finger unless `create` is set. Free numbers are judged by
// _downFingers, which the caller must extend after a create, or the next new finger would get the
// same number. With 0 and 1 down, lifting 0 gives the next finger 0 again.
int WindowInputBackend::FingerSlot(std::int64_t windowFingerId, bool create) {
    if (auto it = _fingers.find(windowFingerId); it != _fingers.end()) return it->second;
    if (!create) return -1;
    // The lowest free number, as phones hand them out: a lone finger is always finger 0.
    int slot = 0;
    while (std::find(_downFingers.begin(), _downFingers.end(), slot) != _downFingers.end()) ++slot;
    _fingers[windowFingerId] = slot;
    return slot;
}

void WindowInputBackend::Pump(InputState& state) {
    if (_screenDirty) {
        state.SetScreen(_pixels.x, _pixels.y, _dpi);
        _screenDirty = false;
    }
    // Runs before the queue is read and empties it, so a press queued earlier cannot land after
    // the release.
    if (_releaseAll) {
        _releaseAll = false;
        for (int id : _downFingers) state.TouchCancel(id);
        for (int b : _downButtons) state.SetMouseButton(b, false);
        _downFingers.clear();
        _downButtons.clear();
        _fingers.clear();
        _queue.clear();
    }
    // A press and its release inside one frame would never be seen as a press: the release and all
    // that follows wait for the next frame.
    std::vector<int> pressedFingers, pressedButtons;
    std::size_t used = 0;
    for (; used < _queue.size(); ++used) {
        const WindowEvent& e = _queue[used];
        if (e.Type == WindowEventType::PointerUp && std::find(pressedButtons.begin(), pressedButtons.end(),
                                                              StateButton(e.Button)) != pressedButtons.end())
            break;
        if (e.Type == WindowEventType::FingerUp) {
            const int id = FingerSlot(e.FingerId, false);
            if (id >= 0 &&
                std::find(pressedFingers.begin(), pressedFingers.end(), id) != pressedFingers.end())
                break;
        }
        switch (e.Type) {
            case WindowEventType::PointerDown:
            case WindowEventType::PointerUp: {
                state.SetMousePosition(ToScreen(e));
                const int b = StateButton(e.Button);
                // The pointer position has already been applied; only the untracked button is
                // dropped.
                if (b < 0) break;
                const bool down = e.Type == WindowEventType::PointerDown;
                state.SetMouseButton(b, down);
                // Erasing before adding keeps a button in the list at most once, even if its press
                // arrives twice.
                std::erase(_downButtons, b);
                if (down) {
                    _downButtons.push_back(b);
                    pressedButtons.push_back(b);
                }
                break;
            }
            case WindowEventType::PointerMove:
                state.SetMousePosition(ToScreen(e));
                break;
            case WindowEventType::FingerDown: {
                const int id = FingerSlot(e.FingerId, true);
                if (std::find(_downFingers.begin(), _downFingers.end(), id) == _downFingers.end())
                    _downFingers.push_back(id);
                pressedFingers.push_back(id);
                state.TouchDown(id, ToScreen(e));
                break;
            }
            case WindowEventType::FingerMove: {
                const int id = FingerSlot(e.FingerId, false);
                if (id >= 0) state.TouchMove(id, ToScreen(e));
                break;
            }
            case WindowEventType::FingerUp: {
                const int id = FingerSlot(e.FingerId, false);
                // A finger forgotten by a release of everything may still report its lift; it has
                // no number any more and is skipped.
                if (id < 0) break;
                state.TouchUp(id, ToScreen(e));
                std::erase(_downFingers, id);
                _fingers.erase(e.FingerId);
                break;
            }
            case WindowEventType::KeyDown:
                if (!e.Repeat) state.KeyDown(e.Key);
                break;
            case WindowEventType::KeyUp:
                state.KeyUp(e.Key);
                break;
            default:
                break;
        }
    }
    // Removes only what was handled: for press, release, move in one frame `used` is 1, and the
    // release and move stay queued.
    _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace Platform

/*
 * Collects one frame of raw input and derives the primary pointer from it. BeginFrame clears the
 * last frame's changes, the feeding methods record new ones, and EndFrame then computes the mouse
 * delta and pointer, so those are current only after it. Held buttons and keys persist between
 * frames, while the down and up records last one frame. The pointer belongs to one source at a
 * time, a finger or the left button, until that source lets go.
 */
#include "platform/input/InputState.h"

#include <algorithm>
#include <cctype>

namespace Platform {

void InputState::BeginFrame() {
    // Ended touches stayed listed for a frame so readers could see them end. They must go before
    // the loop below, which would turn them Stationary and bring them back.
    std::erase_if(_touches, [](const Touch& t) {
        return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled;
    });
    for (Touch& t : _touches) {
        t.Phase = TouchPhase::Stationary;
        t.Delta = glm::vec2(0.0f);
        t.PreviousPosition = t.Position;
    }
    _mouseDown.fill(false);
    _mouseUp.fill(false);
    _previousMouse = _mousePosition;
    _mouseDelta = glm::vec2(0.0f);
    _wheel = 0.0f;
    _keysDown.clear();
    _keysUp.clear();
}

void InputState::EndFrame() {
    _mouseDelta = _mousePosition - _previousMouse;
    _pointerDown = _pointerUp = false;
    if (_pointerSource == PointerSource::Touch) {
        const Touch* t = FindTouch(_pointerFinger);
        if (t) _pointerPosition = t->Position;
        // A touch that is no longer listed counts as lifted, so the pointer cannot stay held by a
        // finger that is gone.
        if (!t || t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled) {
            _pointerUp = true;
            _pointerHeld = false;
            _pointerSource = PointerSource::None;
            _pointerFinger = -1;
        }
    } else if (_pointerSource == PointerSource::Mouse) {
        _pointerPosition = _mousePosition;
        if (!_mouseHeld[0]) {
            _pointerUp = true;
            _pointerHeld = false;
            _pointerSource = PointerSource::None;
        }
    }
    // Not an else: a source released above can be replaced in the same call, so PointerUp and
    // PointerDown may both be true in one frame. Only a fresh press qualifies; a finger already
    // resting on the screen does not take over.
    if (_pointerSource == PointerSource::None) {
        auto began = std::find_if(_touches.begin(), _touches.end(),
                                  [](const Touch& t) { return t.Phase == TouchPhase::Began; });
        if (began != _touches.end()) {
            _pointerSource = PointerSource::Touch;
            _pointerFinger = began->FingerId;
            _pointerPosition = began->Position;
            _pointerDown = _pointerHeld = true;
        } else if (_mouseDown[0]) {
            _pointerSource = PointerSource::Mouse;
            _pointerPosition = _mousePosition;
            _pointerDown = _pointerHeld = true;
        } else if (_mouseDelta != glm::vec2(0.0f)) {
            _pointerPosition = _mousePosition;
        }
    }
}

Touch* InputState::Find(int fingerId) {
    for (Touch& t : _touches)
        if (t.FingerId == fingerId) return &t;
    return nullptr;
}

const Touch* InputState::FindTouch(int fingerId) const {
    for (const Touch& t : _touches)
        if (t.FingerId == fingerId) return &t;
    return nullptr;
}

void InputState::TouchDown(int fingerId, const glm::vec2& position) {
    Touch* t = Find(fingerId);
    if (t && t->Phase != TouchPhase::Ended && t->Phase != TouchPhase::Canceled) {
        TouchMove(fingerId, position);  // a repeated down is just where the finger is now
        return;
    }
    // Drops the ended record of a reused id, so an id appears at most once in the list.
    if (t) std::erase_if(_touches, [fingerId](const Touch& x) { return x.FingerId == fingerId; });
    Touch n;
    n.FingerId = fingerId;
    n.Phase = TouchPhase::Began;
    n.Position = n.PreviousPosition = position;
    _touches.push_back(n);
}

void InputState::TouchMove(int fingerId, const glm::vec2& position) {
    Touch* t = Find(fingerId);
    if (!t || t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled) return;
    t->Position = position;
    // Measured from the position at the start of the frame, so several moves add up: 10 to 14 to
    // 19 gives 9, not 5.
    t->Delta = position - t->PreviousPosition;
    // A touch keeps Began for its whole first frame even if it moves, or readers would miss that
    // it started.
    if (t->Phase != TouchPhase::Began)
        t->Phase = t->Delta != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
}

void InputState::TouchUp(int fingerId, const glm::vec2& position) {
    Touch* t = Find(fingerId);
    if (!t || t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled) return;
    t->Position = position;
    t->Delta = position - t->PreviousPosition;
    t->Phase = TouchPhase::Ended;
}

void InputState::TouchUp(int fingerId) {
    if (const Touch* t = FindTouch(fingerId)) TouchUp(fingerId, t->Position);
}

void InputState::TouchCancel(int fingerId) {
    Touch* t = Find(fingerId);
    // A touch that has already ended stays Ended.
    if (t && t->Phase != TouchPhase::Ended) t->Phase = TouchPhase::Canceled;
}

void InputState::SetMouseButton(int button, bool held) {
    if (button < 0 || button >= MOUSE_BUTTONS) return;
    auto b = static_cast<size_t>(button);
    // Only a change sets a flag, so a backend may report the same state repeatedly. A quick click
    // sets both flags in one frame.
    if (held == _mouseHeld[b]) return;
    _mouseHeld[b] = held;
    (held ? _mouseDown : _mouseUp)[b] = true;
}

std::string InputState::KeyName(std::string_view name) {
    std::string s(name);
    // The unsigned char cast matters because tolower is undefined for negative values other than
    // EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void InputState::KeyDown(std::string_view name) {
    std::string key = KeyName(name);
    // The insert fails for a key already held, so key repeat does not count as a new press.
    if (_keysHeld.insert(key).second) _keysDown.insert(key);
}

void InputState::KeyUp(std::string_view name) {
    std::string key = KeyName(name);
    // A release with no recorded press is ignored.
    if (_keysHeld.erase(key)) _keysUp.insert(key);
}

void InputState::SetScreen(int width, int height, float dpi) {
    // Sizes are kept at 1 or more, so dividing by them is possible even when a backend reports 0.
    _width = std::max(1, width);
    _height = std::max(1, height);
    _dpi = dpi > 0.0f ? dpi : DEFAULT_DPI;
}

bool InputState::MouseButton(int button) const {
    return button >= 0 && button < MOUSE_BUTTONS && _mouseHeld[static_cast<size_t>(button)];
}
bool InputState::MouseButtonDown(int button) const {
    return button >= 0 && button < MOUSE_BUTTONS && _mouseDown[static_cast<size_t>(button)];
}
bool InputState::MouseButtonUp(int button) const {
    return button >= 0 && button < MOUSE_BUTTONS && _mouseUp[static_cast<size_t>(button)];
}

// A key tapped within one frame is in both the pressed and released sets, yet reads false here.
bool InputState::Key(std::string_view name) const { return _keysHeld.count(KeyName(name)) > 0; }
bool InputState::KeyPressed(std::string_view name) const { return _keysDown.count(KeyName(name)) > 0; }
bool InputState::KeyReleased(std::string_view name) const { return _keysUp.count(KeyName(name)) > 0; }

}  // namespace Platform

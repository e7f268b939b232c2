/*
 * Polls touches or the mouse once per update and runs a small state machine on the result. Each
 * update shifts the current position to the previous one, reads a new position and then makes at
 * most one state change, so the movement measured in that step always spans the two latest
 * samples. A press goes through Started, then Stationary or Moved, and its release gives Tapped or
 * Ended for one update before None.
 */
#include "toolkit/TouchInput.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"

namespace Pellomar::Inputs {

void TouchInput::Update() {
    _prevScreenPos = _screenPos;
    std::optional<glm::vec2> pos = GetScreenInputPos();
    _screenPos = pos;
    // With no previous position, a new press or a change of finger starts from its own position
    // and yields zero movement.
    if (!_prevScreenPos && pos) _prevScreenPos = pos;
    UpdateTouchPhase();
}

std::optional<glm::vec2> TouchInput::GetScreenInputPos() {
    if (Platform::Input::TouchCount() > 0) return GetScreenTouchPos();
    if (Platform::Input::MouseButton(0)) return Platform::Input::MousePosition();
    return std::nullopt;
}

std::optional<glm::vec2> TouchInput::GetScreenTouchPos() {
    const Platform::Touch* firstLive = nullptr;
    for (const Platform::Touch& touch : Platform::Input::Touches()) {
        if (touch.Phase == Platform::TouchPhase::Ended) continue;
        // Stay with the finger already followed; the first live touch takes over only when that
        // one is missing or has ended.
        if (touch.FingerId == _lastFingerId) return touch.Position;
        if (!firstLive) firstLive = &touch;
    }
    // The followed finger is gone, so forget its position; otherwise the distance to another
    // finger would count as movement.
    _prevScreenPos.reset();
    if (firstLive) {
        _lastFingerId = firstLive->FingerId;
        return firstLive->Position;
    }
    _lastFingerId = -1;
    return std::nullopt;
}

void TouchInput::UpdateTouchPhase() {
    switch (_state) {
        case TouchState::Started:
        case TouchState::Stationary:
        case TouchState::Moved:
            OnActive();
            break;
        case TouchState::Tapped:
        case TouchState::Ended:
            OnEnd();
            break;
        case TouchState::None:
            if (_screenPos) OnStart();
            break;
    }
}

void TouchInput::OnStart() { _state = TouchState::Started; }

void TouchInput::OnActive() {
    _totalDeltaMagnitude += DeltaMagnitude();
    if (_screenPos) {
        _state = glm::length(ScreenDelta()) > 0.0f ? TouchState::Moved : TouchState::Stationary;
        return;
    }
    _screenPos = _prevScreenPos;
    // The total is in centimetres and sums the path, so moving away and back still counts. With
    // the default threshold of 0.1, a total of exactly 0.1 is a tap.
    _state = _totalDeltaMagnitude > _config.MinMovedDelta ? TouchState::Ended : TouchState::Tapped;
}

// Runs one update after the release, so the total can still be read while the state is Tapped or
// Ended. Hiding requested by WaitForRelease ends here too.
void TouchInput::OnEnd() {
    _state = TouchState::None;
    _isWaitingForRelease = false;
    _totalDeltaMagnitude = 0.0f;
}

glm::vec2 TouchInput::ScreenDelta() const {
    if (_screenPos && _prevScreenPos) return *_screenPos - *_prevScreenPos;
    return glm::vec2(0.0f);
}

float TouchInput::ScreenToReal() const {
    float dpi = Platform::Input::ScreenDpi();
    if (!(dpi > 0.0f)) {
        // A zero density would turn every delta into infinity and every touch into a drag.
        if (!_reportedNoDpi) {
            Platform::Log::Error("TouchInput: the screen reports no density; measuring with 160 dpi");
            _reportedNoDpi = true;
        }
        dpi = FALLBACK_DPI;
    }
    // An inch is 2.54 cm, so 160 dpi gives about 63 pixels per centimetre, and a 10-pixel move
    // measures about 0.16 cm.
    return dpi / 2.54f;
}

glm::vec2 TouchInput::Delta() const { return ScreenDelta() / ScreenToReal(); }

float TouchInput::DeltaMagnitude() const { return glm::length(Delta()); }

}  // namespace Pellomar::Inputs

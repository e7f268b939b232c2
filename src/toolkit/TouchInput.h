// A polled single-pointer tracker: follows one finger (or the left mouse button), keeps this and the
// previous frame's position, measures movement in centimetres from the screen density and tells taps
// from drags. It reads the current Engine's input; whoever owns it calls Update once per frame.
#pragma once
#include <glm/glm.hpp>
#include <optional>

#include "toolkit/TouchInputConfig.h"
#include "toolkit/TouchState.h"

namespace Pellomar::Inputs {

class TouchInput {
public:
    // Measuring density used when the screen reports none (0 dpi or less).
    static constexpr float FALLBACK_DPI = 160.0f;

    TouchInput() = default;
    explicit TouchInput(TouchInputConfig config) : _config(config) {}

    void Update();
    // Hides the current touch (or, with none in progress, the next one) until it has ended.
    void WaitForRelease() { _isWaitingForRelease = true; }

    TouchState State() const { return _isWaitingForRelease ? TouchState::None : _state; }
    const std::optional<glm::vec2>& ScreenPos() const { return _screenPos; }
    const std::optional<glm::vec2>& PrevScreenPos() const { return _prevScreenPos; }
    // Pixels since the previous frame.
    glm::vec2 ScreenDelta() const;
    // Centimetres since the previous frame.
    glm::vec2 Delta() const;
    float DeltaMagnitude() const;
    float TotalDeltaMagnitude() const { return _totalDeltaMagnitude; }

private:
    // Pixels per centimetre.
    float ScreenToReal() const;
    void UpdateTouchPhase();
    void OnStart();
    void OnActive();
    void OnEnd();
    std::optional<glm::vec2> GetScreenInputPos();
    std::optional<glm::vec2> GetScreenTouchPos();

    int _lastFingerId = -1;
    TouchInputConfig _config;
    TouchState _state = TouchState::None;
    bool _isWaitingForRelease = false;
    std::optional<glm::vec2> _prevScreenPos;
    std::optional<glm::vec2> _screenPos;
    float _totalDeltaMagnitude = 0.0f;
    // The zero-density fallback is reported once per tracker, not every frame.
    mutable bool _reportedNoDpi = false;
};

}  // namespace Pellomar::Inputs

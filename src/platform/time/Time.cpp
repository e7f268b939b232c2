/*
 * Advances the static frame clock once per BeginFrame call and restores its defaults on Reset.
 */
#include "platform/time/Time.h"

namespace Platform {

void Time::BeginFrame(float unscaledDelta) {
    if (unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    _unscaledDelta = unscaledDelta;
    // At scale 0.5, a delta of 0.02 advances scaled time by 0.01.
    _delta = unscaledDelta * _timeScale;
    _unscaledTime += unscaledDelta;
    _time += _delta;
    ++_frameCount;
}

void Time::Reset() {
    _delta = _unscaledDelta = _time = _unscaledTime = 0.0f;
    _timeScale = 1.0f;
    _fixedDelta = 1.0f / 50.0f;
    _targetFrameRate = -1;
    _frameCount = 0;
}

}  // namespace Platform

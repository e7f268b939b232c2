// The frame clock: scaled and unscaled delta, time since start, time scale, target frame rate and the
// fixed physics step. The Engine advances it once per frame; everything else only reads it.
#pragma once
#include <cstdint>

namespace Platform {

class Time {
public:
    static float DeltaTime() { return _delta; }
    static float UnscaledDeltaTime() { return _unscaledDelta; }
    static float TimeSinceStart() { return _time; }  // scaled
    static float UnscaledTimeSinceStart() { return _unscaledTime; }
    static float TimeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
    static float FixedDeltaTime() { return _fixedDelta; }
    static void SetFixedDeltaTime(float step) { _fixedDelta = step > 0.0f ? step : _fixedDelta; }
    static int TargetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    static std::uint64_t FrameCount() { return _frameCount; }

    // Called by the Engine at the start of a frame with the real time that passed.
    static void BeginFrame(float unscaledDelta);
    // Back to the state of a fresh process (tests).
    static void Reset();

private:
    static inline float _delta = 0.0f;
    static inline float _unscaledDelta = 0.0f;
    static inline float _time = 0.0f;
    static inline float _unscaledTime = 0.0f;
    static inline float _timeScale = 1.0f;
    static inline float _fixedDelta = 1.0f / 50.0f;
    static inline int _targetFrameRate = -1;
    static inline std::uint64_t _frameCount = 0;
};

}  // namespace Platform

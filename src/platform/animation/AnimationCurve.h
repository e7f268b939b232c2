// A keyframed float curve: keys with in/out tangents joined by cubic Hermite segments, and what happens
// before the first and after the last key (clamp, loop, ping-pong). Pure data; it drives nothing itself.
#pragma once
#include <span>
#include <vector>

#include "platform/scene/EnumNames.h"

namespace Platform {

struct Keyframe {
    float Time = 0.0f;
    float Value = 0.0f;
    float InTangent = 0.0f;   // slope arriving at the key
    float OutTangent = 0.0f;  // slope leaving the key

    template <class V>
    void Fields(V& v) {
        v("Time", Time);
        v("Value", Value);
        v("In", InTangent);
        v("Out", OutTangent);
    }
};

enum class CurveWrap { Clamp, Loop, PingPong };

template <>
struct EnumNames<CurveWrap> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"Clamp", "Loop", "PingPong"};
        return names;
    }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1) with flat tangents at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // The curve's value at time t; 0 for a curve without keys.
    float Evaluate(float t) const;

    const std::vector<Keyframe>& Keys() const { return _keys; }
    int KeyCount() const { return static_cast<int>(_keys.size()); }
    bool Empty() const { return _keys.empty(); }
    // Inserts a key keeping the keys sorted by time; returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
    void SetKeys(std::vector<Keyframe> keys);
    // Time of the last key minus time of the first (0 with fewer than two keys).
    float Duration() const;
    float StartTime() const { return _keys.empty() ? 0.0f : _keys.front().Time; }
    float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().Time; }

    CurveWrap PreWrap = CurveWrap::Clamp;
    CurveWrap PostWrap = CurveWrap::Clamp;

    template <class V>
    void Fields(V& v) {
        v("Keys", _keys);
        v("PreWrap", PreWrap);
        v("PostWrap", PostWrap);
        // Data may list keys in any order; evaluation needs them sorted.
        if constexpr (requires { v.Reads(); })
            if (v.Reads()) Sort();
    }

private:
    void Sort();
    float WrapTime(float t) const;

    std::vector<Keyframe> _keys;
};

}  // namespace Platform

/*
 * Keeps keyframes sorted by time and evaluates the curve between them. The constructor, SetKeys
 * and AddKey each restore the order, because Evaluate finds its segment by binary search. Evaluate
 * first maps the time into the range of the keys with WrapTime, then blends the two keys around
 * it.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Platform {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) { Sort(); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope; a single key holding the end value is
    // returned instead.
    if (t1 == t0) return Constant(t0, t1, v1);
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t1 == t0) return Constant(t0, t1, v1);
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    if (t1 == t0) return AnimationCurve({{t0, value, 0.0f, 0.0f}});
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

void AnimationCurve::Sort() {
    // Stable, so keys sharing a time stay in the order given. That order matters: the last of them
    // supplies the value from that time on.
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // A new key goes after existing ones at the same time, matching what Sort does.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), key.Time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    it = _keys.insert(it, key);
    return static_cast<int>(it - _keys.begin());
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    _keys = std::move(keys);
    Sort();
}

float AnimationCurve::Duration() const {
    return _keys.size() < 2 ? 0.0f : _keys.back().Time - _keys.front().Time;
}

float AnimationCurve::WrapTime(float t) const {
    const float start = _keys.front().Time, end = _keys.back().Time, length = end - start;
    const bool before = t < start;
    if (!before && t <= end) return t;
    const CurveWrap mode = before ? PreWrap : PostWrap;
    // A curve without length cannot repeat, and fmod by zero would give NaN, so it clamps too.
    if (mode == CurveWrap::Clamp || length <= 0.0f) return before ? start : end;
    const float local = t - start;
    if (mode == CurveWrap::Loop) {
        float m = std::fmod(local, length);
        // fmod keeps the sign of its input: with keys from 0 to 2, t = -0.5 gives -0.5, which
        // moves to 1.5.
        if (m < 0.0f) m += length;
        return start + m;
    }
    // One round is there and back. With keys from 0 to 2, t = 3 gives m = 3, which is past 2, so
    // the result is 4 - 3 = 1.
    float m = std::fmod(std::abs(local), 2.0f * length);
    return start + (m <= length ? m : 2.0f * length - m);
}

float AnimationCurve::Evaluate(float t) const {
    if (_keys.empty()) return 0.0f;
    if (_keys.size() == 1 || !std::isfinite(t)) return _keys.front().Value;
    t = WrapTime(t);
    auto hi = std::upper_bound(_keys.begin(), _keys.end(), t,
                               [](float x, const Keyframe& k) { return x < k.Time; });
    if (hi == _keys.begin()) return _keys.front().Value;
    // Reached when t is exactly the last key's time, as upper_bound looks for a strictly later
    // key.
    if (hi == _keys.end()) return _keys.back().Value;
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    const float dt = b.Time - a.Time;
    if (dt <= 0.0f) return b.Value;
    // A non-finite tangent marks a stepped segment: hold the left value.
    if (!std::isfinite(a.OutTangent) || !std::isfinite(b.InTangent)) return a.Value;
    const float s = (t - a.Time) / dt, s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Cubic Hermite blend. Tangents are slopes per unit of time while s runs from 0 to 1, hence
    // the factor dt.
    return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
}

}  // namespace Platform

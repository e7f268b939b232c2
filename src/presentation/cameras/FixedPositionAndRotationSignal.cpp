/*
 * Samples six animation curves into one position and one rotation for an impulse. GetSignal scales
 * each axis by its multiplier, while SignalDuration looks only at key times, so a multiplier of 0
 * silences an axis without shortening the signal. Neither changes the object, and an axis without
 * keys adds nothing to either result.
 */
#include "presentation/cameras/FixedPositionAndRotationSignal.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Reflect.h"

namespace Vantrel::Tools {

void FixedPositionAndRotationSignal::Reflect(Platform::Reflector& r) {
    r.Field("XCurve", m_XCurve);
    r.Field("XMultiplier", XMultiplier);
    r.Field("YCurve", m_YCurve);
    r.Field("YMultiplier", YMultiplier);
    r.Field("ZCurve", m_ZCurve);
    r.Field("ZMultiplier", ZMultiplier);
    r.Field("XRotationCurve", m_XRotationCurve);
    r.Field("XRotationMultiplier", XRotationMultiplier);
    r.Field("YRotationCurve", m_YRotationCurve);
    r.Field("YRotationMultiplier", YRotationMultiplier);
    r.Field("ZRotationCurve", m_ZRotationCurve);
    r.Field("ZRotationMultiplier", ZRotationMultiplier);
}

float FixedPositionAndRotationSignal::AxisDuration(const Platform::AnimationCurve& curve) {
    // A single key spans no time, yet AxisValue still evaluates it.
    if (curve.KeyCount() < 2) return 0.0f;
    // Counts from the first key rather than from time 0: keys at 0.25 and 1.0 give 0.75.
    return curve.Keys().back().Time - curve.Keys().front().Time;
}

float FixedPositionAndRotationSignal::AxisValue(const Platform::AnimationCurve& curve, float time) {
    if (curve.Empty()) return 0.0f;
    return curve.Evaluate(time);
}

float FixedPositionAndRotationSignal::SignalDuration() const {
    float d = AxisDuration(m_XCurve);
    for (const auto* c : {&m_YCurve, &m_ZCurve, &m_XRotationCurve, &m_YRotationCurve, &m_ZRotationCurve})
        d = std::max(d, AxisDuration(*c));
    return d;
}

void FixedPositionAndRotationSignal::GetSignal(float t, glm::vec3& pos, glm::quat& rot) const {
    const glm::vec3 euler(XRotationMultiplier * AxisValue(m_XRotationCurve, t),
                          YRotationMultiplier * AxisValue(m_YRotationCurve, t),
                          ZRotationMultiplier * AxisValue(m_ZRotationCurve, t));
    // The curves hold degrees, while glm builds a quaternion from Euler angles in radians.
    rot = glm::quat(glm::radians(euler));
    pos = glm::vec3(XMultiplier * AxisValue(m_XCurve, t), YMultiplier * AxisValue(m_YCurve, t),
                    ZMultiplier * AxisValue(m_ZCurve, t));
}

}  // namespace Vantrel::Tools

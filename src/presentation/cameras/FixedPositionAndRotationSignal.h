// An impulse signal made of six curves (position x/y/z, rotation x/y/z in degrees), each with a
// multiplier. Pure data for impulse sources; it lasts as long as its longest curve.
#pragma once
#include "platform/animation/AnimationCurve.h"
#include "platform/cameras/ImpulseSignal.h"

namespace Vantrel::Tools {

class FixedPositionAndRotationSignal : public Platform::ImpulseSignal {
public:
    // A curve without keys counts as missing.
    Platform::AnimationCurve m_XCurve;
    float XMultiplier = 1.0f;
    Platform::AnimationCurve m_YCurve;
    float YMultiplier = 1.0f;
    Platform::AnimationCurve m_ZCurve;
    float ZMultiplier = 1.0f;
    Platform::AnimationCurve m_XRotationCurve;
    float XRotationMultiplier = 1.0f;
    Platform::AnimationCurve m_YRotationCurve;
    float YRotationMultiplier = 1.0f;
    Platform::AnimationCurve m_ZRotationCurve;
    float ZRotationMultiplier = 1.0f;

    float SignalDuration() const override;
    void GetSignal(float timeSinceSignalStart, glm::vec3& pos, glm::quat& rot) const override;

    static float AxisDuration(const Platform::AnimationCurve& curve);
    static float AxisValue(const Platform::AnimationCurve& curve, float time);

    void Reflect(Platform::Reflector& r) override;
};

}  // namespace Vantrel::Tools

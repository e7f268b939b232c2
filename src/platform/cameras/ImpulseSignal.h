// What an impulse plays: a signal of position and rotation offsets over time with a duration. The base
// is a data asset that games derive from (GetSignal, SignalDuration); CurveImpulseSignal is the
// stock one, a single curve moving the camera along the impulse's direction.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/animation/AnimationCurve.h"
#include "platform/assets/DataAsset.h"

namespace Platform {

class ImpulseSignal : public DataAsset {
public:
    // Seconds after which the signal is over.
    virtual float SignalDuration() const = 0;
    // The raw signal, t seconds after the impulse began. A signal is authored for an impulse of
    // velocity (0, -1, 0): the impulse turns it onto its own direction and scales it by its speed.
    virtual void GetSignal(float t, glm::vec3& position, glm::quat& rotation) const = 0;
};

class CurveImpulseSignal : public ImpulseSignal {
public:
    AnimationCurve Curve;
    float Duration = 0.0f;  // seconds; 0: the curve's last key time

    float SignalDuration() const override { return Duration > 0.0f ? Duration : Curve.EndTime(); }
    void GetSignal(float t, glm::vec3& position, glm::quat& rotation) const override {
        position = glm::vec3(0.0f, -Curve.Evaluate(t), 0.0f);
        rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }

    void Reflect(Reflector& r) override;
};

}  // namespace Platform

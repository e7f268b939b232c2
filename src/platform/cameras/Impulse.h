// Camera impulses: a source raises one (a signal, a velocity, a start time) into the process-wide
// channel, and every virtual camera with a listener adds the sum of the running impulses to its pose
// until each signal's duration is over. Time is scaled game time.
#pragma once
#include <memory>
#include <vector>

#include "platform/cameras/ImpulseSignal.h"
#include "platform/scene/Component.h"

namespace Platform {

class ImpulseChannel {
public:
    struct Impulse {
        std::shared_ptr<const ImpulseSignal> Signal;
        glm::vec3 Velocity{0.0f, -1.0f, 0.0f};
        float StartTime = 0.0f;
        float Duration = 0.0f;
    };

    static void Add(Impulse impulse);
    // The summed offsets of every impulse running at `now`; finished impulses are dropped.
    static void Evaluate(float now, glm::vec3& position, glm::quat& rotation);
    static int ActiveCount();
    static void Clear();
};

class ImpulseSource : public Component {
public:
    // Any signal set by code wins; data names a curve signal asset.
    std::shared_ptr<ImpulseSignal> Signal;
    std::shared_ptr<CurveImpulseSignal> CurveSignal;
    glm::vec3 DefaultVelocity{0.0f, -1.0f, 0.0f};
    float AmplitudeGain = 1.0f;  // multiplies the velocity
    float Duration = 0.0f;       // seconds; 0: the signal's own duration

    void GenerateImpulse() { GenerateImpulse(DefaultVelocity); }
    void GenerateImpulse(const glm::vec3& velocity);

    void Reflect(Reflector& r) override;
};

class ImpulseListener : public Component {
public:
    float Gain = 1.0f;

    // The offsets to add to the camera now (scaled by Gain).
    void Sample(glm::vec3& position, glm::quat& rotation) const;

    void Reflect(Reflector& r) override;
};

}  // namespace Platform

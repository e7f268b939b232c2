/*
 * Keeps one list of running impulses for the process. A source stamps an impulse with the current
 * time and adds it; a listener evaluates the list at the current time, which also removes the
 * finished entries, and scales the sum by its own gain. Each impulse turns and scales its signal's
 * position offset by its velocity, while the rotations are multiplied together.
 */
#include "platform/cameras/Impulse.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace Platform {

PLATFORM_COMPONENT(ImpulseSource);
PLATFORM_COMPONENT(ImpulseListener);

namespace {
std::vector<ImpulseChannel::Impulse>& Running() {
    static std::vector<ImpulseChannel::Impulse> list;
    return list;
}
// Keeps the axis and multiplies the angle: 10 degrees at a gain of 0.5 gives 5. A near-zero angle
// has no usable axis, so it returns the identity.
glm::quat ScaleRotation(const glm::quat& q, float gain) {
    // Scaling an angle by the impulse's strength: slerp past 1 extrapolates along the same axis.
    const glm::quat id(1.0f, 0.0f, 0.0f, 0.0f);
    const float angle = glm::angle(q);
    if (angle < 1e-6f) return id;
    return glm::angleAxis(angle * gain, glm::axis(q));
}
}  // namespace

void CurveImpulseSignal::Reflect(Reflector& r) {
    r.Field("Curve", Curve);
    r.Field("Duration", Duration);
}

void ImpulseChannel::Add(Impulse impulse) {
    // An impulse without a signal or with no positive duration is dropped silently.
    if (!impulse.Signal || impulse.Duration <= 0.0f) return;
    Running().push_back(std::move(impulse));
}

void ImpulseChannel::Evaluate(float now, glm::vec3& position, glm::quat& rotation) {
    position = glm::vec3(0.0f);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    auto& list = Running();
    std::erase_if(list, [now](const Impulse& i) { return now - i.StartTime > i.Duration; });
    for (const auto& i : list) {
        const float t = now - i.StartTime;
        // An impulse whose start lies ahead of now stays in the list but adds nothing yet.
        if (t < 0.0f) continue;
        glm::vec3 p;
        glm::quat q;
        i.Signal->GetSignal(t, p, q);
        const float gain = glm::length(i.Velocity);
        if (gain < 1e-6f) continue;
        // The turn takes straight down onto the velocity's direction. For velocity (3, 0, 0) it is
        // 90 degrees about Z, and a signal offset of (0, -0.1, 0) becomes (0.3, 0, 0).
        const glm::vec3 dir = i.Velocity / gain, down(0.0f, -1.0f, 0.0f);
        glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
        // Straight up is opposite to down, where the cross product vanishes and gives no axis, so
        // a half turn about X is used.
        if (glm::dot(dir, down) < -0.9999f)
            turn = glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
        else
            turn = glm::angleAxis(std::acos(glm::clamp(glm::dot(down, dir), -1.0f, 1.0f)),
                                  glm::length(glm::cross(down, dir)) > 1e-6f
                                      ? glm::normalize(glm::cross(down, dir))
                                      : glm::vec3(1.0f, 0.0f, 0.0f));
        position += gain * (turn * p);
        rotation = ScaleRotation(q, gain) * rotation;
    }
}

int ImpulseChannel::ActiveCount() { return static_cast<int>(Running().size()); }
void ImpulseChannel::Clear() { Running().clear(); }

void ImpulseSource::GenerateImpulse(const glm::vec3& velocity) {
    std::shared_ptr<ImpulseSignal> signal = Signal ? Signal : std::shared_ptr<ImpulseSignal>(CurveSignal);
    if (!signal) {
        Log::Error("impulse source on '" + (ObjectPtr() ? GetObject().Name() : std::string("?")) +
                   "' has no signal");
        return;
    }
    ImpulseChannel::Impulse i;
    i.Signal = signal;
    i.Velocity = velocity * AmplitudeGain;
    i.StartTime = Time::TimeSinceStart();
    // Fixed when the impulse is raised, so later changes to the source's Duration do not affect
    // it.
    i.Duration = Duration > 0.0f ? Duration : signal->SignalDuration();
    ImpulseChannel::Add(std::move(i));
}

void ImpulseSource::Reflect(Reflector& r) {
    r.Asset("Signal", CurveSignal);
    r.Field("DefaultVelocity", DefaultVelocity);
    r.Field("AmplitudeGain", AmplitudeGain);
    r.Field("Duration", Duration);
}

void ImpulseListener::Sample(glm::vec3& position, glm::quat& rotation) const {
    ImpulseChannel::Evaluate(Time::TimeSinceStart(), position, rotation);
    position *= Gain;
    rotation = ScaleRotation(rotation, Gain);
}

void ImpulseListener::Reflect(Reflector& r) { r.Field("Gain", Gain); }

}  // namespace Platform

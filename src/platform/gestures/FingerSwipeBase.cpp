/*
 * Checks a stroke's heading against the required angle and arc, and raises both events if it fits.
 * The check uses raw screen pixels; scaling applies only to the reported delta.
 */
#include "platform/gestures/FingerSwipeBase.h"

#include <cmath>

#include "platform/gestures/Gestures.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

PLATFORM_COMPONENT(FingerSwipeBase);

float FingerSwipeBase::HeadingOf(glm::vec2 d) {
    // Passing x before y measures clockwise from up: (1, 0) gives 90, and (-1, 0) gives -90,
    // returned as 270.
    float deg = glm::degrees(std::atan2(d.x, d.y));
    return deg < 0.0f ? deg + 360.0f : deg;
}

bool FingerSwipeBase::AngleIsValid(glm::vec2 screenDelta) const {
    if (_requiredArc < 0.0f) return true;
    if (screenDelta == glm::vec2(0.0f)) return false;
    // Wrapped to the shorter way round: heading 350 against 10 gives 340, then -20, which an arc
    // of 60 accepts.
    float diff = std::fmod(HeadingOf(screenDelta) - _requiredAngle, 360.0f);
    if (diff < -180.0f) diff += 360.0f;
    if (diff > 180.0f) diff -= 360.0f;
    // A hair of slack so an arc edge authored as a round number still accepts that exact heading.
    return std::abs(diff) <= _requiredArc * 0.5f + 1e-4f;
}

bool FingerSwipeBase::HandleFingerSwipe(Finger& finger, glm::vec2 screenFrom, glm::vec2 screenTo) {
    glm::vec2 delta = screenTo - screenFrom;
    if (!AngleIsValid(delta)) return false;
    OnSwipeFinger.Raise(finger);
    OnSwipeDelta.Raise(delta * Gestures::ScalingFactor());
    return true;
}

void FingerSwipeBase::Reflect(Reflector& r) {
    r.Field("RequiredAngle", _requiredAngle);
    r.Field("RequiredArc", _requiredArc);
}

}  // namespace Platform

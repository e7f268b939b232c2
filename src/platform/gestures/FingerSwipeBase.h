// The base of swipe detectors: a required direction with an arc around it, the angle check, and the
// swipe events raised when a swipe passes it. When a swipe happens (finger still down, or lifted) is
// the derived detector's choice; this base only judges and reports a given stroke.
#pragma once
#include <glm/glm.hpp>

#include "platform/events/Event.h"
#include "platform/gestures/Finger.h"
#include "platform/scene/Component.h"

namespace Platform {

class Reflector;

// Angles are screen headings in degrees: 0 points up (+y), 90 right, 180 down, 270 left.
class FingerSwipeBase : public Component {
public:
    FingerSwipeBase() = default;

    float RequiredAngle() const { return _requiredAngle; }
    void SetRequiredAngle(float degrees) { _requiredAngle = degrees; }
    // The width of the accepted cone around RequiredAngle, in degrees; negative accepts any direction.
    float RequiredArc() const { return _requiredArc; }
    void SetRequiredArc(float degrees) { _requiredArc = degrees; }

    // Whether a screen-space stroke points within the arc (its edges included). A zero stroke has no
    // direction and passes only when any direction is accepted.
    bool AngleIsValid(glm::vec2 screenDelta) const;
    // Judges the stroke from screenFrom to screenTo; when it passes, raises the swipe events and
    // returns true.
    bool HandleFingerSwipe(Finger& finger, glm::vec2 screenFrom, glm::vec2 screenTo);

    // The heading of a stroke (0 up, clockwise), in [0, 360).
    static float HeadingOf(glm::vec2 screenDelta);

    // Raised, in this order, for every swipe that passes: the finger, then the stroke in scaled pixels.
    Event<Finger&> OnSwipeFinger;
    Event<glm::vec2> OnSwipeDelta;

    void Reflect(Reflector& r) override;

protected:
    float _requiredAngle = 0.0f;
    float _requiredArc = -1.0f;
};

}  // namespace Platform

/*
 * Turns raw finger events into swipes while the finger is still on the screen. The down callback
 * stores the finger, each update filters it and measures its travel from the start point, and a
 * long enough travel goes to the swipe base as a start and an end position. After that the finger
 * is either dropped or given a new start point, so that the same touch can swipe again. The
 * first-swipe flag is static, so all detectors write the same one.
 */
#include "input/FingerSwipeWithoutFingerUpWaiting.h"

#include <glm/geometric.hpp>

#include "core/GameContext.h"
#include "core/config/GameConfig.h"
#include "input/SwipeGate.h"
#include "platform/gestures/Gestures.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Objects {

PLATFORM_COMPONENT(FingerSwipeWithoutFingerUpWaiting);

void FingerSwipeWithoutFingerUpWaiting::Reflect(Platform::Reflector& r) {
    Platform::FingerSwipeBase::Reflect(r);
    r.Inject(_game);
    r.Inject(_gameConfig);
    r.Inject(_fieldMover);
    r.Field("IgnoreStartedOverGui", IgnoreStartedOverGui);
    r.Field("IgnoreIsOverGui", IgnoreIsOverGui);
    r.Ref("RequiredSelectable", RequiredSelectable);
}

void FingerSwipeWithoutFingerUpWaiting::OnCreate() {
    // A selectable set in scene data is kept; otherwise one is looked up through the parents. If
    // none turns up, the selection filter is skipped.
    if (!RequiredSelectable)
        RequiredSelectable = Platform::Ref<Platform::FingerSelectable>(
            GetObject().GetComponentInParent<Platform::FingerSelectable>());
    currentFinger = nullptr;
}

void FingerSwipeWithoutFingerUpWaiting::OnEnable() {
    Platform::Gestures::OnFingerDown.Subscribe(this, &FingerSwipeWithoutFingerUpWaiting::HandleFingerDown);
    Platform::Gestures::OnFingerUp.Subscribe(this, &FingerSwipeWithoutFingerUpWaiting::HandleFingerUp);
    Platform::Gestures::OnFingerUpdate.Subscribe(this, &FingerSwipeWithoutFingerUpWaiting::HandleFingerSwipe);
}

void FingerSwipeWithoutFingerUpWaiting::OnDisable() {
    Platform::Gestures::OnFingerDown.Unsubscribe(this, &FingerSwipeWithoutFingerUpWaiting::HandleFingerDown);
    Platform::Gestures::OnFingerUp.Unsubscribe(this, &FingerSwipeWithoutFingerUpWaiting::HandleFingerUp);
    Platform::Gestures::OnFingerUpdate.Unsubscribe(this,
                                                   &FingerSwipeWithoutFingerUpWaiting::HandleFingerSwipe);
    // The finger record may be gone before this detector is enabled again.
    currentFinger = nullptr;
}

void FingerSwipeWithoutFingerUpWaiting::HandleFingerDown(Platform::Finger& finger) {
    currentFinger = &finger;
    _isFirstSwipeAfterFingerDown = true;
}

void FingerSwipeWithoutFingerUpWaiting::HandleFingerUp(Platform::Finger&) {
    currentFinger = nullptr;
    _isFirstSwipeAfterFingerDown = true;
}

void FingerSwipeWithoutFingerUpWaiting::HandleFingerSwipe(Platform::Finger& finger) {
    if (!currentFinger || currentFinger != &finger) return;
    if (IgnoreStartedOverGui && finger.StartedOverGui) return;
    if (IgnoreIsOverGui && finger.IsOverGui) return;
    if (RequiredSelectable && !RequiredSelectable->IsSelectedBy(finger)) return;

    const float swipeLength =
        glm::length(finger.ScreenPosition - finger.StartScreenPosition) * Platform::Gestures::ScalingFactor();
    // Travel exactly at the threshold is not yet a swipe: with a threshold of 50 and a scaling
    // factor of 0.5, 100 pixels give 50 and wait, while 102 give 51 and pass.
    if (!(swipeLength > Platform::Gestures::SwipeThreshold())) return;

    const bool fingerHold = _gameConfig ? _gameConfig->IsFingerHoldControlScheme
                                        : Configs::GameConfig().IsFingerHoldControlScheme;
    if (fingerHold) {
        const glm::vec2 delta = finger.ScreenPosition - finger.StartScreenPosition;
        const bool moverReady = _fieldMover && _fieldMover->State() == FieldMoverState::WaitingForUserInput;
        // Travel made while the mover is busy or absent is thrown away, so it cannot fire as a
        // swipe once the mover waits again. The delta is taken earlier because it would be zero
        // after this line. With a ready mover and a bad angle the start point stays, and the next
        // update judges the longer path.
        if (!moverReady) finger.StartScreenPosition = finger.ScreenPosition;
        const bool angleOk = AngleIsValid(delta);
        if (!moverReady || !angleOk) return;
        FingerSwipeBase::HandleFingerSwipe(finger, finger.StartScreenPosition, finger.ScreenPosition);
        // Moves only after the base has been given the old start; the next swipe needs a full
        // threshold of new travel.
        finger.StartScreenPosition = finger.ScreenPosition;
        _isFirstSwipeAfterFingerDown = false;
        return;
    }

    FingerSwipeBase::HandleFingerSwipe(finger, finger.StartScreenPosition, finger.ScreenPosition);
    // Later updates stop at the first check until a finger goes down again, so one touch is judged
    // once.
    currentFinger = nullptr;
}

}  // namespace Vantrel::Objects

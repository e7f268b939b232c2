/*
 * Merges two input paths into static events. Swipes come from the four detectors named in scene
 * data, through subscriptions made in OnCreate and removed in OnDestroy, and leave as OnSwipe with
 * a direction. Pointer presses are polled once per update and reported only while the game is in
 * the Playing state; detector swipes skip that test and are checked only against the time scale.
 */
#include "input/GameInput.h"

#include "core/GameContext.h"
#include "input/FingerSwipeWithoutFingerUpWaiting.h"
#include "platform/gestures/Gestures.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

namespace Vantrel::Objects {

PLATFORM_COMPONENT(GameInput);

void GameInput::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Ref("LeftSwipeHandler", _leftSwipeHandler);
    r.Ref("RightSwipeHandler", _rightSwipeHandler);
    r.Ref("TopSwipeHandler", _topSwipeHandler);
    r.Ref("BottomSwipeHandler", _bottomSwipeHandler);
}

void GameInput::SwipeLeft() { OnSwipe.Raise(Direction::Left); }
void GameInput::SwipeRight() { OnSwipe.Raise(Direction::Right); }
void GameInput::SwipeTop() { OnSwipe.Raise(Direction::Top); }
void GameInput::SwipeBottom() { OnSwipe.Raise(Direction::Bottom); }

bool GameInput::IsFirstSwipeAfterFingerDown() {
    return FingerSwipeWithoutFingerUpWaiting::IsFirstSwipeAfterFingerDown();
}

// Clears the flag so that a finger still held from before the load does not count as making a
// first swipe; the next finger down or up sets it again.
void GameInput::OnLevelLoaded() {
    BaseGameBehaviour::OnLevelLoaded();
    FingerSwipeWithoutFingerUpWaiting::SetIsFirstSwipeAfterFingerDown(false);
}

void GameInput::OnUpdate() {
    if (!_game || _game->State() != GameState::Playing) return;
    BaseGameBehaviour::OnUpdate();
    const glm::vec2 pointer = Platform::Input::PointerPosition();
    // At most one of the three events goes out per update. The release is not tested against the
    // GUI, so a press that began outside it and ended over a button still gets its OnMouseUp.
    if (Platform::Input::PointerDown() && !Platform::Gestures::IsPointOverGui(pointer))
        OnMouseDown.Raise();
    else if (Platform::Input::PointerUp())
        OnMouseUp.Raise();
    else if (Platform::Input::PointerHeld() && !Platform::Gestures::IsPointOverGui(pointer))
        OnMousePressed.Raise();
    CheckHotKeys();
}

// The detectors' swipe events are bound here, by the four fields that name them in scene data.
void GameInput::OnCreate() { BindDetectors(); }

void GameInput::OnDestroy() {
    UnbindDetectors();
    BaseGameBehaviour::OnDestroy();
}

void GameInput::BindDetectors() {
    const auto bind = [this](const Platform::Ref<FingerSwipeWithoutFingerUpWaiting>& detector,
                             void (GameInput::*swipe)()) {
        if (!detector) return;
        // While game time stands still (the pause card is up) a swipe is dropped, not kept for later.
        detector->OnSwipeFinger.Subscribe(Platform::EventKey(this), [this, swipe](Platform::Finger&) {
            if (Platform::Time::TimeScale() > 0.0f) (this->*swipe)();
        });
    };
    bind(_leftSwipeHandler, &GameInput::SwipeLeft);
    bind(_rightSwipeHandler, &GameInput::SwipeRight);
    bind(_topSwipeHandler, &GameInput::SwipeTop);
    bind(_bottomSwipeHandler, &GameInput::SwipeBottom);
}

// The subscribed lambdas hold a pointer to this object, so they must go before it does; the key
// matches the one used when binding.
void GameInput::UnbindDetectors() {
    for (auto* detector : {&_leftSwipeHandler, &_rightSwipeHandler, &_topSwipeHandler, &_bottomSwipeHandler})
        if (*detector) (*detector)->OnSwipeFinger.Unsubscribe(Platform::EventKey(this));
}

}  // namespace Vantrel::Objects

// The game's input service: turns the detectors' swipes into the game-wide OnSwipe with a Direction and
// reports raw pointer presses during play. Swipe detection is the detectors'; acting on it the mover's.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "core/Direction.h"
#include "platform/events/Event.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {

class FingerSwipeWithoutFingerUpWaiting;

class GameInput : public BaseGameBehaviour {
public:
    static inline Platform::Event<> OnMouseDown;
    static inline Platform::Event<> OnMouseUp;
    static inline Platform::Event<> OnMousePressed;
    static inline Platform::Event<Direction> OnSwipe;

    void OnLevelLoaded() override;
    void OnUpdate() override;

    // Bound by scene data to the four detectors' swipe events; they do not look at the game state.
    void SwipeLeft();
    void SwipeRight();
    void SwipeTop();
    void SwipeBottom();

    static bool IsFirstSwipeAfterFingerDown();

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    void CheckHotKeys() {}
    void BindDetectors();
    void UnbindDetectors();

    Platform::Ref<FingerSwipeWithoutFingerUpWaiting> _leftSwipeHandler;
    Platform::Ref<FingerSwipeWithoutFingerUpWaiting> _rightSwipeHandler;
    Platform::Ref<FingerSwipeWithoutFingerUpWaiting> _topSwipeHandler;
    Platform::Ref<FingerSwipeWithoutFingerUpWaiting> _bottomSwipeHandler;
};

}  // namespace Vantrel::Objects

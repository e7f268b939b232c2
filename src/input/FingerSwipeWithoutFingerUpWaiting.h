// A swipe detector that fires while the finger is still down: it follows one finger, judges it once it
// has travelled beyond the gesture threshold, and either stops (one-swipe scheme) or re-anchors and
// keeps following (finger-hold scheme). Direction and arc come from the swipe base; the move is the mover's.
#pragma once
#include <memory>

#include "core/Fwd.h"
#include "input/Fwd.h"
#include "platform/gestures/FingerSelectable.h"
#include "platform/gestures/FingerSwipeBase.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {

class FingerSwipeWithoutFingerUpWaiting : public Platform::FingerSwipeBase {
public:
    FingerSwipeWithoutFingerUpWaiting() = default;

    bool IgnoreStartedOverGui = true;
    bool IgnoreIsOverGui = false;
    Platform::Ref<Platform::FingerSelectable> RequiredSelectable;

    // Shared by every detector: whether the next swipe is the first since a finger went down or lifted.
    static bool IsFirstSwipeAfterFingerDown() { return _isFirstSwipeAfterFingerDown; }
    static void SetIsFirstSwipeAfterFingerDown(bool value) { _isFirstSwipeAfterFingerDown = value; }

    Platform::Finger* CurrentFinger() const { return currentFinger; }

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleFingerDown(Platform::Finger& finger);
    void HandleFingerUp(Platform::Finger& finger);
    void HandleFingerSwipe(Platform::Finger& finger);

    Platform::Ref<GameContext> _game;
    std::shared_ptr<Configs::GameConfig> _gameConfig;
    Platform::Ref<SwipeGate> _fieldMover;
    // Valid only between the finger's down and up callbacks, which clear it.
    Platform::Finger* currentFinger = nullptr;

    static inline bool _isFirstSwipeAfterFingerDown = false;
};

}  // namespace Vantrel::Objects

#include "platform/gestures/FingerSelectable.h"

#include "platform/engine/Engine.h"
#include "platform/gestures/Gestures.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

void FingerSelectable::Select(Finger* finger) {
    _isSelected = true;
    _finger = finger;
}

void FingerSelectable::Deselect() {
    _isSelected = false;
    _finger = nullptr;
}

void FingerSelectable::HandleFingerUp(Finger& finger) {
    if (_finger != &finger) return;
    _finger = nullptr;
    if (_deselectOnUp) _isSelected = false;
}

void FingerSelectable::Reflect(Reflector& r) { r.Field("DeselectOnUp", _deselectOnUp); }

void FingerSelectable::OnEnable() {
    if (Engine* engine = Engine::Current()) Gestures::Install(*engine);
    Gestures::OnFingerUp.Subscribe(this, &FingerSelectable::HandleFingerUp);
}

void FingerSelectable::OnDisable() {
    Gestures::OnFingerUp.Unsubscribe(this, &FingerSelectable::HandleFingerUp);
    // The finger record may be recycled while this is off; a stale pointer must not match a new finger.
    _finger = nullptr;
}

PLATFORM_COMPONENT(FingerSelectable);

}  // namespace Platform

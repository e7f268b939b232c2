// Something a finger can select: it remembers the selecting finger until that finger lifts, so
// gestures can require their finger to be the one holding it. Choosing what a finger selects (hit
// tests) is the caller's business.
#pragma once
#include "platform/gestures/Finger.h"
#include "platform/scene/Component.h"

namespace Platform {

class Reflector;

class FingerSelectable final : public Component {
public:
    FingerSelectable() = default;

    bool IsSelected() const { return _isSelected; }
    // The finger holding the selection (null when selected without one, or after it lifted).
    Finger* SelectingFinger() const { return _finger; }
    bool IsSelectedBy(const Finger& finger) const { return _isSelected && _finger == &finger; }
    void Select(Finger* finger = nullptr);
    void Deselect();

    // Whether the selection ends when its finger lifts (otherwise only the finger is forgotten).
    bool DeselectOnUp() const { return _deselectOnUp; }
    void SetDeselectOnUp(bool value) { _deselectOnUp = value; }

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleFingerUp(Finger& finger);

    bool _isSelected = false;
    bool _deselectOnUp = true;
    Finger* _finger = nullptr;
};

}  // namespace Platform

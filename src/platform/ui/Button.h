// A clickable UI element: an interactable switch, a click event and a small squash while it is held.
// It owns the click rule; which pointer press becomes a click is UiSystem's business, and the element
// needs a pointer-target graphic on its object or below it to be hit at all.
#pragma once
#include <glm/glm.hpp>

#include "platform/events/Event.h"
#include "platform/scene/Component.h"

namespace Platform {

class Button final : public Component {
public:
    Button() = default;

    // Raised once per accepted click, after the press state has ended.
    Event<> OnClick;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // Own switch, active and enabled, and every canvas group above allows interaction.
    bool IsInteractable() const;

    // Scale factor applied to the object while the pointer holds it down (1 for none).
    float PressedScale() const { return _pressedScale; }
    void SetPressedScale(float scale) { _pressedScale = scale; }

    // A click as a player would make it (drivers and tests): nothing when not interactable.
    // Returns whether the click was accepted.
    bool Press();
    int ClickCount() const { return _clickCount; }

    // Pointer held down on the button (called by UiSystem); the object's scale shows it.
    void BeginHold();
    void EndHold();
    bool IsHeld() const { return _held; }

    void OnDisable() override { EndHold(); }
    void Reflect(Reflector& r) override;

private:
    bool _interactable = true;
    float _pressedScale = 0.95f;
    bool _held = false;
    glm::vec3 _restScale{1.0f};
    int _clickCount = 0;
};

}  // namespace Platform

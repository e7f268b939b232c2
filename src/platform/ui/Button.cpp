/*
 * Decides whether a press counts as a click, and shows a held pointer by shrinking the object
 * until the hold ends.
 */
#include "platform/ui/Button.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Platform {

PLATFORM_COMPONENT(Button);

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetObject());
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    // Counted before the event is raised, so handlers already see this click in ClickCount().
    ++_clickCount;
    OnClick.Raise();
    return true;
}

void Button::BeginHold() {
    // A repeated begin would save the shrunken scale as the rest scale.
    if (_held || !ObjectPtr()) return;
    Transform& transform = GetTransform();
    _restScale = transform.LocalScale();
    transform.SetLocalScale(
        glm::vec3(_restScale.x * _pressedScale, _restScale.y * _pressedScale, _restScale.z));
    _held = true;
}

void Button::EndHold() {
    if (!_held) return;
    _held = false;
    if (ObjectPtr()) GetTransform().SetLocalScale(_restScale);
}

void Button::Reflect(Reflector& r) {
    r.Field("Interactable", _interactable);
    r.Field("PressedScale", _pressedScale);
}

}  // namespace Platform

/*
 * Answers colour, placement and visibility queries by looking through the owning object afresh on
 * each call. ObjectPtr() is tested before GetObject() is used, so a graphic without an object gets
 * its own alpha or null.
 */
#include "platform/ui/UiGraphic.h"

#include <algorithm>

#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

float UiGraphic::EffectiveAlpha() const {
    // SetAlpha stores what it is given, so the clamp happens here, before the groups multiply:
    // alpha 1.5 under groups totalling 0.5 gives 0.5, not 0.75.
    const float own = std::clamp(_colour.a, 0.0f, 1.0f);
    return ObjectPtr() ? own * CanvasGroup::EffectiveAlpha(GetObject()) : own;
}

glm::vec4 UiGraphic::DisplayColour() const { return {_colour.r, _colour.g, _colour.b, EffectiveAlpha()}; }

RectTransform* UiGraphic::GetRectTransform() const {
    return ObjectPtr() ? GetObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* UiGraphic::GetCanvas() const {
    return ObjectPtr() ? GetObject().GetComponentInParent<Canvas>() : nullptr;
}

bool UiGraphic::IsDisplayed() const { return IsActiveAndEnabled() && GetRectTransform() && GetCanvas(); }

bool UiGraphic::HitTest(glm::vec2 screenPoint) const {
    const RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

void UiGraphic::Reflect(Reflector& r) {
    r.Field("Colour", _colour);
    r.Field("RaycastTarget", _raycastTarget);
}

}  // namespace Platform

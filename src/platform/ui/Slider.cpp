/*
 * Holds a number within two bounds, keeps the fill and handle anchors matched to it, and raises an
 * event when it changes. Value changes pass through Store, and bound or rounding changes through
 * Settle; both update the visuals before any event is raised, so listeners see the finished state.
 * Drags are converted to a fraction and then take the same path as SetValue.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

PLATFORM_COMPONENT(Slider);

float Slider::Clamp(float value) const {
    // NaN would pass through std::clamp, so it becomes the lower bound first.
    if (std::isnan(value)) value = std::min(_minValue, _maxValue);
    // std::clamp requires its low limit not to exceed its high one, and the bounds may be
    // reversed.
    value = std::clamp(value, std::min(_minValue, _maxValue), std::max(_minValue, _maxValue));
    return _wholeNumbers ? std::round(value) : value;
}

// Clamped on read too, because Reflect can write the field directly.
float Slider::Value() const { return Clamp(_value); }

bool Slider::Store(float value) {
    const float before = Value();
    _value = Clamp(value);
    UpdateVisuals();
    return _value != before;
}

void Slider::SetValue(float value) {
    if (Store(value)) OnValueChanged.Raise(_value);
}

void Slider::SetValueWithoutNotify(float value) { Store(value); }

void Slider::SetMinValue(float value) {
    // Must be read before the bound changes, or Settle would have no old value to compare with.
    const float before = Value();
    _minValue = value;
    Settle(before);
}

void Slider::SetMaxValue(float value) {
    const float before = Value();
    _maxValue = value;
    Settle(before);
}

void Slider::SetWholeNumbers(bool whole) {
    const float before = Value();
    _wholeNumbers = whole;
    Settle(before);
}

void Slider::Settle(float before) {
    _value = Value();
    UpdateVisuals();
    if (_value != before) OnValueChanged.Raise(_value);
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero when the range is empty.
    if (_maxValue == _minValue) return 0.0f;
    // Reversed bounds work because both signs flip: minimum 10, maximum 0 and value 4 give -6 /
    // -10 = 0.6.
    return (Value() - _minValue) / (_maxValue - _minValue);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(_minValue + (_maxValue - _minValue) * std::clamp(t, 0.0f, 1.0f));
}

bool Slider::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetObject());
}

void Slider::SetFillRect(Ref<RectTransform> fill) {
    _fillRect = std::move(fill);
    UpdateVisuals();
}

void Slider::SetHandleRect(Ref<RectTransform> handle) {
    _handleRect = std::move(handle);
    UpdateVisuals();
}

// Only the x anchors follow the value; y anchors are passed back unchanged so the vertical layout
// survives. Either reference may be empty.
void Slider::UpdateVisuals() const {
    const float t = NormalizedValue();
    if (RectTransform* fill = _fillRect.Get())
        fill->SetAnchors({0.0f, fill->AnchorMin().y}, {t, fill->AnchorMax().y});
    if (RectTransform* handle = _handleRect.Get())
        handle->SetAnchors({t, handle->AnchorMin().y}, {t, handle->AnchorMax().y});
}

void Slider::SetValueFromScreenPoint(glm::vec2 screenPoint) {
    const RectTransform* rect = ObjectPtr() ? GetObject().GetComponent<RectTransform>() : nullptr;
    glm::vec2 local;
    if (!rect || !rect->ScreenPointToLocalPoint(screenPoint, local)) return;
    const UiRect r = rect->Rect();
    if (r.Width <= 0.0f) return;
    // Local x is relative to the pivot, so the left edge is subtracted: width 200 with pivot 0.5
    // has its edge at -100, and local x 50 gives 150 / 200 = 0.75. Points beyond the ends are
    // clamped by SetNormalizedValue.
    SetNormalizedValue((local.x - r.X) / r.Width);
}

void Slider::Reflect(Reflector& r) {
    r.Field("MinValue", _minValue);
    r.Field("MaxValue", _maxValue);
    r.Field("Value", _value);
    r.Field("WholeNumbers", _wholeNumbers);
    r.Field("Interactable", _interactable);
    r.Ref("FillRect", _fillRect);
    r.Ref("HandleRect", _handleRect);
}

}  // namespace Platform

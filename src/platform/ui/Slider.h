// A value between a minimum and a maximum with a change event, optionally shown by a fill and a handle
// whose anchors follow the value, and draggable along its width. It owns the value and its clamping;
// pointer routing is UiSystem's.
#pragma once
#include <glm/glm.hpp>

#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {

class RectTransform;

// The bounds may come in either order; the value always lies between them. Main thread only.
class Slider final : public Component {
public:
    Slider() = default;

    // Raised with the new value whenever SetValue (or a drag) changes it.
    Event<float> OnValueChanged;

    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    // Changing a bound re-clamps the value (and notifies when that moves it).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);

    float Value() const;
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at the minimum, 1 at the maximum; 0 when the bounds are equal.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool IsInteractable() const;

    // Optional visuals: the fill's right anchor and the handle's anchors follow the value.
    void SetFillRect(Ref<RectTransform> fill);
    void SetHandleRect(Ref<RectTransform> handle);
    Ref<RectTransform> FillRect() const { return _fillRect; }
    Ref<RectTransform> HandleRect() const { return _handleRect; }

    // Sets the value from where a screen point lies across the slider's rectangle (a drag).
    void SetValueFromScreenPoint(glm::vec2 screenPoint);

    void OnCreate() override { UpdateVisuals(); }
    void Reflect(Reflector& r) override;

private:
    float Clamp(float value) const;
    bool Store(float value);
    // Re-clamps after a bound changed and notifies when that moved the value away from `before`.
    void Settle(float before);
    void UpdateVisuals() const;

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    float _value = 0.0f;
    bool _wholeNumbers = false;
    bool _interactable = true;
    Ref<RectTransform> _fillRect;
    Ref<RectTransform> _handleRect;
};

}  // namespace Platform

/*
 * Derives the drawable fraction and ring radii from raw settings, which stay unclamped because
 * they are corrected on each read.
 */
#include "platform/ui/CircularFill.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

PLATFORM_COMPONENT(CircularFill);

float CircularFill::DisplayedFill() const {
    // std::clamp would hand NaN straight back, since comparisons with it are false.
    if (std::isnan(_fillAmount)) return 0.0f;
    return std::clamp(_fillAmount, 0.0f, 1.0f);
}

float CircularFill::OuterRadius() const {
    const RectTransform* rect = GetRectTransform();
    if (!rect) return 0.0f;
    const glm::vec2 size = rect->Size();
    // A negative size delta can make the size negative, hence the floor at 0.
    return std::max(0.0f, std::min(size.x, size.y) * 0.5f);
}

float CircularFill::InnerRadius() const {
    const float outer = OuterRadius();
    // In a 100x60 element the outer radius is 30: thickness 20 leaves an inner radius of 10,
    // thickness 30 leaves 0.
    if (!(_thickness > 0.0f) || _thickness >= outer) return 0.0f;
    return outer - _thickness;
}

void CircularFill::Reflect(Reflector& r) {
    UiGraphic::Reflect(r);
    r.Field("FillAmount", _fillAmount);
    r.Field("Thickness", _thickness);
    r.Field("Clockwise", _clockwise);
    r.Field("StartAngle", _startAngle);
    r.Field("TrackColour", _trackColour);
}

}  // namespace Platform

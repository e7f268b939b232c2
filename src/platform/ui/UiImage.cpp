/*
 * Registers the image component, passes its data through a Reflector and keeps the fill fraction
 * in range on both ways in, setter and reflection.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>

#include "platform/image/Image.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

PLATFORM_COMPONENT(UiImage);

void UiImage::SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

bool UiImage::IsTextureReadable() const { return _texture && !_texture->Empty(); }

void UiImage::Reflect(Reflector& r) {
    UiGraphic::Reflect(r);
    r.Field("Sprite", _sprite);
    r.Field("Shape", _shape);
    r.Field("CornerRadius", _cornerRadius);
    r.Field("FillMethod", _fillMethod);
    r.Field("FillAmount", _fillAmount);
    r.Field("FillClockwise", _fillClockwise);
    r.Field("FillStartAngle", _fillStartAngle);
    // The reflector gets the field itself, bypassing SetFillAmount, so the range is restored here:
    // 1.7 becomes 1.
    _fillAmount = std::clamp(_fillAmount, 0.0f, 1.0f);
}

}  // namespace Platform

/*
 * Rect-transform helpers that return their argument, null included, so calls can be nested.
 */
#include "presentation/ui/UIExtensions.h"

namespace Pellomar::Extensions::UIExtensions {

Platform::RectTransform* SetMinMaxX(Platform::RectTransform* rectTransform, float min, float max) {
    if (!rectTransform) return rectTransform;
    // Anchors are set as pairs, so the current y values are passed back unchanged.
    rectTransform->SetAnchors({min, rectTransform->AnchorMin().y}, {max, rectTransform->AnchorMax().y});
    return rectTransform;
}

Platform::RectTransform* ResetAnchoredPos(Platform::RectTransform* rectTransform) {
    if (rectTransform) rectTransform->SetAnchoredPosition({0.0f, 0.0f});
    return rectTransform;
}

}  // namespace Pellomar::Extensions::UIExtensions

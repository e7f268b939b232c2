/*
 * Converts the safe rectangle reported in pixels into anchor fractions for the panel looked up on
 * creation. Updates poll the rectangle and write the anchors only when it differs from the
 * remembered one; disabling resets that memory to a default rectangle, so the next update compares
 * afresh.
 */
#include "toolkit/SafeArea.h"

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Screen.h"

namespace Pellomar::SafeArea {

void SafeArea::OnCreate() {
    _panel = Platform::Ref<Platform::RectTransform>(rectTransform());
    if (!_panel) {
        Platform::Log::Error("Cannot apply safe area - no RectTransform found on " + GetObject().Name());
        return;
    }
    // Open the per-frame gate: nothing initialises UI templates' helpers.
    _inited = true;
}

void SafeArea::OnDisable() { _lastSafeArea = {}; }

void SafeArea::OnUpdate() {
    if (!_panel) return;
    const Platform::UiRect area = GetSafeArea();
    if (area != _lastSafeArea) ApplySafeArea(area);
}

Platform::UiRect SafeArea::GetSafeArea() const { return Platform::Screen::SafeArea(); }

void SafeArea::ApplySafeArea(Platform::UiRect rect) {
    glm::vec2 anchorMin(0.0f);
    glm::vec2 anchorMax(1.0f);
    // Remember the rectangle as reported, before the axis switches below alter it; a stored
    // altered copy could differ from the reported one on every update and rewrite the anchors each
    // time.
    _lastSafeArea = rect;
    const float width = static_cast<float>(Platform::Screen::Width());
    const float height = static_cast<float>(Platform::Screen::Height());
    // An axis switched off counts as the full screen, so its edges resolve to 0 and 1 even when
    // chosen.
    if (!_x) {
        rect.X = 0.0f;
        rect.Width = width;
    }
    if (!_y) {
        rect.Y = 0.0f;
        rect.Height = height;
    }
    // On a 1000-pixel-wide screen, X 50 and Width 900 give anchors 0.05 and 0.95.
    if (_left) anchorMin.x = rect.X / width;
    if (_right) anchorMax.x = (rect.X + rect.Width) / width;
    if (_bottom) anchorMin.y = rect.Y / height;
    if (_top) anchorMax.y = (rect.Y + rect.Height) / height;
    _panel->SetAnchorMin(anchorMin);
    _panel->SetAnchorMax(anchorMax);
}

void SafeArea::Reflect(Platform::Reflector& r) {
    BaseUIBehaviour::Reflect(r);
    r.Field("X", _x);
    r.Field("Y", _y);
    r.Field("Left", _left);
    r.Field("Right", _right);
    r.Field("Bottom", _bottom);
    r.Field("Top", _top);
}

PLATFORM_COMPONENT(SafeArea);

}  // namespace Pellomar::SafeArea

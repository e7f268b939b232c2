// The 2D layout of a UI element, kept next to its object's Transform: anchors in the parent's rectangle,
// pivot, anchored position and size delta, and the rectangles they produce. It owns the layout numbers
// and writes the Transform's local x and y from them; rotation, scale and z stay the Transform's own.
#pragma once
#include <array>
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UiRect.h"

namespace Platform {

class SceneObject;

// Layout follows the usual anchor model. With the parent's rectangle P (in the parent's local space):
//   anchor box   = P.min + P.size * anchorMin  ..  P.min + P.size * anchorMax
//   size         = anchor box size + sizeDelta
//   local x, y   = anchor box point at `pivot` + anchoredPosition   (the Transform's local position)
//   Rect()       = (-pivot * size, size), in the element's own space
// An element whose parent has no RectTransform measures against an empty rectangle at the parent's
// origin. The anchored position is the Transform's position seen from the anchors: moving the Transform
// (a tween, SetPosition) moves the anchored position, and a change of anchors, pivot or of the
// parent's size keeps the anchored position and moves the Transform, lazily, on the next query or
// UiSystem::Layout. Main thread only.
class RectTransform final : public Component {
public:
    RectTransform() = default;

    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    glm::vec2 Pivot() const { return _pivot; }
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(glm::vec2 anchor);
    void SetAnchorMax(glm::vec2 anchor);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 pivot);
    void SetSizeDelta(glm::vec2 sizeDelta);

    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 position);

    // Edges relative to the anchor box: offsetMin = lower-left corner minus the anchor box's lower-left
    // corner, offsetMax likewise for the upper-right. Setting one keeps the other edge where it is.
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);

    // Size of the element in its own units.
    glm::vec2 Size() const;
    // The element's rectangle in its own space, relative to its pivot.
    UiRect Rect() const;
    // The same rectangle in the parent's local space (where the Transform's local position lives).
    UiRect RectInParent() const;
    // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The bounding box of the world corners' x and y. Under a screen-space canvas world units are
    // screen pixels, so this is where the element is on screen.
    UiRect ScreenRect() const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // Converts a screen pixel into the element's own space (relative to its pivot), for a screen-space
    // canvas (no camera). False when the element is collapsed to nothing (zero scale).
    bool ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const;

    // The RectTransform of the parent object, or null.
    RectTransform* ParentRect() const;

    // Brings the Transform's local x and y up to date with the layout (see the class comment).
    void Sync() const;
    // Sync of every ancestor from the root canvas down and then this one: what world queries need.
    void SyncChain() const;

    void OnCreate() override { Sync(); }
    void Reflect(Reflector& r) override;

private:
    glm::vec2 AnchorReference() const;
    void Unbind();

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _sizeDelta{100.0f};
    // Authoritative only until the Transform has been positioned from it (unbound); afterwards the
    // Transform holds the position and this is refreshed only for copies and data.
    glm::vec2 _anchoredPosition{0.0f};

    mutable bool _bound = false;
    mutable glm::vec2 _lastReference{0.0f};
    mutable Ref<SceneObject> _lastParent;
};

}  // namespace Platform

/*
 * Computes a UI element's rectangle from its parent's and keeps the object's Transform in step
 * with it. Sizes are worked out recursively up the parent chain on each call, with nothing cached.
 * Sync is the hub: it compares the current anchor reference with the one it last saw and moves the
 * Transform by the difference, so position queries and layout setters call it first. World and
 * screen queries use SyncChain instead, because a stale ancestor would displace the result.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace Platform {

PLATFORM_COMPONENT(RectTransform);

RectTransform* RectTransform::ParentRect() const {
    SceneObject* object = ObjectPtr();
    if (!object || !object->Parent()) return nullptr;
    return object->Parent()->GetComponent<RectTransform>();
}

// With a parent 200 wide, anchors 0 and 1 and a size delta of -20, the width is 200 * 1 - 20 =
// 180. Equal anchors cancel the parent's size and leave just the delta.
glm::vec2 RectTransform::Size() const {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.0f);
    return parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
}

// The point, in the parent's space, that the anchored position is measured from. For a 200x100
// parent with pivot 0.5, the parent's minimum is (-100, -50), so both anchors at (1, 1) give (100,
// 50).
glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return glm::vec2(0.0f);
    const glm::vec2 parentSize = parent->Size();
    const glm::vec2 parentMin = -parent->_pivot * parentSize;
    const glm::vec2 anchorAtPivot = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    return parentMin + parentSize * anchorAtPivot;
}

void RectTransform::Sync() const {
    SceneObject* object = ObjectPtr();
    if (!object) return;
    Transform& transform = object->GetTransform();
    SceneObject* parent = object->Parent();
    const glm::vec2 reference = AnchorReference();
    glm::vec3 local = transform.LocalPosition();
    // The first Sync with an object places the Transform from the stored number; from then on the
    // Transform holds the position.
    if (!_bound) {
        local.x = reference.x + _anchoredPosition.x;
        local.y = reference.y + _anchoredPosition.y;
        transform.SetLocalPosition(local);
        _bound = true;
    } else if (_lastParent.Get() != parent) {
        // Re-parented: the Transform already says where the element is now; only the reference moves.
    } else if (reference != _lastReference) {
        // Adding the difference, rather than recomputing from _anchoredPosition, keeps moves made
        // directly on the Transform. If the reference goes from 100 to 150, a local x of 110
        // becomes 160 and the anchored 10 is unchanged.
        local.x += reference.x - _lastReference.x;
        local.y += reference.y - _lastReference.y;
        transform.SetLocalPosition(local);
    }
    // Recorded on every path, re-parenting included, so the next Sync measures from the current
    // parent and not the old one.
    _lastReference = reference;
    _lastParent = Ref<SceneObject>(parent);
}

// Needs an object on this element, which both callers here check first. The chain ends at the
// first ancestor whose parent has no RectTransform. The canvas is refreshed before any Sync
// because the outermost size feeds the anchor references below it.
void RectTransform::SyncChain() const {
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r; r = r->ParentRect()) chain.push_back(r);
    // The outermost element is sized by its canvas, which follows the screen.
    if (Canvas* canvas = chain.back()->GetObject().GetComponent<Canvas>()) canvas->Refresh();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

// Copies the live position back into _anchoredPosition, then lets the next Sync place the
// Transform from that field again.
void RectTransform::Unbind() {
    if (_bound) _anchoredPosition = AnchoredPosition();
    _bound = false;
}

glm::vec2 RectTransform::AnchoredPosition() const {
    if (!_bound) {
        if (!ObjectPtr()) return _anchoredPosition;
        Sync();
    } else {
        Sync();
    }
    // Sync has just refreshed _lastReference, so the subtraction uses the current anchors and
    // parent size.
    const glm::vec3 local = GetObject().GetTransform().LocalPosition();
    return glm::vec2(local.x, local.y) - _lastReference;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    if (!ObjectPtr()) {
        _anchoredPosition = position;
        return;
    }
    // Brings _lastReference up to date before it is used below; it also binds an element that was
    // still unbound, so a later Sync won't overwrite the new position.
    Sync();
    Transform& transform = GetObject().GetTransform();
    glm::vec3 local = transform.LocalPosition();
    local.x = _lastReference.x + position.x;
    local.y = _lastReference.y + position.y;
    transform.SetLocalPosition(local);
}

void RectTransform::SetAnchorMin(glm::vec2 anchor) { SetAnchors(anchor, _anchorMax); }
void RectTransform::SetAnchorMax(glm::vec2 anchor) { SetAnchors(_anchorMin, anchor); }

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Sync();  // settle the position against the old anchors first, so the anchored position is kept
    _anchorMin = min;
    _anchorMax = max;
    Sync();
}

// The anchored position survives, so the rectangle itself shifts: at width 100 with equal anchors,
// going from pivot 0.5 to 0 moves its span from -50..50 to 0..100 around the same point.
void RectTransform::SetPivot(glm::vec2 pivot) {
    Sync();
    _pivot = pivot;
    Sync();
}

// No Sync is needed, since an element's own reference doesn't depend on its own size. Children
// pick up the change at their next Sync.
void RectTransform::SetSizeDelta(glm::vec2 sizeDelta) { _sizeDelta = sizeDelta; }

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - _sizeDelta * _pivot; }
glm::vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + _sizeDelta * (glm::vec2(1.0f) - _pivot);
}

// Size and position change together so that OffsetMax stays put. With pivot 0.5, delta 100 and
// position 0, setting -30 gives shift 20, delta 80 and position 10: the edges are then -30 and 50.
void RectTransform::SetOffsetMin(glm::vec2 offset) {
    const glm::vec2 shift = offset - OffsetMin();
    const glm::vec2 position = AnchoredPosition();
    _sizeDelta -= shift;
    SetAnchoredPosition(position + shift * (glm::vec2(1.0f) - _pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    const glm::vec2 shift = offset - OffsetMax();
    const glm::vec2 position = AnchoredPosition();
    _sizeDelta += shift;
    // Mirror of SetOffsetMin: the size grows by the shift, and moving by its pivot share holds the
    // lower-left edge still.
    SetAnchoredPosition(position + shift * _pivot);
}

UiRect RectTransform::Rect() const {
    const glm::vec2 size = Size();
    const glm::vec2 min = -_pivot * size;
    return {min.x, min.y, size.x, size.y};
}

// Only the translation is applied; the Transform's rotation and scale are not. Without an object
// there is no parent to measure from, so the stored position is used alone.
UiRect RectTransform::RectInParent() const {
    UiRect r = Rect();
    if (ObjectPtr()) {
        Sync();
        const glm::vec3 local = GetObject().GetTransform().LocalPosition();
        r.X += local.x;
        r.Y += local.y;
    } else {
        r.X += _anchoredPosition.x;
        r.Y += _anchoredPosition.y;
    }
    return r;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const UiRect r = Rect();
    std::array<glm::vec3, 4> corners{glm::vec3(r.X, r.Y, 0.0f), glm::vec3(r.X, r.Y + r.Height, 0.0f),
                                     glm::vec3(r.X + r.Width, r.Y + r.Height, 0.0f),
                                     glm::vec3(r.X + r.Width, r.Y, 0.0f)};
    if (!ObjectPtr()) return corners;
    SyncChain();
    const Transform& transform = GetObject().GetTransform();
    for (auto& c : corners) c = transform.TransformPoint(c);
    return corners;
}

UiRect RectTransform::ScreenRect() const {
    const auto corners = WorldCorners();
    glm::vec2 lo(corners[0]), hi(corners[0]);
    // Rotation or negative scale can put any corner at an extreme, so all four are compared.
    for (const auto& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    glm::vec2 local;
    // The conversion must come first: it fills local and, through SyncChain, refreshes the canvas
    // that Rect's size may depend on.
    return ScreenPointToLocalPoint(screenPoint, local) && Rect().Contains(local);
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const {
    if (!ObjectPtr()) return false;
    SyncChain();
    const glm::mat4& m = GetObject().GetTransform().LocalToWorld();
    // Solve m * (x, y, 0, 1) = (screen.x, screen.y, any z): the element's plane seen straight on.
    const glm::mat2 a{glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = glm::determinant(a);
    // Zero scale, or a turn that puts the plane edge-on, leaves nothing to invert; localPoint is
    // then left untouched.
    if (std::abs(det) < 1e-12f) return false;
    localPoint = glm::inverse(a) * (screenPoint - glm::vec2(m[3]));
    return true;
}

void RectTransform::Reflect(Reflector& r) {
    // Fields may be read or written here, so the live position must be in _anchoredPosition
    // beforehand, and a written value takes effect at the next Sync.
    Unbind();
    r.Field("AnchorMin", _anchorMin);
    r.Field("AnchorMax", _anchorMax);
    r.Field("Pivot", _pivot);
    r.Field("AnchoredPosition", _anchoredPosition);
    r.Field("SizeDelta", _sizeDelta);
}

}  // namespace Platform

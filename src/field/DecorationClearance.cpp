/*
 * Keeps the child decorations of this component's object from showing over the field, judging each
 * as a ball whose shadow is cast from the camera's eye onto the field's footprint. After a frame,
 * Prepare rebuilds the framed camera and footprint from FieldFraming's last result and captures
 * the children's authored state. Then either ShrinkMoving runs on each frame or PlaceStill runs
 * once per framing revision. Both ask Covers, and PlaceStill asks ClearPlace for a new spot.
 * Nothing happens until the framing has solved at least once.
 */
#include "field/DecorationClearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

#include "core/GameContext.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "presentation/cameras/GameCameras.h"

namespace Vantrel::Levels::Objects {

PLATFORM_COMPONENT(DecorationClearance);

namespace {

constexpr float NUDGE = 0.05f;

// How far along the ray from the eye through `centre` the footprint's plane at `height` lies.
float ShadowReach(const glm::vec3& eye, const glm::vec3& centre, float height) {
    // Similar triangles: with the eye at height 15, the centre at -5 and the plane at 0, the
    // result is 15 / 20 = 0.75, so a ball of radius 1.5 casts a shadow of radius 1.125. Callers
    // first rule out a centre level with the eye, which would divide by zero.
    return (eye.y - height) / (eye.y - centre.y);
}

}  // namespace

bool DecorationClearance::Covers(const FieldFootprint& f, const glm::vec3& eye, const glm::vec3& centre,
                                 float radius) {
    if (f.Empty || centre.y >= eye.y) return false;
    // The block tops and the block bottoms bound everything of the field the eye can see.
    for (float height : {f.Max.y, f.Min.y}) {
        const float k = ShadowReach(eye, centre, height);
        // Zero or less means the eye is level with or below this plane, so no shadow falls on it.
        if (k <= 0.0f) continue;
        const glm::vec3 g = eye + (centre - eye) * k;
        const float r = radius * k;
        if (g.x > f.Min.x - r && g.x < f.Max.x + r && g.z > f.Min.z - r && g.z < f.Max.z + r) return true;
    }
    return false;
}

bool DecorationClearance::ClearPlace(const FieldFootprint& f, const Platform::Camera& view,
                                     glm::vec2 viewport, const glm::vec3& centre, float radius,
                                     glm::vec3& place) {
    const glm::vec3 eye = view.Position;
    if (f.Empty || centre.y >= eye.y) return false;
    // For each side of the footprint, the least move along one ground axis after which the shadow
    // on both planes lies beyond that side.
    std::array<glm::vec3, 4> candidates{centre, centre, centre, centre};
    float right = -1e30f, left = 1e30f, far = -1e30f, near = 1e30f;
    for (float height : {f.Max.y, f.Min.y}) {
        const float k = ShadowReach(eye, centre, height);
        if (k <= 0.0f) return false;
        const float r = radius * k;
        // Solves for the centre whose shadow edge meets the footprint's edge; k stays the same
        // because the height does not change. With eye.x 0, Max.x 2, k 0.75 and r 1.125 the centre
        // goes to 3.125 / 0.75 + 0.05, about 4.22. Keeping the outermost answer of the two planes
        // clears both.
        right = std::max(right, eye.x + (f.Max.x + r - eye.x) / k + NUDGE);
        left = std::min(left, eye.x + (f.Min.x - r - eye.x) / k - NUDGE);
        far = std::max(far, eye.z + (f.Max.z + r - eye.z) / k + NUDGE);
        near = std::min(near, eye.z + (f.Min.z - r - eye.z) / k - NUDGE);
    }
    candidates[0].x = right;
    candidates[1].x = left;
    candidates[2].z = far;
    candidates[3].z = near;
    bool found = false;
    float best = 0.0f;
    for (const glm::vec3& c : candidates) {
        const glm::vec3 s = Platform::WorldToScreen(view, c, viewport);
        // Only the centre has to be on screen, and a depth of zero or less is behind the camera.
        // On equal moves the earlier candidate wins; place stays unwritten when none passes.
        if (s.z <= 0.0f || s.x < 0.0f || s.x > viewport.x || s.y < 0.0f || s.y > viewport.y) continue;
        const float move = glm::length(c - centre);
        if (!found || move < best) {
            best = move;
            place = c;
            found = true;
        }
    }
    return found;
}

void DecorationClearance::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_cameras);
    r.Field("Radius", Radius);
    r.Field("Margin", Margin);
    r.Field("Moving", Moving);
    r.Field("ShrinkSpeed", ShrinkSpeed);
}

void DecorationClearance::Collect() {
    const auto& children = GetObject().Children();
    // With an equal count the captured values stay, so positions and scales written since are not
    // mistaken for authored ones.
    if (children.size() == _items.size()) return;
    _items.clear();
    for (const auto& child : children) {
        Item item;
        item.Object = Platform::Ref<Platform::SceneObject>(child.get());
        item.AuthoredPosition = child->GetTransform().LocalPosition();
        item.AuthoredScale = child->GetTransform().LocalScale();
        item.AuthoredActive = child->ActiveSelf();
        _items.push_back(item);
    }
}

// Uses the authored scale, not the current one: a shrinking decoration would otherwise lose
// radius, cease to cover the field at its edge and start growing again.
float DecorationClearance::RadiusOf(const Item& item) const {
    float scale = GetObject().GetTransform().LossyScale().x * item.AuthoredScale.x;
    const auto& children = item.Object->Children();
    if (!children.empty()) scale *= children.front()->GetTransform().LocalScale().x;
    return Radius * std::abs(scale);
}

bool DecorationClearance::Prepare(FieldFootprint& footprint, Platform::Camera& view, FieldFraming*& framing) {
    if (!_game || !_cameras) return false;
    framing = _cameras->GetObject().GetComponent<FieldFraming>();
    Levels::Level* level = _game->CurrentLevel();
    Levels::Stage* stage = level ? level->Stage() : nullptr;
    Field* field = stage ? stage->Field() : nullptr;
    if (!framing || !framing->Camera() || framing->Revision() == 0 || !field) return false;
    // The framing measured the field when it framed it; the field does not change shape in between.
    footprint = framing->FramedFootprint().Grown(Margin - framing->Margin);
    const Platform::VirtualCamera& camera = *framing->Camera();
    const glm::vec3 target = framing->View().Target;
    view = Platform::Camera::LookingAt(target + camera.FollowOffset, target, camera.FieldOfView);
    Collect();
    return true;
}

void DecorationClearance::PlaceStill(const FieldFootprint& footprint, const Platform::Camera& view) {
    const glm::vec2 viewport = Platform::RenderCamera::ScreenSize();
    for (Item& item : _items) {
        if (!item.Object) continue;
        Platform::Transform& t = item.Object->GetTransform();
        // Starting from the authored place keeps moves from adding up over several framings; the
        // world position read next depends on it.
        t.SetLocalPosition(item.AuthoredPosition);
        const glm::vec3 centre = t.Position();
        const float radius = RadiusOf(item);
        bool shown = item.AuthoredActive;
        glm::vec3 place;
        if (Covers(footprint, view.Position, centre, radius)) {
            if (ClearPlace(footprint, view, viewport, centre, radius, place))
                t.SetPosition(place);
            else
                shown = false;
        }
        if (item.Object->ActiveSelf() != shown) item.Object->SetActive(shown);
    }
}

void DecorationClearance::ShrinkMoving(const FieldFootprint& footprint, const Platform::Camera& view) {
    // At 3 per second and a frame of 1/60 s the step is 0.05, so a full shrink takes 20 frames.
    // Unscaled time keeps it independent of the game's time scale.
    const float step = ShrinkSpeed * Platform::Time::UnscaledDeltaTime();
    for (Item& item : _items) {
        if (!item.Object) continue;
        Platform::Transform& t = item.Object->GetTransform();
        const float wanted = Covers(footprint, view.Position, t.Position(), RadiusOf(item)) ? 0.0f : 1.0f;
        // With reduced motion the size jumps straight to its end value; otherwise the step is
        // clamped at it, so Shown stays between 0 and 1.
        if (Platform::ReducedMotion::On())
            item.Shown = wanted;
        else
            item.Shown = wanted > item.Shown ? std::min(wanted, item.Shown + step)
                                             : std::max(wanted, item.Shown - step);
        const glm::vec3 scale = item.AuthoredScale * item.Shown;
        if (t.LocalScale() != scale) t.SetLocalScale(scale);
    }
}

void DecorationClearance::OnAfterFrame() {
    FieldFootprint footprint;
    Platform::Camera view;
    FieldFraming* framing = nullptr;
    if (!Prepare(footprint, view, framing)) return;
    if (Moving) {
        ShrinkMoving(footprint, view);
    } else if (framing->Revision() != _placedRevision) {
        PlaceStill(footprint, view);
        // Prepare refuses revision 0, the starting value here, so the first framing is always
        // placed.
        _placedRevision = framing->Revision();
    }
}

}  // namespace Vantrel::Levels::Objects

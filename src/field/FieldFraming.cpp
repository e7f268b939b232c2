/*
 * Works out and applies the camera distance and look point that fit the field into the free part
 * of the screen. OnCreate saves the authored offset and target height; after a frame with a new
 * field or screen size, CurrentProblem gathers the inputs, Solve searches for a view and the
 * result goes to the camera and its target. Solve is built from nested bisections that project the
 * footprint again for each trial. The footprint, view and revision are stored together for others
 * to read, and a revision of 0 means nothing has been framed yet.
 */
#include "field/FieldFraming.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "core/GameContext.h"
#include "field/BaseBlock.h"
#include "field/Field.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Screen.h"

namespace Vantrel::Levels::Objects {

PLATFORM_COMPONENT(FieldFraming);

namespace {

// A block's cube hangs below its position; its top is level with it (taller meshes reach further).
constexpr float BLOCK_DEPTH = 1.0f;
// The ends of the distance search, as multiples of the authored offset.
constexpr float FAR_SCALE = 64.0f;
constexpr float NEAR_SCALE = 1.0f / 64.0f;

// Strict on both sides: boxes that merely touch, such as 0 to 100 and 100 to 200, share no column.
bool OverlapsColumns(const ScreenBox& a, const ScreenBox& b) { return a.Left < b.Right && b.Left < a.Right; }

}  // namespace

// Width comes from the grid pitch, not the meshes: with pitch 2 a block at x 3 covers 2 to 4. Dead
// blocks count too, as only null references are skipped, so the footprint does not depend on which
// blocks are still alive.
FieldFootprint FieldFootprint::Of(const Field& field) {
    FieldFootprint f;
    const float half = field.DistanceBetweenNearestBlocks() * 0.5f;
    for (const auto& block : field.Blocks()) {
        if (!block) continue;
        const glm::vec3 p = block->GetTransform().Position();
        // The squares of the grid across, what the blocks' meshes reach up and down.
        glm::vec3 lo(p.x - half, p.y - BLOCK_DEPTH, p.z - half), hi(p.x + half, p.y, p.z + half);
        for (const auto* renderer : block->GetObject().GetComponentsInChildren<Platform::MeshRenderer>()) {
            const Platform::Bounds b = renderer->WorldBounds();
            lo.y = std::min(lo.y, b.Min.y);
            hi.y = std::max(hi.y, b.Max.y);
        }
        // The first block replaces the zero box; joining it instead would stretch the footprint to
        // the world origin.
        f.Min = f.Empty ? lo : glm::min(f.Min, lo);
        f.Max = f.Empty ? hi : glm::max(f.Max, hi);
        f.Empty = false;
    }
    return f;
}

// Grows the ground axes only and leaves the height alone. A negative margin shrinks the box, which
// DecorationClearance uses to swap this margin for its own.
FieldFootprint FieldFootprint::Grown(float margin) const {
    FieldFootprint f = *this;
    f.Min -= glm::vec3(margin, 0.0f, margin);
    f.Max += glm::vec3(margin, 0.0f, margin);
    return f;
}

Platform::Camera FramedView::CameraFor(const glm::vec3& offset, float verticalFov) const {
    return Platform::Camera::LookingAt(Target + offset * Scale, Target, verticalFov);
}

ScreenBox FieldFraming::Project(const FieldFootprint& footprint, const Platform::Camera& view,
                                glm::vec2 viewport) {
    const glm::mat4 vp = Platform::ViewProjection(view, viewport);
    constexpr float BIG = std::numeric_limits<float>::max();
    ScreenBox box{BIG, BIG, -BIG, -BIG};
    // Each bit of i picks Min or Max on one axis: i = 5 takes Max.x, Min.y and Max.z.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c((i & 1) ? footprint.Max.x : footprint.Min.x,
                          (i & 2) ? footprint.Max.y : footprint.Min.y,
                          (i & 4) ? footprint.Max.z : footprint.Min.z);
        const glm::vec4 clip = vp * glm::vec4(c, 1.0f);
        if (clip.w <= 1e-6f) return {-BIG, -BIG, BIG, BIG};  // behind the camera: nothing fits
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Clip space has y growing upwards and the box has it growing downwards, so an ndc.y of 1
        // lands on pixel row 0.
        const glm::vec2 s((ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y);
        box.Left = std::min(box.Left, s.x);
        box.Right = std::max(box.Right, s.x);
        box.Top = std::min(box.Top, s.y);
        box.Bottom = std::max(box.Bottom, s.y);
    }
    return box;
}

FramedView FieldFraming::Solve(const FramingProblem& p) {
    FramedView view;
    const glm::vec3 centre = p.Footprint.Centre();
    view.Target = glm::vec3(centre.x, p.TargetHeight, centre.z);
    // Without a usable problem the result is the authored distance, looking at the footprint's
    // centre.
    if (p.Footprint.Empty || glm::length(p.Offset) <= 0.0f || p.Viewport.x <= 0.0f || p.Viewport.y <= 0.0f)
        return view;
    // The look point slides along the ground the way the camera faces, which moves the field up or
    // down the screen.
    glm::vec3 ahead(-p.Offset.x, 0.0f, -p.Offset.z);
    // A camera straight above has no forward direction on the ground, so +z stands in and the
    // normalize never sees a zero vector.
    ahead = glm::length(ahead) > 1e-6f ? glm::normalize(ahead) : glm::vec3(0.0f, 0.0f, 1.0f);
    // Limits how far the look point may slide; it is multiplied by the scale because a camera
    // further back needs a longer slide for the same shift on screen.
    const float reach = glm::length(p.Footprint.Max - p.Footprint.Min) + glm::length(p.Offset);
    // In pixels: a margin of 0.02 on a 1080 by 1920 viewport gives 21.6.
    const float pad = p.ScreenMargin * std::min(p.Viewport.x, p.Viewport.y);

    auto evaluate = [&](float scale, float shift, bool useBands, float& top, float& bottom) {
        FramedView v{scale, view.Target + ahead * shift};
        const ScreenBox box = Project(p.Footprint, v.CameraFor(p.Offset, p.VerticalFov), p.Viewport);
        // The insets set the widest band and UI boxes can only narrow it. Which boxes count
        // depends on the columns the field covers in this trial, so the band is worked out again
        // for each view.
        top = p.Viewport.y * p.TopInset;
        bottom = p.Viewport.y * (1.0f - p.BottomInset);
        if (useBands) {
            for (const ScreenBox& b : p.Above)
                if (OverlapsColumns(b, box)) top = std::max(top, b.Bottom);
            for (const ScreenBox& b : p.Below)
                if (OverlapsColumns(b, box)) bottom = std::min(bottom, b.Top);
        }
        top += pad;
        bottom -= pad;
        return box;
    };
    // For one distance: the shift that leaves as much room above the field as below it.
    auto centred = [&](float scale, bool useBands, float& shift) {
        float low = -reach * scale, high = reach * scale, top = 0.0f, bottom = 0.0f;
        for (int i = 0; i < 32; ++i) {
            const float mid = 0.5f * (low + high);
            // Sliding the look point ahead moves the field down the screen. With 300 pixels free
            // above and 100 below, the field sits too low, so the upper half of the range is
            // dropped.
            const ScreenBox box = evaluate(scale, mid, useBands, top, bottom);
            ((box.Top - top) > (bottom - box.Bottom) ? high : low) = mid;
        }
        shift = 0.5f * (low + high);
        // The loop's last trial was not at the final shift, so the box and band are measured once
        // more before the fit is tested.
        const ScreenBox box = evaluate(scale, shift, useBands, top, bottom);
        return box.Left >= pad && box.Right <= p.Viewport.x - pad && box.Top >= top && box.Bottom <= bottom;
    };

    // The nearest the camera may come. Coming nearer only ever makes a block wider on screen.
    float nearest = 1.0f;
    if (p.MaxBlockShare > 0.0f) {
        FieldFootprint block = p.Footprint;
        // The half size has no height, so the sample block keeps the footprint's full vertical
        // extent and only its ground square is set.
        const glm::vec3 half(p.BlockSize * 0.5f, 0.0f, p.BlockSize * 0.5f);
        block.Min = glm::vec3(centre.x, p.Footprint.Min.y, centre.z) - half;
        block.Max = glm::vec3(centre.x, p.Footprint.Max.y, centre.z) + half;
        auto narrowEnough = [&](float scale) {
            const FramedView v{scale, view.Target};
            const ScreenBox box = Project(block, v.CameraFor(p.Offset, p.VerticalFov), p.Viewport);
            // With a share of 1/3 on a 1080 by 1920 viewport, a block may be at most 360 pixels
            // wide.
            return box.Right - box.Left <= std::min(p.Viewport.x, p.Viewport.y) * p.MaxBlockShare;
        };
        float low = NEAR_SCALE, high = FAR_SCALE;
        for (int i = 0; i < 32; ++i) {
            // The geometric mean halves the range by ratio, which suits scales from 1/64 to 64:
            // the first trial is exactly 1. The upper end moves only to scales that passed, so
            // that is the end to keep.
            const float mid = std::sqrt(low * high);
            (narrowEnough(mid) ? high : low) = mid;
        }
        nearest = high;
    }

    // The first pass respects the UI boxes; the second drops them but still keeps the insets and
    // the padding.
    for (bool useBands : {true, false}) {
        float shift = 0.0f;
        // If the field already fits at the nearest allowed distance there is nothing to search,
        // and a small field stays smaller than its band.
        if (centred(nearest, useBands, shift)) {
            view.Scale = nearest;
            view.Target += ahead * shift;
            return view;
        }
        if (!centred(FAR_SCALE, useBands, shift)) continue;  // the bands leave no room: fill the screen
        // Moving back only ever brings more into view: a bisection finds the closest fit.
        float low = nearest, high = FAR_SCALE;
        for (int i = 0; i < 32; ++i) {
            const float mid = std::sqrt(low * high);
            // Each distance has its own centring shift, so those of the trials are thrown away and
            // the shift is solved again for the final scale.
            float unused = 0.0f;
            (centred(mid, useBands, unused) ? high : low) = mid;
        }
        centred(high, useBands, shift);
        view.Scale = high;
        view.Target += ahead * shift;
        return view;
    }
    // Reached when even the furthest distance fits neither pass; the scale is still 1 and the
    // target has not been shifted.
    return view;
}

bool FieldFraming::ScreenBoxOf(const Platform::RectTransform& rect, glm::vec2 viewport, ScreenBox& box) {
    // The element's resting place: positions along the parent chain without the scales that show and
    // hide animations play with, then the canvas's own placement on the screen.
    rect.SyncChain();
    Platform::UiRect r = rect.RectInParent();
    const Platform::RectTransform* parent = rect.ParentRect();
    // Stops at the topmost rect, the canvas, whose position and scale are applied separately
    // below.
    while (parent && parent->ParentRect()) {
        const glm::vec3 local = parent->GetObject().GetTransform().LocalPosition();
        r.X += local.x;
        r.Y += local.y;
        parent = parent->ParentRect();
    }
    if (!parent || r.Width <= 0.0f || r.Height <= 0.0f) return false;
    const Platform::Transform& root = parent->GetObject().GetTransform();
    const glm::vec2 origin(root.Position());
    const float canvasScale = root.LocalScale().x;
    const glm::vec2 screen = Platform::Screen::Size();
    // Scales from screen size to viewport size, which may differ; the floor of 1 prevents a
    // division by zero.
    const glm::vec2 toViewport(viewport.x / std::max(screen.x, 1.0f), viewport.y / std::max(screen.y, 1.0f));
    const glm::vec2 lo = (origin + r.Min() * canvasScale) * toViewport;
    const glm::vec2 hi = (origin + r.Max() * canvasScale) * toViewport;
    // Flips y: in a viewport 1920 high, an element from 1700 to 1900 measured from the bottom gets
    // Top 20 and Bottom 220.
    box = {lo.x, viewport.y - hi.y, hi.x, viewport.y - lo.y};
    return true;
}

void FieldFraming::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Ref("Camera", _camera);
    r.Ref("Target", _target);
    r.Refs("Above", _above);
    r.Refs("Below", _below);
    r.Field("Margin", Margin);
    r.Field("TopInset", TopInset);
    r.Field("BottomInset", BottomInset);
    r.Field("MaxBlockShare", MaxBlockShare);
    r.Field("ScreenMargin", ScreenMargin);
}

void FieldFraming::OnCreate() {
    // Has to be read before the first framing overwrites FollowOffset. Scaling the camera's
    // current offset instead would compound: two framings at scale 2 would end at 4.
    if (_camera) _authoredOffset = _camera->FollowOffset;
    if (_target) _targetHeight = _target->Position().y;
}

FramingProblem FieldFraming::CurrentProblem(const Field& field) const {
    FramingProblem p;
    p.Footprint = FieldFootprint::Of(field).Grown(Margin);
    p.Offset = _authoredOffset;
    if (_camera) p.VerticalFov = _camera->FieldOfView;
    p.Viewport = Platform::RenderCamera::ScreenSize();
    p.TargetHeight = _targetHeight;
    p.TopInset = TopInset;
    p.BottomInset = BottomInset;
    p.MaxBlockShare = MaxBlockShare;
    p.BlockSize = field.DistanceBetweenNearestBlocks();
    p.ScreenMargin = ScreenMargin;
    ScreenBox box;
    // Unset references and collapsed elements are left out, so they take no room from the field.
    for (const auto& rect : _above)
        if (rect && ScreenBoxOf(*rect, p.Viewport, box)) p.Above.push_back(box);
    for (const auto& rect : _below)
        if (rect && ScreenBoxOf(*rect, p.Viewport, box)) p.Below.push_back(box);
    return p;
}

void FieldFraming::OnAfterFrame() {
    if (!_camera || !_game) return;
    Levels::Level* level = _game->CurrentLevel();
    Levels::Stage* stage = level ? level->Stage() : nullptr;
    Levels::Objects::Field* field = stage ? stage->Field() : nullptr;
    const glm::vec2 screen = Platform::RenderCamera::ScreenSize();
    // The same field on the same screen size leaves here, so the search does not run on every
    // frame.
    if (!field || (field == _framed.Get() && screen == _framedScreen)) return;
    _framed = Platform::Ref<Levels::Objects::Field>(field);
    _framedScreen = screen;
    const FramingProblem problem = CurrentProblem(*field);
    _footprint = problem.Footprint;
    _view = Solve(problem);
    // Raised once per solve, after the footprint and view are stored; DecorationClearance compares
    // it to know when to place its items again.
    ++_revision;
    // Always scaled from the authored offset: (0, 15, -10) at scale 2 becomes (0, 30, -20), which
    // keeps the viewing angle.
    _camera->FollowOffset = _authoredOffset * _view.Scale;
    if (_target) _target->SetPosition(_view.Target);
}

}  // namespace Vantrel::Levels::Objects

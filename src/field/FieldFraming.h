// Keeps the whole field in view between the HUD and the prompts: whenever a new field is on stage or
// the screen changes shape, it slides the gameplay camera's look point over the field so the field
// sits in the middle of the free band of the screen, and moves the camera back along its authored
// offset only as far as the field needs to fit that band. It owns the authored offset it scales from;
// the camera, its follow target, the field and the UI bands are the scene's.
#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "core/Fwd.h"
#include "field/Fwd.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/render/CameraMath.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Vantrel::Levels::Objects {

// The ground the field covers: every square of its grid between the outermost blocks (holes
// included), as a box from the bottom of the blocks to their tops.
struct FieldFootprint {
    glm::vec3 Min{0.0f};
    glm::vec3 Max{0.0f};
    bool Empty = true;

    static FieldFootprint Of(const Field& field);
    FieldFootprint Grown(float margin) const;
    glm::vec3 Centre() const { return (Min + Max) * 0.5f; }
};

// A screen rectangle in pixels from the top-left corner, y growing downwards (the camera's screen
// convention).
struct ScreenBox {
    float Left = 0.0f, Top = 0.0f, Right = 0.0f, Bottom = 0.0f;
};

// What the framing works out: how far along the authored offset the camera sits (1: the authored
// distance) and the point it looks at.
struct FramedView {
    float Scale = 1.0f;
    glm::vec3 Target{0.0f};

    Platform::Camera CameraFor(const glm::vec3& offset, float verticalFov) const;
};

struct FramingProblem {
    FieldFootprint Footprint;  // margin already added
    glm::vec3 Offset{0.0f, 15.0f, -10.0f};
    float VerticalFov = 50.0f;
    glm::vec2 Viewport{1080.0f, 1920.0f};
    float TargetHeight = 0.0f;  // the look point's height above the ground
    // Screen elements the field stays below (the HUD) and above (the prompts), where they share
    // columns with it.
    std::vector<ScreenBox> Above, Below;
    // Shares of the screen height always kept free at the top and at the bottom.
    float TopInset = 0.0f, BottomInset = 0.0f;
    // How close the camera may come: a block (BlockSize wide) in the middle of the field is at most
    // this share of the screen's shorter side (on a wide screen a share of its width would let a tiny
    // field's character reach above the top edge). Zero keeps the camera at or behind the authored
    // distance.
    float MaxBlockShare = 0.0f;
    float BlockSize = 1.0f;
    // Kept free between the field and the screen's sides or its band's edges, as a share of the
    // screen's shorter side (a world-unit margin alone would eat a small field's share of the screen).
    float ScreenMargin = 0.0f;
};

class FieldFraming : public Platform::Component {
public:
    // World units kept free around the outermost blocks.
    float Margin = 0.6f;
    // Shares of the screen height, at the top and the bottom, that the field stays out of whatever
    // the bands say (the HUD and the prompts listed below add to them).
    float TopInset = 0.0f;
    float BottomInset = 0.0f;
    // The zoom's limit on a small field: one block at most this share of the screen's shorter side.
    float MaxBlockShare = 1.0f / 3.0f;
    // Share of the screen's shorter side kept free around the field (see FramingProblem).
    float ScreenMargin = 0.02f;

    // The view that fills the free band with the footprint (it touches the band or the screen's sides),
    // the camera never closer than the block-size limit allows (nor the authored distance without one).
    static FramedView Solve(const FramingProblem& problem);
    // The field's extent on screen for a view.
    static ScreenBox Project(const FieldFootprint& footprint, const Platform::Camera& view,
                             glm::vec2 viewport);
    // Where a UI element is, in the camera's screen convention, or nothing for a collapsed one.
    static bool ScreenBoxOf(const Platform::RectTransform& rect, glm::vec2 viewport, ScreenBox& box);

    // The problem the current field and screen pose (for tests and the decorations).
    FramingProblem CurrentProblem(const Field& field) const;
    // The last view applied and a count that changes with every new one.
    const FramedView& View() const { return _view; }
    std::uint64_t Revision() const { return _revision; }
    // The footprint that view was framed for, grown by this framing's Margin (kept so that nothing
    // walks the field's blocks again every frame).
    const FieldFootprint& FramedFootprint() const { return _footprint; }
    Platform::VirtualCamera* Camera() const { return _camera.Get(); }

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    Platform::Ref<GameContext> _game;
    Platform::Ref<Platform::VirtualCamera> _camera;
    Platform::Ref<Platform::Transform> _target;
    std::vector<Platform::Ref<Platform::RectTransform>> _above;
    std::vector<Platform::Ref<Platform::RectTransform>> _below;
    Platform::Ref<Levels::Objects::Field> _framed;
    glm::vec2 _framedScreen{0.0f};
    glm::vec3 _authoredOffset{0.0f};
    float _targetHeight = 0.0f;
    FramedView _view;
    FieldFootprint _footprint;
    std::uint64_t _revision = 0;
};

}  // namespace Vantrel::Levels::Objects

// Scenery stays out of the field on a large field with holes, on every screen shape, and the ring at the
// character's feet goes where it goes and not after a fall.
#include <gtest/gtest.h>

#include <array>
#include <glm/geometric.hpp>

#include "field/Character.h"
#include "field/CharacterMarker.h"
#include "field/DecorationClearance.h"
#include "field/Field.h"
#include "game/Game.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/render/CameraMath.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/render/scene/SurfaceRenderer.h"
#include "support/GameRun.h"
#include "support/LayoutShapes.h"

using PresentationTests::GameRun;
using PresentationTests::LayoutShape;

namespace {

// Projects the scenery and the field's outline through the camera that renders and checks in
// pixels that no piece lands on the field, then follows the marker through a win, a level change
// and a fall. RenderingCamera copies the camera's pose at the moment of the call, so the screen
// shape must be set and the camera settled before it. InsideQuad then compares each piece with the
// projected outlines. The screen shape outlasts a run, which is why the fixture resets it.
Platform::Camera RenderingCamera() {
    const auto* main = GameRun::FindNamed<Platform::RenderCamera>("MainCamera");
    Platform::Camera cam;
    cam.Position = main->GetObject().GetTransform().Position();
    cam.Rotation = main->GetObject().GetTransform().Rotation();
    cam.FieldOfView = main->FieldOfView;
    return cam;
}

// Whether p lies inside the convex quad q (in order round its edge).
bool InsideQuad(glm::vec2 p, const std::array<glm::vec2, 4>& q) {
    // Zero means that no edge has been looked at yet; the first edge sets the side that the others
    // must match, so the corners may run either way round.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = q[i], b = q[(i + 1) % 4];
        // The sign tells on which side of the edge from a to b the point lies. For the square
        // (0,0), (2,0), (2,2), (0,2), the point (1,1) gives 2 on all four edges and is inside;
        // (3,1) gives 2 and then -2, so it is rejected at the second edge.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A point exactly on an edge counts as the negative side, so whether it is inside depends
        // on the direction of the corners.
        const int s = cross > 0.0f ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

class DecorationsTest : public ::testing::TestWithParam<LayoutShape> {
protected:
    // Runs after a failed assertion too, so one shape never carries over into the next test.
    void TearDown() override { PresentationTests::ResetScreen(); }
};

}  // namespace

TEST_P(DecorationsTest, NothingShowsOverTheFieldOrInItsHolesAndSomeStayOnScreen) {
    PresentationTests::RunOptions options;
    options.levelText = PresentationTests::BigFieldWithHoles();
    GameRun run(std::move(options));
    PresentationTests::UseScreen(GetParam());
    PresentationTests::SettleCamera(run);
    run.Step(0.5f);  // drifting pieces have had time to shrink away
    const glm::vec2 viewport(GetParam().width, GetParam().height);
    const Platform::Camera cam = RenderingCamera();

    // The grid's outline, holes included, at the blocks' tops and one block lower.
    auto* field = run.Game().CurrentLevel()->Stage()->Field();
    const auto footprint = Vantrel::Levels::Objects::FieldFootprint::Of(*field);
    // Without blocks the outline would mean nothing and the checks below could pass for no reason.
    ASSERT_FALSE(footprint.Empty);
    std::array<std::array<glm::vec2, 4>, 2> outlines;
    for (int level = 0; level < 2; ++level) {
        const float y = level == 0 ? footprint.Max.y : footprint.Min.y;
        // The corners go round the edge, as InsideQuad requires; swapping two neighbours would
        // make the outline cross itself.
        const std::array<glm::vec3, 4> corners{
            glm::vec3(footprint.Min.x, y, footprint.Min.z), glm::vec3(footprint.Max.x, y, footprint.Min.z),
            glm::vec3(footprint.Max.x, y, footprint.Max.z), glm::vec3(footprint.Min.x, y, footprint.Max.z)};
        for (int i = 0; i < 4; ++i)
            outlines[level][i] = glm::vec2(Platform::WorldToScreen(cam, corners[i], viewport));
    }

    int still = 0, stillOnScreen = 0, moving = 0;
    for (auto& root : Platform::Scene::Current()->Roots())
        for (auto* clearance :
             root->GetComponentsInChildren<Vantrel::Levels::Objects::DecorationClearance>()) {
            for (const auto& item : clearance->GetObject().Children()) {
                // An inactive piece or one shrunk to almost nothing is not visible, so it may lie
                // over the field and counts in no total.
                if (!item->ActiveInHierarchy() || item->GetTransform().LossyScale().x < 1e-3f) continue;
                // Only the piece's own position is projected, not the extent of its mesh.
                const glm::vec3 s = Platform::WorldToScreen(cam, item->GetTransform().Position(), viewport);
                // A point behind the camera can still project to plausible pixels, so the depth is
                // checked before x and y are used.
                ASSERT_GT(s.z, 0.0f);
                for (const auto& outline : outlines)
                    EXPECT_FALSE(InsideQuad(glm::vec2(s), outline))
                        << item->Name() << " of " << clearance->GetObject().Name()
                        << " shows over the field at " << s.x << "," << s.y;
                // Drifting pieces are only counted as present; the on-screen minimum rests on the
                // still ones, whose place does not depend on the moment.
                if (clearance->Moving) {
                    ++moving;
                } else {
                    ++still;
                    stillOnScreen += s.x >= 0 && s.x <= viewport.x && s.y >= 0 && s.y <= viewport.y;
                }
            }
        }
    // These totals also prove that the loop had pieces to check, as it would pass silently on an
    // empty scene.
    EXPECT_GT(still, 0) << "the environment scatters nothing";
    EXPECT_GT(moving, 0);
    EXPECT_GE(stillOnScreen, 4) << "the scenery was pushed off screen";
}

INSTANTIATE_TEST_SUITE_P(Shapes, DecorationsTest, ::testing::ValuesIn(PresentationTests::LAYOUT_SHAPES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterMarker, FollowsTheCharacterHoldsStillUnderReducedMotionAndGoesWithAFall) {
    GameRun run;  // the catalogue: "S 1", then a level the character can fall off
    run.Start();
    // Looked up at every call instead of kept, so no pointer from the first level is used after
    // the next one loads.
    auto marker = [] { return GameRun::Find<Vantrel::Characters::CharacterMarker>(); };
    auto under = [&] {
        const glm::vec3 m = marker()->GetObject().GetTransform().Position();
        const glm::vec3 c = run.Game().Character()->GetTransform().Position();
        // Centred on the character in the ground plane, to within a thousandth of a unit, and
        // lower than it.
        return glm::length(glm::vec2(m.x - c.x, m.z - c.z)) < 1e-3f && m.y < c.y;
    };
    ASSERT_NE(marker(), nullptr);
    EXPECT_TRUE(marker()->Shown());
    EXPECT_TRUE(under());

    Platform::ReducedMotion::Set(true);
    run.Frames(2);
    // The scale is taken two frames after the switch, so the setting has taken hold before the
    // comparison starts.
    const glm::vec3 held = marker()->GetObject().GetTransform().LocalScale();
    run.Step(0.4f);
    EXPECT_EQ(marker()->GetObject().GetTransform().LocalScale(), held) << "no breathing with reduced motion";
    // The setting is global, so it is turned off again here for the rest of the test and for later
    // ones.
    Platform::ReducedMotion::Set(false);
    run.Step(0.4f);
    EXPECT_NE(marker()->GetObject().GetTransform().LocalScale(), held) << "it breathes otherwise";

    // Leaving the start block breaks it, and with a single block left the level is won.
    run.Swipe(PresentationTests::RIGHT);  // wins level 1: the ring went along
    EXPECT_TRUE(under());
    run.Step(1.1f);
    ASSERT_TRUE(run.Press("ContinueButton", "WinPanel"));
    // The next level has to be ready before Start is called on it.
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == Vantrel::GameState::WaitingForStart; }));
    run.Start();
    EXPECT_TRUE(marker()->Shown());
    run.Swipe(PresentationTests::LEFT);  // off the field
    ASSERT_EQ(run.Game().State(), Vantrel::GameState::ShowingFailResult);
    run.Frames(2);
    EXPECT_FALSE(marker()->Shown());
    // Shown is the marker's own account; the renderers tell whether any part of the ring is still
    // drawn.
    for (auto* r : marker()->GetObject().GetComponentsInChildren<Platform::SurfaceRenderer>(true))
        EXPECT_FALSE(r->Enabled()) << r->GetObject().Name() << " is still drawn after the fall";
}

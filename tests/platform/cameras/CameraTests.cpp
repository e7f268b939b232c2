/*
 * Runs the camera system frame by frame and checks where the render camera ends up. The fixture
 * puts a render camera and a brain on one object; tests add virtual cameras with priorities,
 * advance the engine, and read the resulting position, rotation and field of view. Picking,
 * blending, following, noise and impulses are all observed through that one camera or its brain.
 * The path test at the end calls the spline directly and runs no frames.
 */
#include <gtest/gtest.h>

#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/Impulse.h"
#include "platform/cameras/NoiseStage.h"
#include "platform/cameras/SmoothPath.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        // The channel is static, so an impulse left by one test would otherwise move the camera in
        // the next.
        ImpulseChannel::Clear();
        auto& main = scene.CreateObject("Main Camera");
        main.SetTag("MainCamera");
        camera = &main.AddComponent<RenderCamera>();
        brain = &main.AddComponent<CameraBrain>();
        // With linear easing and a one-second blend, progress equals the seconds elapsed, which
        // keeps the expected values simple.
        brain->Ease = BlendEase::Linear;
        brain->DefaultBlend = 1.0f;
    }
    void TearDown() override { ImpulseChannel::Clear(); }
    VirtualCamera& MakeVcam(const std::string& name, int priority, glm::vec3 position) {
        auto& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& v = o.AddComponent<VirtualCamera>();
        v.Priority = priority;
        return v;
    }
    Engine engine;
    Scene& scene = engine.GetScene();
    RenderCamera* camera = nullptr;
    CameraBrain* brain = nullptr;
    // A power of two is exact in floating point, so 32 frames add up to exactly 0.5 s.
    const float dt = 1.0f / 64.0f;
};
}  // namespace

TEST_F(CameraTest, BrainFollowsHighestPriorityAndTheLatestOnTies) {
    auto& low = MakeVcam("low", 5, {0, 0, 0});
    auto& high = MakeVcam("high", 10, {0, 5, 0});
    engine.Frame(dt);
    EXPECT_EQ(brain->ActiveCamera(), &high);
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(0, 5, 0)) << "the first camera is a cut";

    auto& twin = MakeVcam("twin", 10, {9, 0, 0});
    // Asks for the choice without running a frame, so selection is tested apart from blending.
    EXPECT_EQ(brain->PickCamera(), &twin);
    high.SetEnabled(false);
    high.SetEnabled(true);
    EXPECT_EQ(brain->PickCamera(), &high) << "re-enabling makes it the most recent";
    // An inactive object and a disabled component must both drop out, which leaves the camera with
    // priority 5.
    high.GetObject().SetActive(false);
    twin.SetEnabled(false);
    EXPECT_EQ(brain->PickCamera(), &low);
}

TEST_F(CameraTest, BlendProgressesOverTheDefaultTimeWithItsEase) {
    auto& play = MakeVcam("play", 10, {0, 0, 0});
    auto& win = MakeVcam("win", 20, {8, 0, 0});
    win.FieldOfView = 40.0f;
    // Switched off for the first frame, or the brain would cut straight to this higher-priority
    // camera and there would be nothing to blend from.
    win.SetEnabled(false);
    engine.Frame(dt);
    ASSERT_EQ(brain->ActiveCamera(), &play);

    win.SetEnabled(true);
    // Half of the one-second blend: x is halfway from 0 to 8, and the field of view of 50 is
    // halfway between 60 and 40.
    engine.Step(32, dt);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-5f);
    EXPECT_NEAR(camera->GetTransform().Position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(camera->FieldOfView, 50.0f, 1e-4f);

    // Easing changes the way between the two cameras and not the end point, so switching it midway
    // must still finish at x = 8.
    brain->Ease = BlendEase::EaseInOut;
    engine.Step(32, dt);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(camera->GetTransform().Position().x, 8.0f, 1e-4f);

    // Back to the play camera, and a cut when blending is switched off.
    brain->DefaultBlend = 0.0f;
    win.SetEnabled(false);
    engine.Frame(dt);
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(0.0f));
    (void)play;
}

TEST_F(CameraTest, FollowTargetOffsetAndLookAt) {
    auto& target = scene.CreateObject("target");
    target.GetTransform().SetPosition({1, 0, 2});
    auto& v = MakeVcam("follow", 10, {0, 0, 0});
    v.Follow = Ref<Transform>(&target.GetTransform());
    v.FollowOffset = {0, 6, -6};
    v.LookAt = Ref<Transform>(&target.GetTransform());
    engine.Frame(dt);
    // The target's (1, 0, 2) plus the offset (0, 6, -6).
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(1, 6, -4));
    const glm::vec3 toTarget = glm::normalize(glm::vec3(0, -6, 6));
    // Both vectors have length 1, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(camera->GetTransform().Forward(), toTarget), 1.0f, 1e-5f);
    // The camera's projection puts the target in the middle of the screen.
    const glm::vec3 sp = camera->WorldToScreenPoint(target.GetTransform().Position());
    EXPECT_NEAR(sp.x, camera->PixelSize().x / 2, 0.5f);
    EXPECT_NEAR(sp.y, camera->PixelSize().y / 2, 0.5f);
    // A point behind the camera can also project to the middle of the screen, so the depth has to
    // be checked as well.
    EXPECT_GT(sp.z, 0.0f);
}

TEST_F(CameraTest, NoiseGainZeroIsStillAndAnyGainShakes) {
    auto& v = MakeVcam("shaky", 10, {0, 1, -10});
    auto& noise = v.GetObject().AddComponent<NoiseStage>();
    noise.PositionAmplitude = {0.5f, 0.5f, 0.0f};
    noise.RotationAmplitude = {2.0f, 2.0f, 1.0f};
    noise.AmplitudeGain = 0.0f;
    for (int i = 0; i < 40; ++i) {
        engine.Frame(dt);
        ASSERT_EQ(camera->GetTransform().Position(), glm::vec3(0, 1, -10));
        // glm takes w first, so this is the identity rotation.
        ASSERT_NEAR(glm::dot(camera->GetTransform().Rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-6f);
    }
    noise.AmplitudeGain = 1.0f;
    // Noise can pass near zero in a given frame, so the largest offset over one second is used.
    // Its upper bound is the length of the amplitude vector, about 0.707, reached if both axes
    // peak together.
    float maxOffset = 0.0f;
    for (int i = 0; i < 64; ++i) {
        engine.Frame(dt);
        maxOffset =
            std::max(maxOffset, glm::length(camera->GetTransform().Position() - glm::vec3(0, 1, -10)));
    }
    EXPECT_GT(maxOffset, 0.01f);
    EXPECT_LE(maxOffset, glm::length(noise.PositionAmplitude) + 1e-4f);
}

TEST_F(CameraTest, ImpulseFollowsItsCurveAlongTheVelocityAndEnds) {
    auto& v = MakeVcam("listener", 10, {0, 0, 0});
    v.GetObject().AddComponent<ImpulseListener>();
    auto signal = std::make_shared<CurveImpulseSignal>();
    // Rises from 0 to 1 over 0.5 s. Because it ends at its highest value, the camera can come back
    // to the origin only if the finished impulse is dropped.
    signal->Curve = AnimationCurve::Linear(0.0f, 0.0f, 0.5f, 1.0f);
    auto& source = scene.CreateObject("source").AddComponent<ImpulseSource>();
    source.Signal = signal;

    // Makes the virtual camera live before the impulse starts, so the cut to it is not part of
    // what is measured.
    engine.Frame(dt);
    source.GenerateImpulse({2, 0, 0});
    engine.Step(16, dt);  // 0.25 s into the signal
    EXPECT_NEAR(camera->GetTransform().Position().x, 2.0f * 0.5f, 1e-4f);
    EXPECT_NEAR(camera->GetTransform().Position().y, 0.0f, 1e-5f);
    // Brings the total to 33 frames, or about 0.516 s, just past the end of the curve.
    engine.Step(17, dt);
    EXPECT_EQ(ImpulseChannel::ActiveCount(), 0);
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(0.0f));

    LogCapture log;
    // This source has no signal assigned, so it has nothing to send and must log one error.
    scene.CreateObject("mute").AddComponent<ImpulseSource>().GenerateImpulse();
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(SmoothPathTest, BoundingIndicesRollAndDistance) {
    Engine engine;
    auto& path = engine.GetScene().CreateObject("path").AddComponent<SmoothPath>();
    // Three sides of a square with sides of 10, open between the last point and the first. Roll is
    // 30 times the index, which makes the expected values below easy to derive.
    path.SetWaypoints({{{0, 0, 0}, 0}, {{10, 0, 0}, 30}, {{10, 0, 10}, 60}, {{0, 0, 10}, 90}});
    int a = -1, b = -1;
    // On an open path, position 3 is the last waypoint and still belongs to segment 2 to 3; on a
    // loop it starts the closing segment 3 to 0. Past the ends a loop wraps, so 4.5 becomes 0.5,
    // while an open path clamps -2 to 0.
    struct Case {
        bool looped;
        float pos;
        int a, b;
    } cases[] = {{false, 3.0f, 2, 3},
                 {true, 3.0f, 3, 0},
                 {false, 1.5f, 1, 2},
                 {true, 4.5f, 0, 1},
                 {false, -2.0f, 0, 1}};
    for (const auto& c : cases) {
        path.Looped = c.looped;
        path.GetBoundingIndices(c.pos, a, b);
        EXPECT_EQ(a, c.a) << c.looped << " " << c.pos;
        EXPECT_EQ(b, c.b) << c.looped << " " << c.pos;
    }
    for (bool looped : {false, true}) {
        path.Looped = looped;
        for (int i = 0; i < 4; ++i) {
            // At whole positions the smoothed curve must pass through its waypoints, looped or
            // not.
            EXPECT_NEAR(path.EvaluateRoll(static_cast<float>(i)), 30.0f * i, 1e-3f);
            EXPECT_NEAR(
                glm::length(path.EvaluatePosition(static_cast<float>(i)) - path.Waypoints()[i].Position),
                0.0f, 1e-4f);
        }
    }
    path.Looped = false;
    // Straight lines between the four points add up to 30, and a curve through them has to be
    // longer.
    EXPECT_GT(path.PathLength(), 30.0f);
    // The end of an open path with four waypoints is native position 3.
    EXPECT_NEAR(path.ToNativePathUnits(1.0f, PathUnits::Normalized), 3.0f, 1e-3f);
    const float half = path.ToNativePathUnits(0.5f, PathUnits::Normalized);
    // Normalized units measure travelled distance, so half of them must convert back to half the
    // path's length.
    EXPECT_NEAR(path.FromNativePathUnits(half, PathUnits::Distance), path.PathLength() / 2, 1e-2f);
}

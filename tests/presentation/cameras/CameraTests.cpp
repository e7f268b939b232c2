// Cameras: the fading shake on a virtual camera built in code, the six-curve impulse signal, roll
// along a smooth path (the win close-up in the real game is in tests/app/headless).
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/cameras/NoiseStage.h"
#include "platform/cameras/SmoothPath.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/engine/Engine.h"
#include "platform/time/Time.h"
#include "presentation/cameras/CameraPathExtensions.h"
#include "presentation/cameras/CameraShake.h"
#include "presentation/cameras/FixedPositionAndRotationSignal.h"

using Vantrel::Cameras::CameraShake;
using Vantrel::Tools::FixedPositionAndRotationSignal;

namespace {

// Checks camera effects by the numbers they produce. The shake tests share one engine and one
// object carrying both the noise stage and the shake: a test requests a shake, advances frames,
// then reads the amplitude gain back from the noise stage. The signal test samples hand-filled
// curves and needs no engine. The path test asks free functions for segment indices and roll on a
// four-waypoint path, then for the roll of an empty one.
class Shake : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Time::Reset();
        auto& object = engine.GetScene().CreateObject("GameplayCam");
        object.AddComponent<Platform::VirtualCamera>();
        noise = &object.AddComponent<Platform::NoiseStage>();
        shake = &object.AddComponent<CameraShake>();
    }
    // Whole frames of a quarter second, exact in binary, so amplitudes compare exactly.
    void Run(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.5 s gives 2.5, cut to 2
        // frames.
        for (int i = 0; i < static_cast<int>(seconds * 4.0f + 0.5f); ++i) engine.Frame(0.25f);
    }

    Platform::Engine engine;
    Platform::NoiseStage* noise = nullptr;
    CameraShake* shake = nullptr;
};

}  // namespace

TEST_F(Shake, FadesLinearlyToZeroOverItsTime) {
    shake->ShakeCamera(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(noise->AmplitudeGain, 2.0f);
    Run(0.5f);
    EXPECT_NEAR(noise->AmplitudeGain, 1.0f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(noise->AmplitudeGain, 0.0f, 1e-6f) << "exactly 0 on the frame the timer runs out";
    // A marker value written by hand: a shake still updating the gain would overwrite it during
    // the next frames.
    noise->AmplitudeGain = 0.7f;
    Run(0.5f);
    EXPECT_FLOAT_EQ(noise->AmplitudeGain, 0.7f) << "nothing runs once the shake is over";
}

// A new request is weighed against the amplitude left now, not the one the shake began with. After
// 0.5 s of a 2.0 shake lasting 1 s, 1.0 is left, so 1.5 takes over although it is below 2.0.
TEST_F(Shake, AWeakerRequestNeverCutsAStrongerShakeShort) {
    struct Case {
        float second;
        float expectedStart;  // the starting amplitude after the second request
        float amplitudeAtOneSecond;
    } cases[] = {
        {0.5f, 2.0f, 0.0f},   // 1.0 left is more than 0.5: ignored, ends at 1 s
        {1.5f, 1.5f, 0.75f},  // a fresh 1 s shake from 1.5
        {1.0f, 1.0f, 0.5f},   // equal to what is left: replaces it
    };
    for (const Case& c : cases) {
        shake->ShakeCamera(2.0f, 1.0f);
        Run(0.5f);
        shake->ShakeCamera(c.second, 1.0f);
        EXPECT_FLOAT_EQ(shake->StartingIntensity(), c.expectedStart) << c.second;
        Run(0.5f);
        EXPECT_NEAR(noise->AmplitudeGain, c.amplitudeAtOneSecond, 1e-4f) << c.second;
        // Outlasts the 0.5 s a replaced shake still has to run, so the next case begins with no
        // shake active.
        Run(1.0f);
    }
}

TEST_F(Shake, AShakeOfNoTimeHoldsItsAmplitude) {
    shake->ShakeCamera(3.0f, 0.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(noise->AmplitudeGain, 3.0f);
    shake->ShakeCamera(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(noise->AmplitudeGain, 1.0f) << "no shake is running, so a weaker one starts";
}

TEST(ImpulseSignal, LastsAsLongAsItsLongestCurveAndScalesEachAxis) {
    FixedPositionAndRotationSignal signal;
    EXPECT_EQ(signal.SignalDuration(), 0.0f);
    signal.m_YCurve.AddKey(0.1f, 0.0f);
    signal.m_YCurve.AddKey(0.4f, 2.0f);
    signal.m_XCurve.AddKey(5.0f, 1.5f);  // a single key: a value, but no duration
    signal.YMultiplier = 3.0f;
    signal.m_ZRotationCurve.AddKey(0.0f, 90.0f);
    // Duration is the last key time minus the first, here 0.4 - 0.1 on the y curve, so the lone x
    // key at 5.0 adds nothing.
    EXPECT_FLOAT_EQ(signal.SignalDuration(), 0.3f);

    glm::vec3 pos;
    glm::quat rot;
    signal.GetSignal(0.4f, pos, rot);
    EXPECT_FLOAT_EQ(pos.x, 1.5f);
    EXPECT_FLOAT_EQ(pos.y, 6.0f);
    EXPECT_FLOAT_EQ(pos.z, 0.0f) << "a curve without keys gives 0";
    // Turning a vector avoids comparing quaternion components, where q and -q mean the same
    // rotation.
    const glm::vec3 turned = rot * glm::vec3(1, 0, 0);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f) << "90 degrees about z";
}

TEST(CameraPath, BoundingIndicesAndRollAlongTheSegments) {
    Platform::Engine engine;
    auto& path = engine.GetScene().CreateObject("Path").AddComponent<Platform::SmoothPath>();
    path.SetWaypoints({{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 30.0f}, {{2, 0, 0}, 30.0f}, {{3, 0, 0}, 90.0f}});
    using namespace Pellomar::Extensions::CameraPathExtensions;
    int a = -1, b = -1;
    for (bool looped : {false, true}) {
        path.Looped = looped;
        // Position 3 is the last waypoint. On the open path it ends segment 2 to 3; looping adds a
        // segment from 3 back to 0, which it starts.
        const float p = GetBoundingIndices(path, 3.0f, a, b);
        EXPECT_EQ(std::make_pair(a, b), looped ? std::make_pair(3, 0) : std::make_pair(2, 3))
            << "looped " << looped;
        EXPECT_FLOAT_EQ(p, 3.0f);
    }
    path.Looped = false;
    EXPECT_FLOAT_EQ(EvaluateRoll(path, 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(EvaluateRoll(path, 3.0f), 90.0f);
    const float mid = EvaluateRoll(path, 1.5f);
    EXPECT_NEAR(mid, 30.0f, 10.0f) << "between two equal rolls, close to them";

    Platform::SmoothPath empty;
    EXPECT_EQ(EvaluateRoll(empty, 0.5f), 0.0f);
}

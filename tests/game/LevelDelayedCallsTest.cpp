/*
 * Checks delayed calls that belong to a level: scaled and real time delays, cancelling, a missing
 * pack and a destroyed owner. The calls go through one static pack, which the fixture builds
 * around a stub component in a fresh scene. Each case schedules callbacks that count, then
 * advances the engine by fixed frames and compares the counts. The pack and the time scale are
 * global, so both are put back afterwards.
 */
#include <gtest/gtest.h>

#include "game/LevelDelayedCalls.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

using namespace Platform;
using namespace Vantrel::Tools;

namespace {

class LevelStub : public Component {};

class LevelDelayedCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Tween::Init();
        level = &scene.CreateObject("Level").AddComponent<LevelStub>();
        Utils::levelDelayedCallsPack = std::make_shared<CancellableMethodsPack>(*level);
    }
    void TearDown() override {
        // gtest calls TearDown before it destroys the fixture, so the pack is let go while the
        // scene holding its owner still exists.
        Utils::levelDelayedCallsPack = nullptr;
        Time::SetTimeScale(1.0f);
    }
    // Runs frames of 0.1 s real time.
    void Seconds(float s) { engine.Step(static_cast<int>(s * 10.0f + 0.5f), 0.1f); }

    Engine engine;
    Scene& scene = engine.GetScene();
    LevelStub* level = nullptr;
    int calls = 0;
};

}  // namespace

TEST_F(LevelDelayedCallsTest, ResetBeforeTheDelayEndsDropsTheCall) {
    Utils::LevelDelayedCall(2.0f, [this] { ++calls; });
    Seconds(1.0f);
    Utils::CancelLevelDelayedCalls();
    Seconds(3.0f);
    EXPECT_EQ(calls, 0);

    Utils::LevelDelayedCall(0.5f, [this] { ++calls; });
    Seconds(1.0f);
    EXPECT_EQ(calls, 1) << "the pack stays usable after cancelling";
}

TEST_F(LevelDelayedCallsTest, ScaledCallsWaitForGameTimeAndRealtimeOnesDoNot) {
    int scaled = 0, realtime = 0;
    Utils::LevelDelayedCall(0.5f, [&] { ++scaled; });
    Utils::LevelDelayedCall(0.5f, true, [&] { ++realtime; });
    Time::SetTimeScale(0.0f);
    // Real time reaches 0.3 s here, short of the 0.5 s delay, and 0.7 s after the next step, which
    // is when the realtime call fires.
    Seconds(0.3f);
    EXPECT_EQ(realtime, 0);
    Seconds(0.4f);
    EXPECT_EQ(realtime, 1);
    Seconds(5.0f);
    EXPECT_EQ(scaled, 0) << "stopped game time never ends the delay";
    Time::SetTimeScale(0.5f);
    // At half speed 0.8 s of real time adds 0.4 s of game time, still under 0.5 s; the next 0.4 s
    // brings the total to 0.6 s.
    Seconds(0.8f);
    EXPECT_EQ(scaled, 0) << "slow motion stretches it";
    Seconds(0.4f);
    EXPECT_EQ(scaled, 1);
}

TEST_F(LevelDelayedCallsTest, ZeroDelayRunsOnALaterFrameOnly) {
    Utils::LevelDelayedCall(0.0f, [this] { ++calls; });
    EXPECT_EQ(calls, 0);
    engine.Frame(0.016f);
    EXPECT_EQ(calls, 1);
    engine.Step(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelDelayedCallsTest, WithoutALevelNothingIsScheduledOrCancelled) {
    Utils::levelDelayedCallsPack = nullptr;
    LogCapture log;
    Utils::CancelLevelDelayedCalls();
    EXPECT_TRUE(log.Errors().empty());
    // Scheduling without a pack drops the call and logs one error, whereas cancelling without one
    // is silent.
    Utils::LevelDelayedCall(0.1f, [this] { ++calls; });
    EXPECT_EQ(log.Errors().size(), 1u);
    Seconds(1.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(LevelDelayedCallsTest, CancelAllKillsTweensWithoutCompletionAndIsRepeatable) {
    auto& pack = *Utils::levelDelayedCallsPack;
    float value = 0.0f;
    int completed = 0;
    pack.AddTween(
        Tween::Float(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).OnComplete([&] { ++completed; }));
    pack.DelayedCall(
        0.2f, [this] { ++calls; }, false);
    Seconds(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pack.RoutineCount(), 1u) << "finished routines stay listed until cancelled";
    // The tween lasts 1 s and has run for half of that, so cancelling catches it midway and the
    // value must stay frozen here.
    float reached = value;
    EXPECT_GT(reached, 0.0f);

    pack.CancelAll();
    pack.CancelAll();
    EXPECT_EQ(pack.RoutineCount(), 0u);
    EXPECT_EQ(pack.TweenCount(), 0u);
    Seconds(2.0f);
    EXPECT_EQ(completed, 0) << "a killed tween never completes";
    EXPECT_EQ(value, reached);
}

TEST_F(LevelDelayedCallsTest, DestroyingTheOwnerStopsItsCalls) {
    Utils::LevelDelayedCall(0.5f, [this] { ++calls; });
    scene.Destroy(level->GetObject());
    Seconds(1.0f);
    EXPECT_EQ(calls, 0);
    Utils::CancelLevelDelayedCalls();  // the owner is gone; cancelling is still harmless
}

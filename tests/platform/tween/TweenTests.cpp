/*
 * Drives tweens and sequences through a real Engine with fixed frame lengths, then compares
 * positions, callback counts and handle states with values worked out by hand. A tween is created
 * and configured first, reads its start value when it first plays, and moves when the engine runs
 * a frame. Tween objects are handles that may outlive what they refer to, so several tests use
 * them after a kill, a completion, a destroyed target or a destroyed engine. The scene, the clock
 * and the engine's tween manager are the state these steps share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

using namespace Platform;

namespace {
// A quarter second is exact in binary, so four frames add up to exactly one second.
constexpr float DT = 0.25f;

// A component with an alpha, standing in for a canvas group.
class Faded : public Component {
public:
    float alpha = 1.0f;
};

class TweenTest : public ::testing::Test {
protected:
    // The clock and its time scale are static. One test leaves the scale at 0.5, which would slow
    // the tweens of later tests if it were not reset here.
    void SetUp() override {
        Time::Reset();
        Tween::Init();
    }
    Transform& NewTransform(const std::string& name = "o") { return scene.CreateObject(name).GetTransform(); }
    float X(const Transform& t) const { return t.Position().x; }

    // Must stay above scene: members are initialised in declaration order, and scene is taken from
    // the engine.
    Engine engine;
    Scene& scene = engine.GetScene();
    std::vector<std::string> log;
};
}  // namespace

TEST_F(TweenTest, MoveFollowsItsEaseFrameByFrameAndCompletesOnce) {
    auto& t = NewTransform();
    int completed = 0;
    auto tween = Tween::Move(t, {8, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_FLOAT_EQ(X(t), 0.0f) << "nothing moves before the first update";
    // 8 units in one second at a linear pace are 2 units a frame.
    const float expected[] = {2, 4, 6, 8};
    for (float x : expected) {
        EXPECT_TRUE(tween.IsActive());
        engine.Frame(DT);
        EXPECT_NEAR(X(t), x, 1e-4f);
    }
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
    // Extra frames after the end must neither move the target nor call OnComplete again.
    engine.Step(3, DT);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(X(t), 8.0f, 1e-4f);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheTweenFirstPlaysAndTheDefaultEaseIsOutQuad) {
    auto& t = NewTransform();
    Tween::Move(t, {10, 0, 0}, 1.0f);
    t.SetPosition({2, 0, 0});  // after creation, before the first update
    engine.Frame(0.5f);
    // The end value is absolute, so the distance is 10 - 2 = 8. OutQuad at half time gives 0.75,
    // which puts x at 8; a start read at creation would give 7.5.
    EXPECT_NEAR(X(t), 2.0f + 8.0f * 0.75f, 1e-4f);
}

TEST_F(TweenTest, ManyFramesOfSixtiethsLandExactlyOnTheDuration) {
    auto& t = NewTransform();
    bool done = false;
    Tween::Move(t, {1, 0, 0}, 0.5f).OnComplete([&] { done = true; });
    // 29 frames come to about 0.483 s, just short of the end, so the thirtieth must be the one
    // that completes.
    engine.Step(29);
    EXPECT_FALSE(done);
    engine.Step(1);
    EXPECT_TRUE(done) << "30 frames of 1/60 s make 0.5 s even with float rounding";
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheRestOfTheFrameCounts) {
    auto& t = NewTransform();
    Tween::LocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    engine.Frame(0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    // The clock stands at 0.75 s. Taking off the 0.5 s delay leaves a quarter of the move, and 4 *
    // 0.25 = 1.
    engine.Frame(0.5f);  // 0.25 s of this frame is past the delay
    EXPECT_NEAR(X(t), 1.0f, 1e-4f);
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
    struct Case {
        LoopType type;
        float at1_25;
        float atEnd;
    };
    // At 1.25 s the second pass is a quarter done. Restart goes from 1 towards 2 again and stands
    // at 1.25; Yoyo goes back from 2 and stands at 1.75. After two passes Restart ends at 2 and
    // Yoyo at its start, 1.
    for (const Case& c : {Case{LoopType::Restart, 1.25f, 2.0f}, Case{LoopType::Yoyo, 1.75f, 1.0f}}) {
        auto& t = NewTransform();
        int completed = 0;
        auto tween =
            Tween::Scale(t, {2, 2, 2}, 1.0f).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete([&] {
                ++completed;
            });
        engine.Step(5, DT);
        EXPECT_NEAR(t.LocalScale().x, c.at1_25, 1e-4f);
        EXPECT_EQ(tween.CompletedLoops(), 1);
        engine.Step(3, DT);
        EXPECT_NEAR(t.LocalScale().x, c.atEnd, 1e-4f);
        // OnComplete belongs to the whole run, not to each pass.
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    auto& t = NewTransform();
    bool completed = false;
    auto tween =
        Tween::LocalMoveY(t, 1.0f, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
    // 100 frames of 1/30 s are about 3.3 s, or 33 passes of 0.1 s. The check for more than 30
    // leaves room for rounding.
    engine.Step(100, 1.0f / 30.0f);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_FALSE(completed);
    EXPECT_GT(tween.CompletedLoops(), 30);
}

TEST_F(TweenTest, KillWithoutCompletingRunsNoCallbackAndKillWithCompleteJumpsToTheEnd) {
    auto& a = NewTransform("a");
    auto& b = NewTransform("b");
    int completedA = 0, completedB = 0;
    auto ta = Tween::Move(a, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    auto tb = Tween::Move(b, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedB; });
    engine.Frame(DT);
    ta.Kill();
    // Completion happens inside the Kill call: the target jumps to its end and the callback runs
    // before the next frame.
    tb.Kill(true);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
    EXPECT_NEAR(X(b), 4.0f, 1e-4f);
    engine.Step(8, DT);
    EXPECT_NEAR(X(a), 1.0f, 1e-4f) << "a killed tween leaves its target where it was";
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
    ta.Kill(true);  // a dead handle does nothing
    EXPECT_EQ(completedA, 0);
}

TEST_F(TweenTest, KillTweensOfKillsOnlyTheTopLevelTweensOfThatTarget) {
    auto& a = NewTransform("a");
    auto& b = NewTransform("b");
    auto move = Tween::Move(a, {1, 0, 0}, 1.0f);
    auto scale = Tween::Scale(a, {2, 2, 2}, 1.0f);
    auto other = Tween::Move(b, {1, 0, 0}, 1.0f);
    int tagged = 0;
    // A Float tween has no object of its own. SetTarget ties it to the transform, so it counts as
    // the third tween killed below.
    auto value = Tween::Float(0.0f, 1.0f, 1.0f, [](float) {}).SetTarget(&a).OnComplete([&] { ++tagged; });
    EXPECT_TRUE(Tween::IsTweening(&a));
    EXPECT_EQ(Tween::KillTweensOf(&a), 3);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_TRUE(other.IsActive());
    EXPECT_FALSE(Tween::IsTweening(&a));
    EXPECT_EQ(tagged, 0);
    // Null matches nothing, even though the tween on b is still active.
    EXPECT_EQ(Tween::KillTweensOf(nullptr), 0);
}

TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroAndUnscaledOnesRun) {
    Time::SetTimeScale(0.0f);
    float scaled = 0.0f, unscaled = 0.0f;
    bool scaledCall = false, unscaledCall = false;
    Tween::Float(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween::Float(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; })
        .SetEase(Ease::Linear)
        .SetUpdateUnscaled(true);
    Tween::DelayedCall(0.5f, [&] { scaledCall = true; });
    Tween::DelayedCall(
        0.5f, [&] { unscaledCall = true; }, true);
    engine.Step(2, DT);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
    EXPECT_FALSE(scaledCall);
    EXPECT_TRUE(unscaledCall);
    Time::SetTimeScale(0.5f);
    engine.Step(2, DT);
    // Two frames of 0.25 s at half speed advance the scaled tween by 0.25 s; the frames at scale
    // zero added nothing.
    EXPECT_NEAR(scaled, 0.25f, 1e-4f) << "half speed";
}

// Even a zero delay waits for the next update, so a caller can finish its own work before the
// callback runs.
TEST_F(TweenTest, DelayedCallNeverRunsInsideTheCallEvenWithZeroDelay) {
    int calls = 0;
    Tween::DelayedCall(0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    engine.Frame(DT);
    EXPECT_EQ(calls, 1);
    engine.Frame(DT);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
    auto& deferred = scene.CreateObject("deferred");
    auto& immediate = scene.CreateObject("immediate");
    int completed = 0;
    auto td = Tween::Move(deferred.GetTransform(), {4, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    auto ti = Tween::Move(immediate.GetTransform(), {4, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    engine.Frame(DT);
    scene.Destroy(deferred);
    scene.DestroyImmediate(immediate);
    // An immediate destruction ends the tween at once, before another frame runs.
    EXPECT_FALSE(ti.IsActive());
    EXPECT_TRUE(td.IsActive()) << "a deferred destruction keeps the object until the end of the frame";
    engine.Step(8, DT);
    EXPECT_FALSE(td.IsActive());
    EXPECT_EQ(completed, 0);
    // Ended tweens must also leave the manager, not just report themselves inactive.
    EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(TweenTest, FadeWritesClampedAlphaAndStopsWithItsOwner) {
    auto& o = scene.CreateObject("panel");
    auto& group = o.AddComponent<Faded>();
    Faded* raw = &group;
    int writesAfterDeath = 0;
    bool dead = false;
    // The first argument is the owner. IsTweening and KillTweensOf find the fade by it, and its
    // destruction stops the fade.
    Tween::Fade(
        group, [raw] { return raw->alpha; },
        [raw, &dead, &writesAfterDeath](float a) {
            if (dead)
                ++writesAfterDeath;
            else
                raw->alpha = a;
        },
        0.0f, 1.0f)
        .SetEase(Ease::InBack);  // overshoots above 1 at the start
    // InBack at 0.25 is about -0.064, so a fade from 1 to 0 would write 1.064 here without the
    // clamp.
    engine.Frame(DT);
    EXPECT_LE(group.alpha, 1.0f);
    EXPECT_TRUE(Tween::IsTweening(&group));
    EXPECT_EQ(Tween::KillTweensOf(&group), 1) << "found through its owner";
    Tween::Fade(
        group, [raw] { return raw->alpha; }, [raw](float a) { raw->alpha = a; }, 0.0f, 1.0f);
    // From here raw points at a destroyed component, so the second fade must stop calling its
    // getter and setter.
    scene.DestroyImmediate(o);
    dead = true;
    engine.Step(4, DT);
    EXPECT_EQ(writesAfterDeath, 0);
}

TEST_F(TweenTest, SequencePlaysItsItemsInOrderAndEachMoveStartsWhereThePreviousEnded) {
    // The timeline is: the move from 0 to 1 s with the joined Float beside it from 0 to 0.5 s, the
    // interval from 1 to 1.5 s, and the second move from 1.5 to 2.5 s. Callbacks take no time, and
    // a joined item adds length just when it outlasts what it joins, hence 2.5.
    auto& t = NewTransform();
    auto seq = Sequence::Create();
    seq.AppendCallback([&] { log.push_back("start"); })
        .Append(
            Tween::Move(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("first"); }))
        .Join(Tween::Float(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] { log.push_back("joined"); }))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("after interval"); })
        .Append(Tween::Move(t, {1, -2, 0}, 1.0f).SetEase(Ease::Linear));
    seq.OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);

    engine.Step(2, DT);  // 0.5 s
    EXPECT_NEAR(X(t), 0.5f, 1e-4f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "joined"}));
    engine.Step(4, DT);  // 1.5 s: inside the interval
    EXPECT_NEAR(X(t), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t.Position().y, 0.0f);
    // The callback after the interval sits at exactly 1.5 s and must run on the frame that reaches
    // that time, not the one after.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "joined", "first", "after interval"}));
    engine.Step(2, DT);  // 2.0 s
    EXPECT_NEAR(t.Position().y, -1.0f, 1e-4f);
    EXPECT_NEAR(X(t), 1.0f, 1e-4f) << "the second move starts from the first one's end";
    engine.Step(2, DT);
    EXPECT_NEAR(t.Position().y, -2.0f, 1e-4f);
    EXPECT_EQ(log.back(), "done");
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        auto& t = NewTransform();
        int marks = 0;
        auto seq = Sequence::Create();
        seq.Append(Tween::Move(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
            .Append(Tween::Move(t, {1, 1, 0}, 1.0f).SetEase(Ease::Linear))
            .InsertCallback(1.0f, [&] { ++marks; });
        seq.SetLoops(2, type);
        // One pass lasts 2 s. Restart is half through the first move again, so x is 0.5 and y is
        // 0. Yoyo runs backwards from the end and is half through the second move, so x is still 1
        // and y is 0.5.
        engine.Step(10, DT);  // 2.5 s: half a pass into the second loop
        if (type == LoopType::Restart) {
            EXPECT_NEAR(X(t), 0.5f, 1e-4f);
            EXPECT_NEAR(t.Position().y, 0.0f, 1e-4f) << "the rewind put the second move back to its start";
        } else {
            EXPECT_NEAR(X(t), 1.0f, 1e-4f);
            EXPECT_NEAR(t.Position().y, 0.5f, 1e-4f) << "playing back down";
        }
        // Sixteen frames in all make 4 s, the end of the second pass.
        engine.Step(6, DT);
        EXPECT_FALSE(seq.IsActive());
        if (type == LoopType::Restart) {
            EXPECT_EQ(t.Position(), glm::vec3(1, 1, 0));
            // The callback at 1 s fires once in each forward pass: twice for Restart, once for
            // Yoyo, whose second pass runs backwards.
            EXPECT_EQ(marks, 2);
        } else {
            EXPECT_NEAR(glm::length(t.Position()), 0.0f, 1e-4f);
            EXPECT_EQ(marks, 1) << "callbacks fire when played forwards";
        }
    }
}

TEST_F(TweenTest, KilledSequenceOrDeadMemberRunsNoCompletion) {
    auto& o = scene.CreateObject("falling");
    int completed = 0;
    auto seq = Sequence::Create();
    seq.Append(Tween::Move(o.GetTransform(), {1, 0, 0}, 0.5f)).AppendInterval(1.0f);
    seq.OnComplete([&] { ++completed; });
    auto killed = Sequence::Create();
    killed.AppendInterval(2.0f).OnComplete([&] { ++completed; });
    engine.Step(3, DT);  // the move is over, the interval runs
    // The member's own move has already finished, yet losing its target still ends the whole
    // sequence without its completion.
    scene.DestroyImmediate(o);
    killed.Kill();
    // Eight more frames reach 2.75 s, past the 1.5 s and 2 s at which the two sequences would have
    // completed.
    engine.Step(8, DT);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, SequenceRefusesTweensThatAlreadyPlayOrBelongElsewhere) {
    LogCapture capture;
    auto& t = NewTransform();
    auto playing = Tween::Move(t, {1, 0, 0}, 1.0f);
    // This frame starts the first move, which is what makes it unfit for a sequence.
    engine.Frame(DT);
    auto member = Tween::Scale(t, {2, 2, 2}, 1.0f);
    auto first = Sequence::Create();
    first.Append(member);
    auto second = Sequence::Create();
    // The first Append fails because its tween has begun, the second because member already
    // belongs to first. A refusal logs an error and lets the chain go on, leaving the sequence at
    // length 0.
    second.Append(playing).Append(member);
    EXPECT_EQ(capture.Errors().size(), 2u);
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    // The frame sets first playing, so its list of items can no longer change.
    engine.Frame(DT);
    first.Append(Tween::Move(t, {0, 0, 0}, 1.0f));
    EXPECT_EQ(capture.Errors().size(), 3u) << "a playing sequence is fixed";
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    auto& t = NewTransform();
    auto tween = Tween::Move(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    engine.Frame(DT);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // The paused second must not be made up later: one more frame after Play moves x from 1 to 2,
    // not to the end.
    engine.Step(4, DT);
    EXPECT_NEAR(X(t), 1.0f, 1e-4f);
    tween.Play();
    engine.Frame(DT);
    EXPECT_NEAR(X(t), 2.0f, 1e-4f);
}

TEST_F(TweenTest, OldHandlesStayInertWhenTheirSlotIsReused) {
    // Finishes in the next frame, which frees its slot for the tween created after it.
    auto old = Tween::DelayedCall(0.0f, [] {});
    engine.Frame(DT);
    EXPECT_FALSE(old.IsActive());
    int calls = 0;
    auto fresh = Tween::DelayedCall(1.0f, [&] { ++calls; });
    old.Kill();
    // Setters on a dead handle do nothing and can still be chained. If they reached the new tween,
    // its delay would change and calls would gain 100.
    old.SetDelay(5.0f).OnComplete([&] { calls += 100; });
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(old == fresh);
    engine.Step(4, DT);
    EXPECT_EQ(calls, 1);
    // A default-constructed handle refers to no tween and accepts calls in the same way.
    EXPECT_FALSE(Tween().IsActive());
    Tween().Kill(true);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringTheUpdate) {
    auto& t = NewTransform();
    Tween chained;
    // Declared outside the callback that kills it, since that callback captures both handles by
    // reference and runs in a later frame.
    Tween victim = Tween::DelayedCall(0.5f, [&] { log.push_back("victim"); });
    Tween::DelayedCall(0.25f, [&] {
        victim.Kill();
        chained = Tween::Move(t, {1, 0, 0}, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
            log.push_back("chained");
        });
    });
    // The callback is due at 0.25 s and the victim at 0.5 s, so the victim is killed one frame
    // before its turn. The move begins on the frame after.
    engine.Frame(DT);
    EXPECT_FLOAT_EQ(X(t), 0.0f) << "a tween made during the update starts on the next one";
    engine.Step(4, DT);
    EXPECT_EQ(log, (std::vector<std::string>{"chained"}));
}

// Builds its own engines, so it does not use the fixture, which would add another one.
TEST(TweenEngines, EachEngineHasItsOwnTweensAndOldHandlesDieWithTheirEngine) {
    Time::Reset();
    Tween kept;
    float value = 0.0f;
    {
        Engine first;
        kept = Tween::Float(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear);
        first.Frame(0.5f);
        EXPECT_NEAR(value, 0.5f, 1e-4f);
        {
            Engine nested;
            // The nested engine is now the newest. When its scope ends, the first engine must go
            // on updating its own tweens as before.
            nested.Frame(0.25f);
            EXPECT_NEAR(value, 0.5f, 1e-4f) << "another engine does not advance the first one's tweens";
        }
        first.Frame(0.25f);
        EXPECT_NEAR(value, 0.75f, 1e-4f);
    }
    EXPECT_FALSE(kept.IsActive());
    // Completing a tween whose engine is gone must do nothing, although this handle was active
    // when the engine ended.
    kept.Kill(true);
    Engine second;  // may sit where the first one was
    bool ran = false;
    // The new call must land in the engine that exists now, and the old handle must not be
    // mistaken for it even if the address is the same.
    Tween::DelayedCall(0.1f, [&] { ran = true; });
    second.Frame(0.2f);
    EXPECT_TRUE(ran);
}

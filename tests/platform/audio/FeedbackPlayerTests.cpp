/*
 * Checks the component that fires a set of sounds and haptic pulses together: what it records for
 * each play, how it settles the pitch, when it stays quiet, and how the set is read from JSON and
 * cloned. Most tests run with no audio device attached and read the player's own counts and recent
 * sounds; one attaches a loopback device to see a sound really start. The attached device, the
 * haptic counts and the clock are shared between tests, so the fixture resets them before each
 * one. Random numbers are shared too, and tests that depend on them set the seed themselves.
 */
#include <gtest/gtest.h>

#include "platform/assets/JsonFieldReader.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/audio/SoundSynth.h"
#include "platform/engine/Engine.h"
#include "platform/haptics/Haptics.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {

class FeedbackPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Haptics::Shared().ResetCounts();
        FeedbackPlayer::SetAudioDevice(nullptr);
    }
    // Runs even when an assertion ends a test early, so the next test does not start with a
    // pointer to a device that was local to this one.
    void TearDown() override { FeedbackPlayer::SetAudioDevice(nullptr); }

    FeedbackPlayer& NewPlayer() { return scene.CreateObject("Feedback").AddComponent<FeedbackPlayer>(); }

    // Must stay declared above the scene reference, which is bound from it during construction.
    Engine engine;
    Scene& scene = engine.GetScene();
};

TEST_F(FeedbackPlayerTest, EveryPlayIsRecordedWithAPitchInsideTheRange) {
    FeedbackPlayer& player = NewPlayer();
    player.AddSound("swipe", 0.7f, 0.9f, 1.2f);
    // A fixed seed makes the 200 drawn pitches the same on each run.
    Random::Seed(7);
    for (int i = 0; i < 200; ++i) player.PlayFeedbacks();
    EXPECT_EQ(player.PlayCount(), 200);
    EXPECT_EQ(player.SoundPlayCount(), 200);
    // Both counters reach 200, but the list of recent sounds is capped and holds a fixed number of
    // entries.
    ASSERT_EQ(player.RecentSounds().size(), FeedbackPlayer::RECENT_SOUNDS);
    // Both start outside the allowed range, so the first sound replaces them.
    float lo = 10, hi = 0;
    for (const PlayedSound& s : player.RecentSounds()) {
        EXPECT_EQ(s.Clip, "swipe");
        EXPECT_FLOAT_EQ(s.Volume, 0.7f);
        lo = std::min(lo, s.Pitch);
        hi = std::max(hi, s.Pitch);
    }
    EXPECT_GE(lo, 0.9f);
    EXPECT_LE(hi, 1.2f);
    EXPECT_LT(lo, hi);  // drawn, not fixed
}

TEST_F(FeedbackPlayerTest, PinnedPitchPlaysExactlyAndDrawsNoRandomNumber) {
    FeedbackPlayer& player = NewPlayer();
    player.AddSound("swipe");
    player.Sound()->SetPitch(1.3f);  // what the combo does before each play

    // Notes the first number that seed 11 gives, then rewinds. Had either play drawn a random
    // pitch, the final Range call would return a later number of the sequence.
    Random::Seed(11);
    const int expectedNext = Random::Range(0, 1000000);
    Random::Seed(11);
    player.PlayFeedbacks();
    player.PlayFeedbacks();  // two plays in one frame are two plays
    EXPECT_EQ(player.SoundPlayCount(), 2);
    EXPECT_FLOAT_EQ(player.LastPitch(), 1.3f);
    EXPECT_EQ(Random::Range(0, 1000000), expectedNext);
}

TEST_F(FeedbackPlayerTest, InactiveOrDisabledPlayerPlaysNothing) {
    FeedbackPlayer& player = NewPlayer();
    player.AddSound("win");
    player.AddHaptic(FeedbackHaptic::Vibration);
    player.SetEnabled(false);
    player.PlayFeedbacks();
    // Enabled again before the object is switched off, so the second play is blocked by the
    // inactive object alone. A count of 0 then covers both conditions separately.
    player.SetEnabled(true);
    player.GetObject().SetActive(false);
    player.PlayFeedbacks();
    EXPECT_EQ(player.PlayCount(), 0);
    EXPECT_EQ(Haptics::Shared().TotalCount(), 0);
}

TEST_F(FeedbackPlayerTest, HapticEntriesReachTheHapticsServiceAndOnPlayRuns) {
    FeedbackPlayer& player = NewPlayer();
    player.AddHaptic(FeedbackHaptic::SelectionTick);
    // The entry stays in the set but is switched off, so its pulse must be skipped while the one
    // before it still fires.
    player.AddHaptic(FeedbackHaptic::DefaultPulse).Active = false;
    int extra = 0;
    player.OnPlay.Subscribe(EventKey(this), [&] { ++extra; });
    player.PlayFeedbacks();
    EXPECT_EQ(Haptics::Shared().Count(HapticPulse::SelectionTick), 1);
    EXPECT_EQ(Haptics::Shared().Count(HapticPulse::DefaultPulse), 0);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(player.SoundPlayCount(), 0);
}

TEST_F(FeedbackPlayerTest, SoundsPlayThroughTheAudioDevice) {
    AudioDevice device;
    if (!device.OpenLoopback()) GTEST_SKIP() << "no loopback audio device";
    // Created after the device opens, so that the clip is made at the rate the device really runs
    // at.
    SoundSynth synth(device.SampleRate());
    SoundClip click = synth.ButtonClick();
    click.Name = SoundSynth::BUTTON_CLICK;
    device.Upload(click);
    FeedbackPlayer::SetAudioDevice(&device);

    FeedbackPlayer& player = NewPlayer();
    player.AddSound(SoundSynth::BUTTON_CLICK);
    player.PlayFeedbacks();
    EXPECT_EQ(device.PlayingCount(), 1);

    // Capturing starts here, so the single error belongs to the play with the unknown clip name.
    LogCapture log;
    player.Sound()->Clip = "no_such_clip";
    player.PlayFeedbacks();
    EXPECT_EQ(log.Errors().size(), 1u);
    // The device is a local that is destroyed before TearDown runs, so the shared pointer has to
    // be cleared first.
    FeedbackPlayer::SetAudioDevice(nullptr);
}

TEST_F(FeedbackPlayerTest, DataAuthorsTheSetAndClonesCopyItWithoutTheRecord) {
    auto tree = SceneObject::Create("Win");
    auto& player = tree->AddComponent<FeedbackPlayer>();
    const Json data = Json::parse(R"({"Sounds":[{"Clip":"win","Volume":0.5,"MinPitch":0.95,"MaxPitch":1.05}],
                                      "Haptics":[{"Pulse":"Vibration"}]})");
    JsonFieldReader reader(data, "test");
    player.Reflect(reader);
    ASSERT_TRUE(reader.Ok());
    scene.Add(tree);
    // Gives the original a play record before it is cloned. Without this play, the zero count on
    // the copy would prove nothing.
    player.PlayFeedbacks();

    SceneObject& copy = scene.Instantiate(*tree);
    auto& copied = *copy.GetComponent<FeedbackPlayer>();
    ASSERT_EQ(copied.Sounds().size(), 1u);
    EXPECT_EQ(copied.Sounds()[0].Clip, "win");
    EXPECT_FLOAT_EQ(copied.Sounds()[0].MaxPitch, 1.05f);
    EXPECT_EQ(copied.Haptics()[0].Pulse, FeedbackHaptic::Vibration);
    EXPECT_EQ(copied.PlayCount(), 0);
}

}  // namespace

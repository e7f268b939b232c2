/*
 * Plays clips on the audio device and judges the result from the rendered samples, so playback,
 * pitch, volume, muting and source reuse can be checked without listening. The fixture opens a
 * loopback device and uploads one 0.25 s tone; its tests start the tone, pull audio out with
 * Render, and reduce the frames to a peak or to an extent with a cycle count. Playback moves
 * forward by the frames a test renders, so the order and size of the Render calls decide which
 * part of a sound is measured. The later tests build their own device to cover the states before
 * opening, after a failed open and on the default output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundSynth.h"
#include "platform/log/Log.h"

namespace {

using Platform::AudioDevice;
using Platform::SoundClip;
using Platform::SoundSynth;

// The OpenAL library reads its driver list once, on first use; a machine without a sound card needs
// the silent driver for the default device to open at all.
const bool NULL_DRIVER = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

// Used for both the synthesised clips and the loopback device, so at pitch 1 one clip sample takes
// one output frame and a 0.25 s tone should span about 11025 frames.
constexpr int RATE = 44100;

// Negative swings count as much as positive ones. An empty buffer gives 0, the same as silence.
float PeakOf(const std::vector<float>& frames) {
    float peak = 0.0f;
    for (float s : frames) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Left channel only, so frame indices are times.
std::vector<float> Left(const std::vector<float>& interleaved) {
    std::vector<float> left;
    for (std::size_t i = 0; i < interleaved.size(); i += AudioDevice::LOOPBACK_CHANNELS)
        left.push_back(interleaved[i]);
    return left;
}

// Inclusive frame indices of the first and last audible samples, with -1 meaning nothing was
// heard. A sound from frame 10 to frame 19 has a length of 10.
struct Extent {
    int first = -1, last = -1, upCrossings = 0;
    int Length() const { return first < 0 ? 0 : last - first + 1; }
};

Extent Measure(const std::vector<float>& left) {
    Extent e;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Samples close to zero do not count as sound. Quiet moments inside a wave do no harm,
        // because the last index keeps moving with later loud samples.
        if (std::fabs(left[i]) > 1e-3f) {
            if (e.first < 0) e.first = static_cast<int>(i);
            e.last = static_cast<int>(i);
        }
        // Needs a negative sample before the rise, so the step from leading silence into the tone
        // is not counted. The 441 Hz tone lasts 110.25 cycles in 0.25 s and should give about 110
        // crossings.
        if (i > 0 && left[i - 1] < 0.0f && left[i] >= 0.0f) ++e.upCrossings;
    }
    return e;
}

class LoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NULL_DRIVER);
        // The skip returns from SetUp, so nothing is uploaded and the test body does not run when
        // loopback cannot be opened.
        if (!_device.OpenLoopback(RATE)) GTEST_SKIP() << "this OpenAL has no loopback rendering";
        _tone = _device.Upload(Tone());
    }
    static SoundClip Tone() {
        SoundClip tone = SoundSynth(RATE).Tone(441.0f, 0.25f, Platform::Waveform::Sine, 0.8f);
        tone.Name = "tone";
        return tone;
    }
    // Consumes audio as well as measuring it: each call covers the stretch after the previous one.
    // At this rate 0.1 s is 4410 frames.
    float RenderPeak(float seconds) { return PeakOf(_device.Render(static_cast<int>(seconds * RATE))); }

    AudioDevice _device;
    Platform::SoundClipId _tone = Platform::NO_SOUND_CLIP;
};

TEST_F(LoopbackTest, SilentUntilPlayedThenSilentAgainAfterTheClipEnds) {
    EXPECT_FALSE(_device.IsSilent());
    EXPECT_TRUE(_device.IsLoopback());
    EXPECT_EQ(_device.Render(1024).size(), 1024u * AudioDevice::LOOPBACK_CHANNELS);
    EXPECT_EQ(RenderPeak(0.1f), 0.0f);

    ASSERT_TRUE(_device.Play(_tone));
    EXPECT_EQ(_device.PlayingCount(), 1);
    EXPECT_GT(RenderPeak(0.1f), 0.2f);
    // About 0.15 s of the tone is left, so this 0.3 s window holds its tail and runs past its end.
    // That is what lets the playing count drop to 0 on the next line.
    EXPECT_GT(RenderPeak(0.3f), 0.0f);
    EXPECT_EQ(_device.PlayingCount(), 0);
    EXPECT_EQ(RenderPeak(0.1f), 0.0f);
}

TEST_F(LoopbackTest, PitchShortensTheSoundAndRaisesItsFrequency) {
    struct Played {
        float pitch;
        Extent extent;
    };
    // Pitch 1 must come first, because the other runs are compared with runs[0]. One second of
    // rendering outlasts the slowest run, which takes 0.25 / 0.5 = 0.5 s, so no run leaks into the
    // next.
    Played runs[] = {{1.0f, {}}, {2.0f, {}}, {0.5f, {}}};
    for (Played& run : runs) {
        ASSERT_TRUE(_device.Play(_tone, run.pitch));
        run.extent = Measure(Left(_device.Render(RATE)));
    }
    const float baseLength = static_cast<float>(runs[0].extent.Length());
    EXPECT_NEAR(baseLength / RATE, 0.25f, 0.01f);
    for (const Played& run : runs) {
        // Playing at pitch 2 should halve the length to about 5512 frames, and pitch 0.5 should
        // double it to about 22050.
        EXPECT_NEAR(static_cast<float>(run.extent.Length()), baseLength / run.pitch, baseLength * 0.03f)
            << "pitch " << run.pitch;
        // Same number of cycles in the clip, whatever the speed.
        EXPECT_NEAR(run.extent.upCrossings, runs[0].extent.upCrossings, 3) << "pitch " << run.pitch;
        // Cycles divided by heard seconds. At pitch 2, 110 crossings over 5512 frames come to
        // about 880 Hz, against the expected 882.
        const float hz =
            static_cast<float>(run.extent.upCrossings) * RATE / static_cast<float>(run.extent.Length());
        EXPECT_NEAR(hz, 441.0f * run.pitch, 441.0f * run.pitch * 0.03f) << "pitch " << run.pitch;
    }
}

TEST_F(LoopbackTest, VolumeAndOutOfRangePitchAreClamped) {
    ASSERT_TRUE(_device.Play(_tone, 1.0f, 1.0f));
    const float full = RenderPeak(0.1f);
    _device.StopAll();
    // Rendered and thrown away, so anything still fading out after the stop cannot raise the next
    // peak.
    _device.Render(4096);
    ASSERT_TRUE(_device.Play(_tone, 1.0f, 0.25f));
    // Compares two measured peaks instead of testing a fixed level, so any gain the mixer applies
    // to both plays cancels out.
    EXPECT_NEAR(RenderPeak(0.1f) / full, 0.25f, 0.03f);
    _device.StopAll();
    _device.Render(4096);

    // A runaway combo pitch still plays, at the highest pitch allowed; a broken one plays unchanged.
    ASSERT_TRUE(_device.Play(_tone, 1000.0f));
    EXPECT_NEAR(static_cast<float>(Measure(Left(_device.Render(RATE))).Length()),
                0.25f * RATE / AudioDevice::MAX_PITCH, 0.25f * RATE / AudioDevice::MAX_PITCH * 0.05f);
    // The volume of 2 is also out of range, but this call is judged by length alone: about 11025
    // frames, which is what pitch 1 gives.
    ASSERT_TRUE(_device.Play(_tone, NAN, 2.0f));
    EXPECT_NEAR(static_cast<float>(Measure(Left(_device.Render(RATE))).Length()), 0.25f * RATE, 0.01f * RATE);
}

TEST_F(LoopbackTest, MutingSilencesWithoutStoppingPlayback) {
    // The whole test renders about 6700 of the tone's 11025 frames, so a silent stretch below
    // comes from the gain and not from the clip running out.
    ASSERT_TRUE(_device.Play(_tone));
    _device.Render(1024);
    _device.SetMuted(true);
    EXPECT_TRUE(_device.IsMuted());
    _device.Render(1024);  // the gain change is ramped over a few milliseconds
    EXPECT_EQ(RenderPeak(0.02f), 0.0f);
    EXPECT_EQ(_device.PlayingCount(), 1);

    _device.SetMuted(false);
    _device.Render(1024);
    EXPECT_GT(RenderPeak(0.02f), 0.2f);

    _device.SetMasterVolume(0.0f);
    _device.Render(1024);
    EXPECT_EQ(RenderPeak(0.02f), 0.0f);
}

TEST_F(LoopbackTest, OverlappingPlaysShareThePoolAndStealTheOldest) {
    Platform::LogCapture log;
    // Nothing is rendered between the plays, so no tone ends by itself and the last four have to
    // take over sources that are still busy.
    for (int i = 0; i < AudioDevice::SOURCE_POOL_SIZE + 4; ++i) EXPECT_TRUE(_device.Play(_tone));
    EXPECT_EQ(_device.PlayingCount(), AudioDevice::SOURCE_POOL_SIZE);
    EXPECT_TRUE(log.Errors().empty());
    _device.StopAll();
    EXPECT_EQ(_device.PlayingCount(), 0);
}

TEST_F(LoopbackTest, ClipsAreFoundByNameAndReplacedInPlace) {
    EXPECT_EQ(_device.FindClip("tone"), _tone);
    EXPECT_EQ(_device.FindClip("nothing"), Platform::NO_SOUND_CLIP);
    // Leaves the old clip playing while it is replaced, which is the case the playing count below
    // checks.
    ASSERT_TRUE(_device.Play("tone"));

    SoundClip shorter = SoundSynth(RATE).Tone(441.0f, 0.05f);
    shorter.Name = "tone";
    EXPECT_EQ(_device.Upload(shorter), _tone);
    EXPECT_EQ(_device.ClipCount(), 1);
    EXPECT_EQ(_device.PlayingCount(), 0) << "the old sound stops when its clip is replaced";
    ASSERT_TRUE(_device.Play(_tone));
    // About 2205 frames instead of 11025 shows that the unchanged id now plays the new samples.
    EXPECT_NEAR(static_cast<float>(Measure(Left(_device.Render(RATE))).Length()) / RATE, 0.05f, 0.005f);
}

TEST_F(LoopbackTest, UnknownClipsAreErrors) {
    Platform::LogCapture log;
    EXPECT_FALSE(_device.Play(Platform::NO_SOUND_CLIP));
    // The fixture uploads a single clip, so the next id has not been handed out.
    EXPECT_FALSE(_device.Play(_tone + 1));
    EXPECT_FALSE(_device.Play("missing"));
    EXPECT_EQ(log.Errors().size(), 3u);
    EXPECT_TRUE(log.HasError("\"missing\""));
    EXPECT_EQ(RenderPeak(0.05f), 0.0f);
}

TEST_F(LoopbackTest, GameSoundsPlayAndAreHeard) {
    for (const SoundClip& clip : SoundSynth(RATE).GameSounds()) {
        // Each clip is then rendered for its own duration, so it has run its course before the
        // next one starts.
        ASSERT_TRUE(_device.Play(_device.Upload(clip))) << clip.Name;
        EXPECT_GT(RenderPeak(clip.Duration()), 0.1f) << clip.Name;
    }
}

TEST(AudioDeviceTest, ClipsRegisteredWhileSilentPlayOnceADeviceOpens) {
    AudioDevice device;
    EXPECT_TRUE(device.IsSilent());
    SoundClip tone = SoundSynth(RATE).Tone(441.0f, 0.1f);
    tone.Name = "early";
    // Uploading to an unopened device still gives an id, and that same id has to work once the
    // device opens. Playing it before then just returns false.
    const Platform::SoundClipId id = device.Upload(tone);
    EXPECT_FALSE(device.Play(id));

    if (!device.OpenLoopback(RATE)) GTEST_SKIP() << "this OpenAL has no loopback rendering";
    ASSERT_TRUE(device.Play(id));
    EXPECT_GT(PeakOf(device.Render(2048)), 0.2f);

    // Reopening keeps the clips too.
    ASSERT_TRUE(device.OpenLoopback(RATE));
    // The 0.1 s tone has 4410 frames and 2048 were rendered, so it was still sounding when the
    // device was reopened. Silence here shows that the clips are kept but running playback is not.
    EXPECT_EQ(PeakOf(device.Render(2048)), 0.0f);
    ASSERT_TRUE(device.Play("early"));
    EXPECT_GT(PeakOf(device.Render(2048)), 0.2f);
}

TEST(AudioDeviceTest, AMissingOutputLeavesOneInfoLineAndASilentDevice) {
    Platform::LogCapture log;
    AudioDevice device;
    EXPECT_FALSE(device.Open("Vantrel test: no such output"));
    EXPECT_TRUE(device.IsSilent());
    ASSERT_EQ(log.Infos().size(), 1u);
    EXPECT_NE(log.Infos()[0].find("sound is off"), std::string::npos) << log.Infos()[0];

    const Platform::SoundClipId id = device.Upload(SoundSynth().ButtonClick());
    EXPECT_NE(id, Platform::NO_SOUND_CLIP);
    EXPECT_FALSE(device.Play(id, 1.5f, 0.5f));
    device.SetMuted(true);
    device.StopAll();
    EXPECT_EQ(device.PlayingCount(), 0);
    EXPECT_TRUE(device.Render(256).empty());
    // Still the one line from the failed open: uploading, playing, muting and rendering on a
    // silent device must add nothing to the log.
    EXPECT_EQ(log.Infos().size(), 1u);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Warnings().empty());
}

TEST(AudioDeviceTest, TheDefaultOutputOpensOnTheSilentDriver) {
    ASSERT_TRUE(NULL_DRIVER);
    // The variable is set without overwriting, so a driver chosen in the environment stays in
    // force and this test steps aside for it.
    if (std::string(std::getenv("ALSOFT_DRIVERS")) != "null") GTEST_SKIP() << "another driver was asked for";
    Platform::LogCapture log;
    AudioDevice device;
    ASSERT_TRUE(device.Open());
    EXPECT_FALSE(device.IsSilent());
    EXPECT_FALSE(device.IsLoopback());
    EXPECT_GT(device.SampleRate(), 0);
    EXPECT_TRUE(device.Play(device.Upload(SoundSynth().ButtonClick())));
    EXPECT_TRUE(log.Infos().empty());
    device.Close();
    EXPECT_TRUE(device.IsSilent());
}

}  // namespace

/*
 * Tests generated sounds as plain arrays of samples, with no audio device involved. One
 * parameterised suite applies the same shape and repeatability checks to five named game sounds.
 * The building blocks, such as tones, glides, noise, envelopes, filters and mixing, are then
 * compared with values worked out from their parameters. The last tests cover the conversion to
 * 16-bit samples and the WAV files built on it, including damaged files that must give one logged
 * error and no clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "platform/audio/SoundSynth.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"

namespace {

using Platform::SoundClip;
using Platform::SoundSynth;

// Upward zero crossings per second of a steady signal equal its fundamental frequency.
float MeasuredFrequency(const SoundClip& clip) {
    // Cycles cut off at the ends can cost about one crossing. For 440 Hz over 0.5 s that is 219
    // instead of 220, or 438 Hz, which stays inside the 4 Hz tolerance used below.
    int crossings = 0;
    for (std::size_t i = 1; i < clip.Samples.size(); ++i)
        if (clip.Samples[i - 1] < 0.0f && clip.Samples[i] >= 0.0f) ++crossings;
    return static_cast<float>(crossings) / clip.Duration();
}

// Pairs the expected clip name with the method that makes the clip and the range its duration must
// fall in. The method pointer lets one test body serve different sounds.
struct GameSoundCase {
    const char* name;
    SoundClip (SoundSynth::*make)() const;
    float minSeconds, maxSeconds;
};

class GameSoundTest : public testing::TestWithParam<GameSoundCase> {};

TEST_P(GameSoundTest, HasPlayableShape) {
    const GameSoundCase& c = GetParam();
    // The parentheses around the member access are required, because a call binds tighter than the
    // .* operator.
    const SoundClip clip = (SoundSynth().*c.make)();
    EXPECT_EQ(clip.Name, c.name);
    EXPECT_EQ(clip.SampleRate, SoundClip::DEFAULT_SAMPLE_RATE);
    EXPECT_GE(clip.Duration(), c.minSeconds);
    EXPECT_LE(clip.Duration(), c.maxSeconds);
    // Samples beyond 1 would be clamped when converted to 16 bits, which distorts the sound.
    EXPECT_LE(clip.Peak(), 1.0f);
    EXPECT_GE(clip.Peak(), 0.3f) << "too quiet to be heard next to the others";
    // Catches a clip whose peak is one short spike with next to nothing around it.
    EXPECT_GT(clip.Rms(), 0.02f);
    for (float s : clip.Samples) ASSERT_TRUE(std::isfinite(s));
    // A sound that starts or stops on a large sample is heard as a click.
    EXPECT_LT(std::fabs(clip.Samples.front()), 0.05f);
    EXPECT_LT(std::fabs(clip.Samples.back()), 0.05f);
}

TEST_P(GameSoundTest, IsDeterministic) {
    const GameSoundCase& c = GetParam();
    // Two separate synths must agree sample for sample, so a sound may not depend on random state
    // that carries over from one call to the next.
    EXPECT_EQ((SoundSynth().*c.make)().Samples, (SoundSynth().*c.make)().Samples);
}

// The clip name becomes the suffix of the test name. GoogleTest accepts letters, digits and
// underscores there and needs the suffixes to be unique, so new clip names have to fit that.
INSTANTIATE_TEST_SUITE_P(
    Sounds, GameSoundTest,
    testing::Values(GameSoundCase{SoundSynth::SWIPE, &SoundSynth::Swipe, 0.15f, 0.22f},
                    GameSoundCase{SoundSynth::BLOCK_BREAK, &SoundSynth::BlockBreak, 0.08f, 0.3f},
                    GameSoundCase{SoundSynth::WIN, &SoundSynth::WinJingle, 0.8f, 1.3f},
                    GameSoundCase{SoundSynth::LOSE, &SoundSynth::Lose, 0.5f, 1.2f},
                    GameSoundCase{SoundSynth::BUTTON_CLICK, &SoundSynth::ButtonClick, 0.02f, 0.12f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSynthTest, GameSoundsAreDistinctlyNamed) {
    std::set<std::string> names;
    for (const SoundClip& clip : SoundSynth().GameSounds()) names.insert(clip.Name);
    // If two of the five sounds shared a name, the set would come out one short.
    EXPECT_EQ(names, (std::set<std::string>{SoundSynth::SWIPE, SoundSynth::BLOCK_BREAK, SoundSynth::WIN,
                                            SoundSynth::LOSE, SoundSynth::BUTTON_CLICK}));
}

TEST(SoundSynthTest, FollowsTheRequestedSampleRate) {
    const SoundSynth synth(22050);
    const SoundClip swipe = synth.Swipe();
    EXPECT_EQ(swipe.SampleRate, 22050);
    // Halving the rate must halve the number of samples and leave the duration alone, apart from
    // rounding to whole samples.
    EXPECT_NEAR(swipe.Duration(), SoundSynth().Swipe().Duration(), 1e-3f);
}

TEST(SoundSynthTest, ToneAndGlideHitTheirFrequencies) {
    const SoundSynth synth;
    // These shapes differ in harmonics but rise through zero once per cycle, so one crossing count
    // measures them equally well.
    for (auto wave : {Platform::Waveform::Sine, Platform::Waveform::Triangle, Platform::Waveform::Square,
                      Platform::Waveform::Saw}) {
        const SoundClip tone = synth.Tone(440.0f, 0.5f, wave, 0.5f);
        EXPECT_NEAR(MeasuredFrequency(tone), 440.0f, 4.0f);
        EXPECT_NEAR(tone.Peak(), 0.5f, 0.01f);
    }
    // An exponential glide from 200 to 800 Hz spends equal time per octave: its middle sits at 400 Hz.
    const SoundClip glide = synth.Glide(200.0f, 800.0f, 1.0f);
    SoundClip middle;
    // At 44100 samples per second this window is centred on 0.5 s, where the glide reaches 200 *
    // 4^0.5 = 400 Hz. It lasts about 0.093 s and holds some 37 cycles, so one crossing more or
    // less shifts the result by about 11 Hz; hence the wide tolerance.
    middle.Samples.assign(glide.Samples.begin() + 20000, glide.Samples.begin() + 24100);
    EXPECT_NEAR(MeasuredFrequency(middle), 400.0f, 25.0f);
}

TEST(SoundSynthTest, NoiseDependsOnlyOnItsSeed) {
    const SoundSynth synth;
    EXPECT_EQ(synth.Noise(0.1f, 7).Samples, synth.Noise(0.1f, 7).Samples);
    EXPECT_NE(synth.Noise(0.1f, 7).Samples, synth.Noise(0.1f, 8).Samples);
    const SoundClip noise = synth.Noise(0.5f, 7, 0.5f);
    EXPECT_LE(noise.Peak(), 0.5f);
    // Values spread evenly between -a and a have an RMS of a / sqrt(3), here about 0.289.
    EXPECT_NEAR(noise.Rms(), 0.5f / std::sqrt(3.0f), 0.01f);  // uniform noise
}

TEST(SoundSynthTest, AdsrRisesHoldsAndEndsAtZero) {
    SoundClip clip;
    clip.SampleRate = 1000;
    clip.Samples.assign(1000, 1.0f);
    // With 1000 samples per second an index reads as milliseconds, and with constant input the
    // output is the envelope itself. Attack ends at 100, decay settles at the 0.5 level by 200,
    // and release runs from 800 to the end, so sample 900 is halfway down at 0.25.
    SoundSynth::ApplyAdsr(clip, {0.1f, 0.1f, 0.5f, 0.2f});
    EXPECT_FLOAT_EQ(clip.Samples[0], 0.0f);
    EXPECT_NEAR(clip.Samples[50], 0.5f, 0.02f);
    EXPECT_NEAR(clip.Samples[100], 1.0f, 0.02f);
    EXPECT_NEAR(clip.Samples[500], 0.5f, 1e-5f);
    EXPECT_NEAR(clip.Samples[900], 0.25f, 0.01f);
    EXPECT_NEAR(clip.Samples[999], 0.0f, 0.01f);
}

TEST(SoundSynthTest, LowPassKeepsLowTonesAndCutsHighOnes) {
    const SoundSynth synth;
    SoundClip low = synth.Tone(200.0f, 0.3f);
    SoundClip high = synth.Tone(8000.0f, 0.3f);
    SoundSynth::LowPass(low, 1000.0f);
    SoundSynth::LowPass(high, 1000.0f);
    // A full-scale sine has an RMS of about 0.71. The low tone lies well under the cutoff and
    // keeps nearly that; the high one is eight times above it, so a one-pole filter leaves roughly
    // 0.71 / 8 = 0.09.
    EXPECT_GT(low.Rms(), 0.6f);
    EXPECT_LT(high.Rms(), 0.15f);

    SoundClip band = synth.Tone(8000.0f, 0.3f);
    // This filter takes its cutoff from a function. A constant 1000 Hz makes it comparable with
    // the one-pole result above.
    SoundSynth::Filter(band, Platform::FilterKind::LowPass, [](float) { return 1000.0f; });
    EXPECT_LT(band.Rms(), 0.05f) << "the two-pole filter falls off faster than the one-pole one";
}

TEST(SoundSynthTest, MixGrowsTheClipToFitAndNormalizeSetsThePeak) {
    const SoundSynth synth;
    SoundClip clip = synth.Tone(440.0f, 0.1f, Platform::Waveform::Sine, 0.25f);
    // Starts 0.05 s into a 0.1 s clip and lasts 0.1 s, so the clip has to grow to 0.15 s.
    SoundSynth::Mix(clip, synth.Tone(440.0f, 0.1f), 0.05f, 0.5f);
    EXPECT_NEAR(clip.Duration(), 0.15f, 1e-3f);
    SoundSynth::Normalize(clip, 0.9f);
    EXPECT_NEAR(clip.Peak(), 0.9f, 1e-5f);

    SoundClip silent = synth.Silence(0.1f);
    // A peak of 0 leaves nothing to scale by, and the clip must stay silent instead of filling
    // with NaN.
    SoundSynth::Normalize(silent, 0.9f);
    EXPECT_EQ(silent.Peak(), 0.0f);
}

TEST(SoundClipTest, Pcm16ClampsAndRoundTrips) {
    SoundClip clip;
    clip.Samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 3.0f, -3.0f, NAN};
    const std::vector<std::int16_t> pcm = clip.ToPcm16();
    // Full scale is 32767 in both directions, so 0.5 becomes 16383.5 and rounds to 16384. Values
    // beyond 1 are clamped and NaN turns into 0.
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32767, 32767, -32767, 0}));
    // -32768 lies one step beyond the negative full scale written above, yet it must read back as
    // exactly -1.
    const SoundClip back = SoundClip::FromPcm16("x", 8000, {-32768, 32767});
    EXPECT_EQ(back.Samples, (std::vector<float>{-1.0f, 1.0f}));
}

TEST(WavFileTest, GameSoundsSurviveAFileRoundTrip) {
    for (const SoundClip& clip : SoundSynth().GameSounds()) {
        const std::string path = testing::TempDir() + "vantrel_" + clip.Name + ".wav";
        ASSERT_TRUE(Platform::WriteWav(path, clip));
        const auto back = Platform::ReadWav(path);
        ASSERT_TRUE(back.has_value());
        // The name comes from the file name without its extension, so it carries the prefix that
        // was added to the path.
        EXPECT_EQ(back->Name, "vantrel_" + clip.Name);
        EXPECT_EQ(back->SampleRate, clip.SampleRate);
        ASSERT_EQ(back->Samples.size(), clip.Samples.size());
        // The file holds 16-bit samples, so values may come back up to one step away from the
        // originals.
        for (std::size_t i = 0; i < clip.Samples.size(); ++i)
            ASSERT_NEAR(back->Samples[i], clip.Samples[i], 1.0f / 32767.0f) << clip.Name << " sample " << i;
    }
}

TEST(WavFileTest, DamagedFilesGiveOneErrorAndNoClip) {
    const std::string good = testing::TempDir() + "vantrel_good.wav";
    ASSERT_TRUE(Platform::WriteWav(good, SoundSynth().ButtonClick()));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    struct Case {
        const char* what;
        std::string content;
        const char* error;
    };
    // In the 44-byte header, bytes 40 to 43 hold the data size, lowest byte first. The new value
    // claims 2147483647 bytes, far more than the file has.
    std::string badSize = bytes;
    badSize[40] = '\xFF';
    badSize[41] = '\xFF';
    badSize[42] = '\xFF';
    badSize[43] = '\x7F';
    std::string eightBit = bytes;
    // Byte 34 is the low byte of the bits-per-sample field; the samples themselves are left as
    // they were.
    eightBit[34] = 8;
    const Case cases[] = {
        {"empty", "", "not a RIFF/WAVE file"},
        {"text", "hello, this is not a sound", "not a RIFF/WAVE file"},
        {"header only", bytes.substr(0, 36), "no data chunk"},
        {"data chunk past the end", badSize, "runs past the end"},
        {"8-bit samples", eightBit, "only 16-bit PCM"},
    };
    for (const Case& c : cases) {
        const std::string path = testing::TempDir() + "vantrel_bad.wav";
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before it is read back. Truncating matters because the cases share one path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        // A fresh capture for each case, so the error count starts from zero.
        Platform::LogCapture log;
        EXPECT_FALSE(Platform::ReadWav(path).has_value()) << c.what;
        ASSERT_EQ(log.Errors().size(), 1u) << c.what;
        EXPECT_TRUE(log.HasError(c.error)) << c.what << ": " << log.Errors()[0];
    }
    Platform::LogCapture log;
    EXPECT_FALSE(Platform::ReadWav(testing::TempDir() + "vantrel_missing.wav").has_value());
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace

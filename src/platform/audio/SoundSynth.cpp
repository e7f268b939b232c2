/*
 * Generates the game's sound effects from arithmetic alone, with no audio files. Tone, Glide and
 * Noise produce raw clips at the synth's sample rate; the envelope, filter, Mix and Normalize
 * steps then alter a clip in place. Each named sound chains these, normally shaping its layers
 * before mixing and normalizing last, because every earlier step changes the peak. Noise seeds are
 * fixed, so repeated calls build the same sounds.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform {
namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// Expects a phase in [0, 1), one full cycle, and returns a value in [-1, 1]. The triangle starts
// at -1, peaks at 1 for phase 0.5 and falls back.
float WaveAt(Waveform wave, float phase) {
    switch (wave) {
        case Waveform::Sine:
            return std::sin(TWO_PI * phase);
        case Waveform::Triangle:
            return 1.0f - 4.0f * std::fabs(phase - 0.5f);
        case Waveform::Square:
            return phase < 0.5f ? 1.0f : -1.0f;
        case Waveform::Saw:
            return 2.0f * phase - 1.0f;
    }
    return 0.0f;
}

std::size_t SampleCount(float seconds, int sampleRate) {
    // Written as a negated comparison so NaN is rejected along with zero and negative times. For
    // valid input, 0.18 s at 44100 Hz gives 7938 samples.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return 0;
    return static_cast<std::size_t>(std::lround(seconds * static_cast<float>(sampleRate)));
}

}  // namespace

SoundSynth::SoundSynth(int sampleRate)
    : _sampleRate(sampleRate > 0 ? sampleRate : SoundClip::DEFAULT_SAMPLE_RATE) {}

SoundClip SoundSynth::Blank(float seconds) const {
    SoundClip clip;
    clip.SampleRate = _sampleRate;
    clip.Samples.assign(SampleCount(seconds, _sampleRate), 0.0f);
    return clip;
}

SoundClip SoundSynth::Silence(float seconds) const { return Blank(seconds); }

SoundClip SoundSynth::Tone(float frequency, float seconds, Waveform wave, float amplitude) const {
    return Glide(frequency, frequency, seconds, wave, amplitude);
}

// A frequency that is not positive yields silence of the requested length, since the ratio below
// needs both ends above zero.
SoundClip SoundSynth::Glide(float fromHz, float toHz, float seconds, Waveform wave, float amplitude) const {
    SoundClip clip = Blank(seconds);
    if (clip.IsEmpty() || !(fromHz > 0.0f) || !(toHz > 0.0f)) return clip;
    // Phase is accumulated sample by sample so a changing frequency never jumps; the frequency moves
    // by a constant factor per sample, which is the exponential glide without a pow per sample.
    const double step =
        std::pow(static_cast<double>(toHz) / fromHz, 1.0 / static_cast<double>(clip.Samples.size()));
    double hz = fromHz;
    double phase = 0.0;
    for (float& sample : clip.Samples) {
        sample = amplitude * WaveAt(wave, static_cast<float>(phase));
        phase += hz / _sampleRate;
        // Wrapping to [0, 1) meets WaveAt's precondition and keeps precision from fading as the
        // clip gets longer.
        phase -= std::floor(phase);
        hz *= step;
    }
    return clip;
}

// The same seed gives the same samples. Seed 0 is swapped for a constant because xorshift can
// never leave the all-zero state.
SoundClip SoundSynth::Noise(float seconds, std::uint32_t seed, float amplitude) const {
    SoundClip clip = Blank(seconds);
    // xorshift32: tiny, fast and identical on every platform, unlike the standard distributions.
    std::uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    for (float& s : clip.Samples) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and subtracting 1 centres it on zero.
        s = amplitude * (static_cast<float>(state) / 2147483648.0f - 1.0f);
    }
    return clip;
}

// Times are in seconds, Sustain is a level. Release is a separate factor counted back from the
// clip's end, so it can overlap attack or decay in a short clip. With Swipe's values (0.18 s long,
// sustain 0.55, release 0.07) the level at 0.145 s is 0.55 * 0.5 = 0.275. A zero attack or decay
// makes its branch unreachable, so neither division sees zero.
void SoundSynth::ApplyAdsr(SoundClip& clip, const Adsr& envelope) {
    const float rate = static_cast<float>(clip.SampleRate);
    const float duration = clip.Duration();
    const float attack = std::max(envelope.Attack, 0.0f);
    const float decay = std::max(envelope.Decay, 0.0f);
    const float release = std::max(envelope.Release, 0.0f);
    const float sustain = std::clamp(envelope.Sustain, 0.0f, 1.0f);
    for (std::size_t i = 0; i < clip.Samples.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float level;
        if (t < attack)
            level = t / attack;
        else if (t < attack + decay)
            level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
        else
            level = sustain;
        if (release > 0.0f) level *= std::clamp((duration - t) / release, 0.0f, 1.0f);
        clip.Samples[i] *= level;
    }
}

// Multiplying by a constant per sample avoids a pow each time. With a half-life of 0.025 s the
// level is 1/16 after 0.1 s. A half-life that is not positive leaves the clip as it was.
void SoundSynth::ApplyExpDecay(SoundClip& clip, float halfLife) {
    if (!(halfLife > 0.0f)) return;
    const float perSample = std::pow(0.5f, 1.0f / (halfLife * static_cast<float>(clip.SampleRate)));
    float level = 1.0f;
    for (float& s : clip.Samples) {
        s *= level;
        level *= perSample;
    }
}

void SoundSynth::LowPass(SoundClip& clip, float cutoffHz) {
    if (!(cutoffHz > 0.0f) || clip.SampleRate <= 0) return;
    const float dt = 1.0f / static_cast<float>(clip.SampleRate);
    const float rc = 1.0f / (TWO_PI * cutoffHz);
    // The fraction of the gap to the input that the output closes per sample, between 0 and 1;
    // 5000 Hz at 44100 Hz gives about 0.42. Lower cutoffs give smaller steps and a duller sound.
    const float alpha = dt / (rc + dt);
    float y = 0.0f;
    for (float& s : clip.Samples) {
        y += alpha * (s - y);
        s = y;
    }
}

// The cutoff callback receives the position in the clip, from 0 to just under 1, not a time in
// seconds, so one sweep shape fits any length.
void SoundSynth::Filter(SoundClip& clip, FilterKind kind, const std::function<float(float)>& cutoffAt,
                        float resonance) {
    if (clip.IsEmpty() || !cutoffAt) return;
    const float rate = static_cast<float>(clip.SampleRate);
    // The Chamberlin form turns unstable well below Nyquist; keeping the cutoff under a fifth of the
    // sample rate keeps it well-behaved for every game sound.
    const float maxCutoff = rate * 0.2f;
    // Flooring the resonance at 0.5 caps damping at 2 and avoids dividing by zero.
    const float damping = 1.0f / std::max(resonance, 0.5f);
    const float n = static_cast<float>(clip.Samples.size());
    float low = 0.0f, band = 0.0f;
    for (std::size_t i = 0; i < clip.Samples.size(); ++i) {
        const float cutoff = std::clamp(cutoffAt(static_cast<float>(i) / n), 20.0f, maxCutoff);
        const float f = 2.0f * std::sin(std::numbers::pi_v<float> * cutoff / rate);
        // The update order is part of the filter: low uses the previous band, high uses the new
        // low, and band is updated last. Both states carry over between samples.
        low += f * band;
        const float high = clip.Samples[i] - low - damping * band;
        band += f * high;
        clip.Samples[i] = kind == FilterKind::LowPass ? low : kind == FilterKind::BandPass ? band : high;
    }
}

// Grows the clip with silence when the other one runs past its end; a negative offset starts at 0.
// Samples are added one for one without resampling, so both clips need the same rate. Sums may
// exceed 1 until a later Normalize.
void SoundSynth::Mix(SoundClip& clip, const SoundClip& other, float atSeconds, float gain) {
    const std::size_t start = SampleCount(atSeconds, clip.SampleRate);
    if (clip.Samples.size() < start + other.Samples.size())
        clip.Samples.resize(start + other.Samples.size(), 0.0f);
    for (std::size_t i = 0; i < other.Samples.size(); ++i) clip.Samples[start + i] += gain * other.Samples[i];
}

void SoundSynth::Normalize(SoundClip& clip, float peak) {
    const float current = clip.Peak();
    // A silent clip has no peak to scale by and stays silent.
    if (current <= 0.0f) return;
    const float scale = peak / current;
    for (float& s : clip.Samples) s *= scale;
}

SoundClip SoundSynth::Note(float frequency, float seconds, float brightness) const {
    // A few soft harmonics over a sine read as a bell-like chime rather than a bare beep.
    SoundClip note = Tone(frequency, seconds);
    Mix(note, Tone(frequency * 2.0f, seconds), 0.0f, 0.35f * brightness);
    Mix(note, Tone(frequency * 3.0f, seconds), 0.0f, 0.12f * brightness);
    // The release is capped at half the note, so a 0.2 s note fades over 0.1 s, not 0.15 s.
    ApplyAdsr(note, {0.004f, 0.12f, 0.35f, std::min(0.15f, seconds * 0.5f)});
    return note;
}

// Band-passed noise whose centre climbs from 350 Hz to 2000 Hz at the midpoint and returns to 350
// Hz.
SoundClip SoundSynth::Swipe() const {
    constexpr float LENGTH = 0.18f;
    SoundClip clip = Noise(LENGTH, 0x53A1u);
    // The band rises and falls once: air rushing past and away.
    Filter(
        clip, FilterKind::BandPass,
        [](float t) { return 350.0f + 1650.0f * std::sin(std::numbers::pi_v<float> * t); }, 1.4f);
    LowPass(clip, 5000.0f);
    ApplyAdsr(clip, {0.06f, 0.05f, 0.55f, 0.07f});
    Normalize(clip, 0.55f);
    clip.Name = SWIPE;
    return clip;
}

SoundClip SoundSynth::BlockBreak() const {
    constexpr float LENGTH = 0.16f;
    SoundClip clip = Noise(LENGTH, 0xB10Cu);
    // The cutoff falls tenfold over the clip: 4000 Hz at the start, about 1265 Hz halfway, close
    // to 400 Hz at the end.
    Filter(
        clip, FilterKind::LowPass, [](float t) { return 4000.0f * std::pow(0.1f, t); }, 1.2f);
    ApplyExpDecay(clip, 0.025f);

    // A second, brighter burst just after the first gives the crunch its grain.
    SoundClip grit = Noise(0.06f, 0xC2u);
    Filter(grit, FilterKind::HighPass, [](float) { return 1500.0f; });
    ApplyExpDecay(grit, 0.012f);
    // Ends at 0.018 + 0.06 = 0.078 s, well inside the 0.16 s body, so the mix does not lengthen
    // the clip.
    Mix(clip, grit, 0.018f, 0.35f);

    SoundClip click = Glide(1500.0f, 600.0f, 0.06f);
    ApplyExpDecay(click, 0.012f);
    Mix(clip, click, 0.0f, 0.6f);

    SoundClip thump = Glide(180.0f, 70.0f, 0.12f);
    ApplyAdsr(thump, {0.002f, 0.03f, 0.4f, 0.08f});
    Mix(clip, thump, 0.0f, 0.7f);

    // Full sustain and no decay leave the middle untouched; only the first 1 ms and last 20 ms are
    // ramped, which avoids clicks at the edges.
    ApplyAdsr(clip, {0.001f, 0.0f, 1.0f, 0.02f});
    Normalize(clip, 0.8f);
    clip.Name = BLOCK_BREAK;
    return clip;
}

SoundClip SoundSynth::WinJingle() const {
    // C major arpeggio up to the octave; the top note rings out with a quiet shimmer above it.
    constexpr float NOTES[] = {523.25f, 659.25f, 783.99f};
    constexpr float STEP = 0.1f;
    SoundClip clip = Blank(1.0f);
    for (int i = 0; i < 3; ++i) Mix(clip, Note(NOTES[i], 0.3f, 1.0f), STEP * static_cast<float>(i), 0.5f);
    // Starts at 0.3 s and lasts 0.7 s, filling the clip to its one-second end. The third arpeggio
    // note ends at 0.5 s, so it overlaps this one.
    Mix(clip, Note(1046.5f, 0.7f, 1.0f), 3 * STEP, 0.6f);
    Mix(clip, Note(1318.51f, 0.6f, 0.3f), 3 * STEP + 0.02f, 0.18f);
    Mix(clip, Note(523.25f, 0.7f, 0.5f), 3 * STEP, 0.2f);
    // Start and length are rounded separately in Mix, which can add a sample; this pins the clip
    // to exactly one second.
    clip.Samples.resize(static_cast<std::size_t>(_sampleRate));
    Normalize(clip, 0.8f);
    clip.Name = WIN;
    return clip;
}

SoundClip SoundSynth::Lose() const {
    // Three falling steps of a soft triangle; the last one sags a little, like a sigh.
    const Adsr soft{0.02f, 0.1f, 0.6f, 0.12f};
    SoundClip clip = Blank(0.94f);
    SoundClip first = Tone(392.0f, 0.25f, Waveform::Triangle);
    SoundClip second = Tone(329.63f, 0.25f, Waveform::Triangle);
    SoundClip last = Glide(261.63f, 233.08f, 0.5f, Waveform::Triangle);
    // Shaped before mixing so each tone fades by itself. The starts are 0.22 s apart and the first
    // two last 0.25 s, so neighbours overlap for 0.03 s.
    for (SoundClip* tone : {&first, &second, &last}) ApplyAdsr(*tone, soft);
    Mix(clip, first, 0.0f, 0.6f);
    Mix(clip, second, 0.22f, 0.6f);
    Mix(clip, last, 0.44f, 0.6f);
    LowPass(clip, 1800.0f);
    Normalize(clip, 0.6f);
    clip.Name = LOSE;
    return clip;
}

SoundClip SoundSynth::ButtonClick() const {
    SoundClip clip = Tone(1200.0f, 0.05f);
    Mix(clip, Glide(2400.0f, 1800.0f, 0.05f), 0.0f, 0.3f);
    // The 0.05 s clip spans about six half-lives, so only around 1% of the level remains at the
    // end. The tick is mixed in afterwards to keep its own, faster decay.
    ApplyExpDecay(clip, 0.008f);
    SoundClip tick = Noise(0.01f, 0x7C1Cu);
    LowPass(tick, 5000.0f);
    ApplyExpDecay(tick, 0.002f);
    Mix(clip, tick, 0.0f, 0.3f);
    ApplyAdsr(clip, {0.001f, 0.0f, 1.0f, 0.01f});
    Normalize(clip, 0.6f);
    clip.Name = BUTTON_CLICK;
    return clip;
}

// Synthesizes the whole set anew on each call, so keep the result if it is needed again.
std::vector<SoundClip> SoundSynth::GameSounds() const {
    std::vector<SoundClip> clips;
    clips.push_back(Swipe());
    clips.push_back(BlockBreak());
    clips.push_back(WinJingle());
    clips.push_back(Lose());
    clips.push_back(ButtonClick());
    return clips;
}

}  // namespace Platform

// Procedural sound synthesis: generic building blocks (tones, noise, envelopes, filters, mixing) and the
// game's own sounds built from them at start-up. Pure computation on SoundClip; it never touches a device.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace Platform {

enum class Waveform { Sine, Triangle, Square, Saw };
enum class FilterKind { LowPass, BandPass, HighPass };

// Attack and decay in seconds from the clip's start; the release ramps down to zero at the clip's end.
struct Adsr {
    float Attack = 0.005f;
    float Decay = 0.05f;
    float Sustain = 0.7f;
    float Release = 0.05f;
};

class SoundSynth {
public:
    static constexpr const char* SWIPE = "swipe";
    static constexpr const char* BLOCK_BREAK = "block_break";
    static constexpr const char* WIN = "win";
    static constexpr const char* LOSE = "lose";
    static constexpr const char* BUTTON_CLICK = "button_click";

    explicit SoundSynth(int sampleRate = SoundClip::DEFAULT_SAMPLE_RATE);

    int SampleRate() const { return _sampleRate; }

    SoundClip Silence(float seconds) const;
    SoundClip Tone(float frequency, float seconds, Waveform wave = Waveform::Sine,
                   float amplitude = 1.0f) const;
    // Glides exponentially from one frequency to the other over the clip.
    SoundClip Glide(float fromHz, float toHz, float seconds, Waveform wave = Waveform::Sine,
                    float amplitude = 1.0f) const;
    // White noise from a fixed seed, so the same call always yields the same samples.
    SoundClip Noise(float seconds, std::uint32_t seed, float amplitude = 1.0f) const;

    static void ApplyAdsr(SoundClip& clip, const Adsr& envelope);
    // Exponential fade: the level halves every halfLife seconds.
    static void ApplyExpDecay(SoundClip& clip, float halfLife);
    // One-pole low-pass, gentle (6 dB per octave).
    static void LowPass(SoundClip& clip, float cutoffHz);
    // State-variable filter whose cutoff follows cutoffAt(t) with t in [0, 1] over the clip.
    static void Filter(SoundClip& clip, FilterKind kind, const std::function<float(float)>& cutoffAt,
                       float resonance = 0.7f);
    // Adds other into clip starting at atSeconds, growing clip when other runs past its end.
    static void Mix(SoundClip& clip, const SoundClip& other, float atSeconds, float gain = 1.0f);
    // Scales so the peak equals the given level (a silent clip stays silent).
    static void Normalize(SoundClip& clip, float peak);

    SoundClip Swipe() const;
    SoundClip BlockBreak() const;
    SoundClip WinJingle() const;
    SoundClip Lose() const;
    SoundClip ButtonClick() const;
    // Every game sound above, named with the constants of this class.
    std::vector<SoundClip> GameSounds() const;

private:
    SoundClip Blank(float seconds) const;
    SoundClip Note(float frequency, float seconds, float brightness) const;

    int _sampleRate;
};

}  // namespace Platform

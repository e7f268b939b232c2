// A mono sound held in memory: float samples in [-1, 1] at a fixed sample rate.
// Owns the samples and their conversion to 16-bit PCM; it knows nothing about devices or playback.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct SoundClip {
    static constexpr int DEFAULT_SAMPLE_RATE = 44100;

    std::string Name;
    int SampleRate = DEFAULT_SAMPLE_RATE;
    std::vector<float> Samples;

    bool IsEmpty() const { return Samples.empty(); }
    float Duration() const;
    // Largest absolute sample value.
    float Peak() const;
    float Rms() const;
    // Samples outside [-1, 1] are clamped rather than wrapped.
    std::vector<std::int16_t> ToPcm16() const;
    static SoundClip FromPcm16(std::string name, int sampleRate, const std::vector<std::int16_t>& pcm);
};

}  // namespace Platform

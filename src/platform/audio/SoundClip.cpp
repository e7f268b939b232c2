/*
 * Measures a clip's length and loudness and converts its samples to and from 16-bit PCM.
 */
#include "platform/audio/SoundClip.h"

#include <algorithm>
#include <cmath>

namespace Platform {

float SoundClip::Duration() const {
    return SampleRate > 0 ? static_cast<float>(Samples.size()) / static_cast<float>(SampleRate) : 0.0f;
}

float SoundClip::Peak() const {
    float peak = 0.0f;
    for (float s : Samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

float SoundClip::Rms() const {
    if (Samples.empty()) return 0.0f;
    // Summed in double so that many small squares are not lost to float rounding in long clips.
    double sum = 0.0;
    for (float s : Samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(Samples.size())));
}

std::vector<std::int16_t> SoundClip::ToPcm16() const {
    std::vector<std::int16_t> pcm(Samples.size());
    for (std::size_t i = 0; i < Samples.size(); ++i) {
        float s = Samples[i];
        // Non-finite samples become silence before the clamp, which would let NaN reach lround.
        // After it, 0.5 gives 16383.5 and rounds to 16384.
        if (!std::isfinite(s)) s = 0.0f;
        s = std::clamp(s, -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return pcm;
}

SoundClip SoundClip::FromPcm16(std::string name, int sampleRate, const std::vector<std::int16_t>& pcm) {
    SoundClip clip;
    clip.Name = std::move(name);
    clip.SampleRate = sampleRate;
    clip.Samples.resize(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        clip.Samples[i] = std::max(-1.0f, static_cast<float>(pcm[i]) / 32767.0f);
    // The limit above matters for one value: -32768 / 32767 falls just below -1.
    return clip;
}

}  // namespace Platform

/*
 * Shakes a camera by sampling smooth one-dimensional noise along a clock that each call advances.
 * Random slopes are hashed from the cell number and a lane, so no table is stored and equal inputs
 * give equal noise. Six lanes per seed keep the three position and three rotation axes apart.
 */
#include "platform/cameras/NoiseStage.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

PLATFORM_COMPONENT(NoiseStage);

namespace {
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
float Gradient(std::int64_t cell, std::uint32_t lane) {
    const std::uint32_t h = Hash(static_cast<std::uint32_t>(cell) * 0x9e3779b9U ^ Hash(lane + 0x632be5abU));
    return static_cast<float>(h) / 4294967295.0f * 2.0f - 1.0f;
}
}  // namespace

// Each whole number has a random slope, and the two nearest slope lines are blended. Slopes 1 and
// -1 at f = 0.5 give 0.5 and 0.5, doubled to 1.
float NoiseStage::Noise(float x, std::uint32_t lane) {
    const float fl = std::floor(x);
    const std::int64_t i = static_cast<std::int64_t>(fl);
    const float f = x - fl;
    const float a = Gradient(i, lane) * f, b = Gradient(i + 1, lane) * (f - 1.0f);
    // This curve has zero first and second derivatives at 0 and 1, so neighbouring cells join
    // without a kink.
    const float fade = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    // Gradient noise peaks near 0.5 in one dimension; doubling fills the [-1, 1] range.
    return (a + (b - a) * fade) * 2.0f;
}

void NoiseStage::Advance(float dt, glm::vec3& positionOffset, glm::vec3& rotationOffsetDegrees) {
    // Summing the steps lets FrequencyGain change without a jump in the noise. The clock also runs
    // while the amplitude gain is 0.
    _time += dt * FrequencyGain * Frequency;
    positionOffset = glm::vec3(0.0f);
    rotationOffsetDegrees = glm::vec3(0.0f);
    if (AmplitudeGain == 0.0f) return;
    for (int axis = 0; axis < 3; ++axis) {
        // Seed 1 uses lanes 6 to 11 and seed 2 starts at 12, so neighbouring seeds share none.
        const std::uint32_t lane = Seed * 6u + static_cast<std::uint32_t>(axis);
        positionOffset[axis] = PositionAmplitude[axis] * AmplitudeGain * Noise(_time, lane);
        rotationOffsetDegrees[axis] = RotationAmplitude[axis] * AmplitudeGain * Noise(_time, lane + 3u);
    }
}

void NoiseStage::Reflect(Reflector& r) {
    r.Field("AmplitudeGain", AmplitudeGain);
    r.Field("FrequencyGain", FrequencyGain);
    r.Field("PositionAmplitude", PositionAmplitude);
    r.Field("RotationAmplitude", RotationAmplitude);
    r.Field("Frequency", Frequency);
    r.Field("Seed", Seed);
}

}  // namespace Platform

// Procedural camera shake on a virtual camera: smooth gradient noise per axis for position and
// rotation, scaled by AmplitudeGain and sped up by FrequencyGain. An amplitude gain of 0 gives no
// shake at all. It produces offsets only; the virtual camera applies them to its pose.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace Platform {

class NoiseStage : public Component {
public:
    float AmplitudeGain = 1.0f;
    float FrequencyGain = 1.0f;
    glm::vec3 PositionAmplitude{0.0f};              // world units along the camera's own axes
    glm::vec3 RotationAmplitude{1.0f, 1.0f, 0.0f};  // degrees about the camera's own axes
    float Frequency = 1.0f;                         // noise cycles per second at a frequency gain of 1
    std::uint32_t Seed = 1;

    // Advances the noise clock by dt and returns the offsets for the new time.
    void Advance(float dt, glm::vec3& positionOffset, glm::vec3& rotationOffsetDegrees);
    float NoiseTime() const { return _time; }

    // Smooth 1-D gradient noise in [-1, 1], 0 at whole numbers, for a lane of a seed.
    static float Noise(float x, std::uint32_t lane);

    void Reflect(Reflector& r) override;

private:
    float _time = 0.0f;
};

}  // namespace Platform

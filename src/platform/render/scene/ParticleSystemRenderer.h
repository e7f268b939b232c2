// The material a particle system's particles are drawn with (the game recolours effects through it).
// It sits next to a ParticleSystem on the same object; the simulation lives in the system.
#pragma once
#include "platform/render/scene/SurfaceRenderer.h"

namespace Platform {

class ParticleSystemRenderer : public SurfaceRenderer {
public:
    ParticleSystemRenderer() { _castShadows = false; }

    // Multiplies every particle's size when drawn.
    float SizeScale = 1.0f;

    void Reflect(Reflector& r) override;
};

}  // namespace Platform

// Per-frame scene-wide inputs of the renderer: camera, the directional light and its shadow, ambient,
// sky gradient and fog. Plain values; the caller fills them every frame (or keeps one around).
#pragma once
#include <glm/glm.hpp>

#include "platform/render/CameraMath.h"

namespace Platform {

struct DirectionalLight {
    glm::vec3 Direction = glm::normalize(glm::vec3(-0.4f, -1.0f, 0.35f));  // the way the light travels
    glm::vec3 Colour{1.0f, 0.97f, 0.92f};
    float Intensity = 1.0f;
    bool Shadows = true;
    float ShadowStrength = 0.55f;  // 1 = shadowed areas get no direct light at all
    // The world region the shadow map covers: a sphere that should hold every shadow caster in view.
    glm::vec3 ShadowCentre{0.0f};
    float ShadowRadius = 12.0f;
    float RimStrength = 0.25f;  // fresnel-style brightening towards silhouettes
};

struct Ambient {
    glm::vec3 Sky{0.50f, 0.53f, 0.62f};     // light from above
    glm::vec3 Ground{0.34f, 0.31f, 0.35f};  // light bounced from below
};

// A full-screen vertical gradient behind everything. The horizon colour sits at HorizonHeight
// (0 = bottom of the screen, 1 = top); without it the gradient runs straight from bottom to top.
struct Sky {
    glm::vec3 Top{0.55f, 0.75f, 0.98f};
    glm::vec3 Bottom{0.98f, 0.86f, 0.90f};
    glm::vec3 Horizon{1.0f, 0.95f, 0.92f};
    bool UseHorizon = false;
    float HorizonHeight = 0.5f;

    glm::vec3 ColourAt(float height) const {
        height = glm::clamp(height, 0.0f, 1.0f);
        if (!UseHorizon) return glm::mix(Bottom, Top, height);
        const float h = glm::clamp(HorizonHeight, 0.001f, 0.999f);
        return height < h ? glm::mix(Bottom, Horizon, height / h)
                          : glm::mix(Horizon, Top, (height - h) / (1.0f - h));
    }
    glm::vec3 HorizonColour() const { return ColourAt(HorizonHeight); }
};

// Distance fog towards the sky's horizon colour, so far geometry melts into the background.
struct Fog {
    bool Enabled = true;
    float Start = 25.0f;
    float End = 80.0f;
    float MaxAmount = 1.0f;
};

struct FrameSettings {
    Camera View;
    DirectionalLight Light;
    Ambient AmbientLight;
    Sky Background;
    Fog Distance;
};

}  // namespace Platform

// What callers submit each frame: a mesh drawn with a material at a model matrix, optionally tinted
// per instance, and billboard particles. Submissions live until the end of the frame.
#pragma once
#include <glm/glm.hpp>

#include "platform/render/Handles.h"

namespace Platform {

struct DrawItem {
    MeshHandle Mesh;
    MaterialHandle Material;
    glm::mat4 Model{1.0f};
    glm::vec4 Colour{1.0f};  // multiplied with the material colour; white leaves it unchanged
};

struct Particle {
    glm::vec3 Position{0.0f};
    float Size = 0.1f;       // world units, full width of the billboard
    glm::vec4 Colour{1.0f};  // multiplied with the material colour
};

struct RenderStats {
    int DrawCalls = 0;  // every draw call of the frame, shadow and UI passes included
    int ShadowDrawCalls = 0;
    int UiDrawCalls = 0;
    int ParticleDrawCalls = 0;
    int Instances = 0;  // mesh instances in the main pass
    int Particles = 0;
    int UiItems = 0;
    int Triangles = 0;  // main pass only
};

}  // namespace Platform

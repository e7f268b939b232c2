// How a surface looks: plain data the renderer reads each frame. Materials are registered with the
// renderer and referenced by handle, so items sharing one material share its changes and its batch.
#pragma once
#include <glm/glm.hpp>

#include "platform/render/Handles.h"

namespace Platform {

struct Material {
    glm::vec4 BaseColour{1.0f};  // multiplied with the texture and the per-instance colour
    TextureHandle Texture;       // optional
    glm::vec2 UvOffset{0.0f};
    glm::vec2 UvScale{1.0f};
    glm::vec3 Emission{0.0f};  // added after lighting
    bool Unlit = false;        // colour as is, no lighting or shadows received
    bool Transparent = false;  // alpha-blended, drawn after opaque items, no depth writes
    bool CastsShadow = true;
    float RimStrength = 1.0f;  // scales the light's rim term
};

}  // namespace Platform

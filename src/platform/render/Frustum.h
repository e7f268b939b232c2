// The six planes of a view-projection's clip volume, and whether a mesh's box placed by a model matrix
// can be seen through it. Pure math: the renderer leaves items outside the camera (or outside the
// shadow map's volume) out of a pass.
#pragma once
#include <array>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/render/MeshData.h"

namespace Platform {

class Frustum {
public:
    // Planes of a matrix whose clip volume is -w..w on every axis (the GL convention).
    explicit Frustum(const glm::mat4& viewProj) {
        const glm::vec4 r0(viewProj[0][0], viewProj[1][0], viewProj[2][0], viewProj[3][0]);
        const glm::vec4 r1(viewProj[0][1], viewProj[1][1], viewProj[2][1], viewProj[3][1]);
        const glm::vec4 r2(viewProj[0][2], viewProj[1][2], viewProj[2][2], viewProj[3][2]);
        const glm::vec4 r3(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
        _planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    }

    // False only when the box is wholly outside one plane (a box near a corner may pass: that only
    // costs a draw, never a missing one).
    bool Intersects(const Bounds& local, const glm::mat4& model) const {
        const glm::vec3 centre = glm::vec3(model * glm::vec4(local.Centre(), 1.0f));
        const glm::vec3 half = local.Size() * 0.5f;
        // The world box around the placed box: each world axis gathers |M| times the half sizes.
        const glm::vec3 extent = glm::abs(glm::vec3(model[0])) * half.x +
                                 glm::abs(glm::vec3(model[1])) * half.y +
                                 glm::abs(glm::vec3(model[2])) * half.z;
        for (const glm::vec4& p : _planes) {
            const glm::vec3 n(p);
            const float reach =
                std::abs(n.x) * extent.x + std::abs(n.y) * extent.y + std::abs(n.z) * extent.z;
            if (glm::dot(n, centre) + p.w + reach < 0.0f) return false;
        }
        return true;
    }

private:
    std::array<glm::vec4, 6> _planes;
};

}  // namespace Platform

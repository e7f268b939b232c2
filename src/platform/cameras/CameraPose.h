// Where a camera is and how it sees: position, rotation and lens, the value virtual cameras produce
// and the brain blends. Plain data with its blend; it is attached to nothing.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform {

struct CameraPose {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float FieldOfView = 60.0f;
    float Near = 0.1f;
    float Far = 200.0f;

    // t = 0 gives a, t = 1 gives b; rotations take the short way round.
    static CameraPose Blend(const CameraPose& a, const CameraPose& b, float t) {
        CameraPose p;
        p.Position = glm::mix(a.Position, b.Position, t);
        p.Rotation = glm::slerp(a.Rotation, b.Rotation, t);
        p.FieldOfView = glm::mix(a.FieldOfView, b.FieldOfView, t);
        p.Near = glm::mix(a.Near, b.Near, t);
        p.Far = glm::mix(a.Far, b.Far, t);
        return p;
    }
};

}  // namespace Platform

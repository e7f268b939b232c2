// Camera view/projection and world<->screen mapping as pure math (no GL), usable headless.
// Convention: the camera looks along its local +Z with +X to the right and +Y up, like every scene
// object's Forward/Right/Up. Screen points are in pixels from the top-left corner, y growing downwards.
#pragma once
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform {

struct Camera {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float FieldOfView = 60.0f;  // vertical, degrees
    float Near = 0.1f;
    float Far = 200.0f;

    glm::vec3 Forward() const { return Rotation * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return Rotation * glm::vec3(0, 1, 0); }
    glm::vec3 Right() const { return Rotation * glm::vec3(1, 0, 0); }

    // Places the camera at `position` looking at `target`.
    static Camera LookingAt(glm::vec3 position, glm::vec3 target, float fieldOfView = 60.0f,
                            glm::vec3 up = glm::vec3(0, 1, 0)) {
        Camera c;
        c.Position = position;
        c.FieldOfView = fieldOfView;
        const glm::vec3 f = glm::normalize(target - position);
        glm::vec3 r = glm::cross(up, f);
        if (glm::dot(r, r) < 1e-8f) r = glm::vec3(1, 0, 0);
        r = glm::normalize(r);
        const glm::vec3 u = glm::cross(f, r);
        c.Rotation = glm::quat_cast(glm::mat3(r, u, f));
        return c;
    }
};

inline glm::mat4 ViewMatrix(const Camera& c) {
    return glm::lookAtLH(c.Position, c.Position + c.Forward(), c.Up());
}

inline glm::mat4 ProjectionMatrix(const Camera& c, float aspect) {
    return glm::perspectiveLH_NO(glm::radians(c.FieldOfView), aspect > 0.0f ? aspect : 1.0f, c.Near, c.Far);
}

inline glm::mat4 ViewProjection(const Camera& c, glm::vec2 viewport) {
    return ProjectionMatrix(c, viewport.y > 0.0f ? viewport.x / viewport.y : 1.0f) * ViewMatrix(c);
}

// x, y: pixels from the top-left; z: distance in front of the camera along its forward axis (negative
// behind it, where x and y are meaningless).
inline glm::vec3 WorldToScreen(const Camera& c, glm::vec3 world, glm::vec2 viewport) {
    const glm::vec4 clip = ViewProjection(c, viewport) * glm::vec4(world, 1.0f);
    const float depth = glm::dot(world - c.Position, c.Forward());
    if (std::abs(clip.w) < 1e-8f) return {viewport * 0.5f, depth};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y, depth};
}

struct Ray {
    glm::vec3 Origin;
    glm::vec3 Direction;  // unit length
};

// The ray from the camera through a screen pixel (same pixel convention as WorldToScreen).
inline Ray ScreenToRay(const Camera& c, glm::vec2 screen, glm::vec2 viewport) {
    const glm::mat4 inv = glm::inverse(ViewProjection(c, viewport));
    const glm::vec2 ndc(screen.x / viewport.x * 2.0f - 1.0f, 1.0f - screen.y / viewport.y * 2.0f);
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f), farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    nearP /= nearP.w;
    farP /= farP.w;
    return {glm::vec3(nearP), glm::normalize(glm::vec3(farP - nearP))};
}

}  // namespace Platform

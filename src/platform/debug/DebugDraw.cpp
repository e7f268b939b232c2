/*
 * Collects shapes in one shared state until EndFrame clears them. Rays and wire spheres are broken
 * down into calls to Line, which checks the enabled flag and the cap for them. Solid spheres go
 * into a list of their own with its own cap.
 */
#include "platform/debug/DebugDraw.h"

#include <glm/gtc/constants.hpp>

namespace Platform {

namespace {
struct State {
    bool Enabled = false;
    std::vector<DebugLine> Lines;
    std::vector<DebugSphere> Spheres;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

bool DebugDraw::Enabled() { return S().Enabled; }

void DebugDraw::SetEnabled(bool enabled) {
    S().Enabled = enabled;
    // Shapes collected before switching off would otherwise still be there for a drawer to find.
    if (!enabled) EndFrame();
}

void DebugDraw::Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) {
    State& s = S();
    if (!s.Enabled || s.Lines.size() >= MAX_SHAPES) return;
    s.Lines.push_back({from, to, colour});
}

void DebugDraw::Ray(const glm::vec3& origin, const glm::vec3& direction, const glm::vec4& colour) {
    Line(origin, origin + direction, colour);
}

void DebugDraw::WireSphere(const glm::vec3& centre, float radius, const glm::vec4& colour) {
    // Line would drop the segments anyway; leaving here saves computing their points.
    if (!S().Enabled) return;
    // 24 segments give steps of 15 degrees.
    const float step = glm::two_pi<float>() / WIRE_SPHERE_SEGMENTS;
    for (int axis = 0; axis < 3; ++axis) {
        auto point = [&](int i) {
            const float a = step * static_cast<float>(i);
            const glm::vec2 c(std::cos(a) * radius, std::sin(a) * radius);
            switch (axis) {
                case 0:
                    return centre + glm::vec3(0.0f, c.x, c.y);
                case 1:
                    return centre + glm::vec3(c.x, 0.0f, c.y);
                default:
                    return centre + glm::vec3(c.x, c.y, 0.0f);
            }
        };
        // The last segment ends at point(24), a full turn, which closes the circle. A whole sphere
        // adds 3 * 24 = 72 lines towards the cap.
        for (int i = 0; i < WIRE_SPHERE_SEGMENTS; ++i) Line(point(i), point(i + 1), colour);
    }
}

void DebugDraw::SolidSphere(const glm::vec3& centre, float radius, const glm::vec4& colour) {
    State& s = S();
    if (!s.Enabled || s.Spheres.size() >= MAX_SHAPES) return;
    s.Spheres.push_back({centre, radius, colour, true});
}

// The span looks straight into the stored vector, so adding a line or calling EndFrame invalidates
// it.
std::span<const DebugLine> DebugDraw::Lines() { return S().Lines; }
std::span<const DebugSphere> DebugDraw::SolidSpheres() { return S().Spheres; }

void DebugDraw::EndFrame() {
    S().Lines.clear();
    S().Spheres.clear();
}

}  // namespace Platform

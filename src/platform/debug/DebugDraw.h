// Debug lines and gizmo spheres that code asks for while authoring: collected for the frame and shown
// only in the developer view (off by default; the window toggles it with F3). Requests made while the
// view is off cost nothing and are dropped. It owns the collected shapes, not their drawing.
#pragma once
#include <cstddef>
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace Platform {

struct DebugLine {
    glm::vec3 From{0.0f};
    glm::vec3 To{0.0f};
    glm::vec4 Colour{1.0f};
};

struct DebugSphere {
    glm::vec3 Centre{0.0f};
    float Radius = 0.5f;
    glm::vec4 Colour{1.0f};
    bool Solid = false;
};

namespace DebugColours {
inline constexpr glm::vec4 White{1, 1, 1, 1};
inline constexpr glm::vec4 Green{0, 1, 0, 1};
inline constexpr glm::vec4 Blue{0, 0, 1, 1};
inline constexpr glm::vec4 Magenta{1, 0, 1, 1};
inline constexpr glm::vec4 Black{0, 0, 0, 1};
inline constexpr glm::vec4 Yellow{1, 0.92f, 0.016f, 1};
}  // namespace DebugColours

// Main thread only. Shapes stay until the frame that shows them has been drawn (EndFrame); a view
// that is never drawn keeps at most MAX_SHAPES of each kind.
class DebugDraw {
public:
    static constexpr std::size_t MAX_SHAPES = 1 << 16;
    // Segments a wire sphere is drawn with, per circle (one circle about each axis).
    static constexpr int WIRE_SPHERE_SEGMENTS = 24;

    static bool Enabled();
    static void SetEnabled(bool enabled);
    static void Toggle() { SetEnabled(!Enabled()); }

    static void Line(const glm::vec3& from, const glm::vec3& to,
                     const glm::vec4& colour = DebugColours::White);
    // From origin along direction; the ray is as long as direction.
    static void Ray(const glm::vec3& origin, const glm::vec3& direction,
                    const glm::vec4& colour = DebugColours::White);
    static void WireSphere(const glm::vec3& centre, float radius,
                           const glm::vec4& colour = DebugColours::White);
    static void SolidSphere(const glm::vec3& centre, float radius,
                            const glm::vec4& colour = DebugColours::White);

    // Wire spheres are already turned into lines here.
    static std::span<const DebugLine> Lines();
    static std::span<const DebugSphere> SolidSpheres();
    // Forgets this frame's shapes (after drawing them).
    static void EndFrame();
};

}  // namespace Platform

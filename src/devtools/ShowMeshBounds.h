// A visualiser for placing objects: in the developer view it draws the box around an object's meshes
// (or renderers) with debug lines, its forward rays, and how far the nearest obstacle beside its right
// face is, found by a grid of physics rays. It owns the corners it last computed.
#pragma once
#include <glm/glm.hpp>
#include <limits>

#include "platform/debug/DebugDraw.h"
#include "platform/scene/Component.h"

namespace Vantrel::Tools {

class ShowMeshBounds : public Platform::Component {
public:
    static constexpr float FORWARD_RAY_LENGTH = 10.0f;
    static constexpr float DETECT_DISTANCE = 8.0f;
    static constexpr float DETECT_STEP = 0.05f;

    glm::vec4 color = Platform::DebugColours::Green;

    glm::vec3 v3FrontTopLeft{0.0f};
    glm::vec3 v3FrontTopRight{0.0f};
    glm::vec3 v3FrontBottomLeft{0.0f};
    glm::vec3 v3FrontBottomRight{0.0f};
    glm::vec3 v3BackTopLeft{0.0f};
    glm::vec3 v3BackTopRight{0.0f};
    glm::vec3 v3BackBottomLeft{0.0f};
    glm::vec3 v3BackBottomRight{0.0f};

    // The nearest obstacle the last detection found beside the right face (infinity: none).
    float LastDistance() const { return _lastDistance; }

    void OnFrame() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void CalcPositons();
    void DrawBox();
    void Detect(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, const glm::vec3& p4,
                const glm::vec3& direction, float maxDistance, float step);

    bool _useMeshBounds = true;
    float _lastDistance = std::numeric_limits<float>::infinity();
    float _loggedDistance = -1.0f;
};

}  // namespace Vantrel::Tools

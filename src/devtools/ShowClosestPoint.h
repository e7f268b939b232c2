// A gizmo for checking colliders: in the developer view, a solid ball at a chosen location and a wire
// ball at the point of the object's collider nearest to it. It owns only the location.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace Vantrel::Tools {

class ShowClosestPoint : public Platform::Component {
public:
    static constexpr float GIZMO_RADIUS = 0.1f;

    glm::vec3 location{0.0f};

    void OnFrame() override;
    void Reflect(Platform::Reflector& r) override;
};

}  // namespace Vantrel::Tools

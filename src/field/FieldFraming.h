// Keeps the whole field in view: whenever a new field is on stage, the gameplay camera's follow offset
// is scaled along its authored direction until every block fits the screen with a margin. It owns
// only the authored offset it scales from; the camera and the field are the scene's.
#pragma once
#include <glm/vec3.hpp>

#include "core/Fwd.h"
#include "field/Fwd.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Levels::Objects {

class FieldFraming : public Platform::Component {
public:
    // World units kept free around the outermost blocks.
    float Margin = 0.6f;
    // Shares of the screen height, at the top and the bottom, that the field stays out of (HUD, hints).
    float TopInset = 0.0f;
    float BottomInset = 0.0f;

    // The factor applied to the authored offset for this field (1 for fields that already fit), for
    // the screen aspect given (width / height) and the camera's vertical field of view.
    static float DistanceScale(const Levels::Objects::Field& field, const glm::vec3& target,
                               const glm::vec3& offset, float verticalFov, float aspect, float margin,
                               float topInset = 0.0f, float bottomInset = 0.0f);

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    Platform::Ref<GameContext> _game;
    Platform::Ref<Platform::VirtualCamera> _camera;
    Platform::Ref<Levels::Objects::Field> _framed;
    glm::vec3 _authoredOffset{0.0f};
};

}  // namespace Vantrel::Levels::Objects

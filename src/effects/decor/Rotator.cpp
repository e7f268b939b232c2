#include "effects/decor/Rotator.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Vantrel::Levels::Objects {

void Rotator::OnStart() {
    // Turntables sit in scenery nobody initialises: open the per-frame gate without joining the game
    // events (an owner's Init later still subscribes as usual).
    _inited = true;
}

void Rotator::OnUpdate() {
    Platform::Transform* t = transform();
    const float degrees = _speed * Platform::Time::DeltaTime();
    t->SetLocalRotation(t->LocalRotation() *
                        glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void Rotator::Reflect(Platform::Reflector& r) {
    Vantrel::Objects::BaseGameBehaviour::Reflect(r);
    r.Field("Speed", _speed);
}

PLATFORM_COMPONENT(Rotator);

}  // namespace Vantrel::Levels::Objects

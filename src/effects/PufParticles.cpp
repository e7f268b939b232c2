#include "effects/PufParticles.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::FX {

void PufParticles::PlayAt(const glm::vec3& position) {
    SetPosition(position);
    // Effects that start on activation start over.
    GetObject().SetActive(false);
    GetObject().SetActive(true);
}

PLATFORM_COMPONENT(PufParticles);

}  // namespace Pellomar::FX

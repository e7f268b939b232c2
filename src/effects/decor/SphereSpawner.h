// Scatters pieces from its templates over a sphere of radius 0.5 in its own space, each with the same
// world scale whatever the spawner's scale. Pieces that carry a RandomSpawner are respawned with it.
#pragma once
#include <vector>

#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::Extra {

class SphereSpawner : public Pellomar::BaseBehaviour {
public:
    void OnStart() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void Respawn();
    void Clear();

    std::vector<Platform::Ref<Platform::SceneObject>> _templates;
    int _count = 100;
    float _scaleMultiplier = 1.0f;
};

}  // namespace Pellomar::Extra

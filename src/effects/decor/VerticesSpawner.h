// At start, puts a piece from its templates on the vertices of its own mesh (each kept with a chance),
// every piece turned to face the spawner's centre. It owns the pieces it spawned, nothing else.
#pragma once
#include <vector>

#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::Extra {

class VerticesSpawner : public Pellomar::BaseBehaviour {
public:
    void OnStart() override;
    void Reflect(Platform::Reflector& r) override;

private:
    std::vector<Platform::Ref<Platform::SceneObject>> _templates;
    float _chance = 1.0f;
    float _scaleMultiplier = 1.0f;
};

}  // namespace Pellomar::Extra

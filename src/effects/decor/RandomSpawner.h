// Replaces its children with one random piece from its templates, at its origin, with a random
// uniform scale and a random turn about Y. It owns only the piece it spawned.
#pragma once
#include <vector>

#include "core/BaseBehaviour.h"
#include "core/FloatRange.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::Extra {

class RandomSpawner : public Pellomar::BaseBehaviour {
public:
    void OnStart() override;
    void Reflect(Platform::Reflector& r) override;

    void Respawn();

private:
    void Clear();

    std::vector<Platform::Ref<Platform::SceneObject>> _templates;
    FloatRange _scale{0.9f, 1.1f};
    FloatRange _rotation{0.0f, 180.0f};
};

}  // namespace Pellomar::Extra

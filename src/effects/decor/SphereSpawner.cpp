/*
 * Fills its object with randomly picked pieces by swinging each one on a temporary pivot at the
 * centre. A piece is copied under the pivot, raised 0.5, turned with it, then handed over to the
 * spawner, and the pivot is removed at the end. Nested RandomSpawners are respawned along the way.
 */
#include "effects/decor/SphereSpawner.h"

#include "core/ExtensionMethods.h"
#include "effects/decor/RandomSpawner.h"
#include "platform/random/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"

namespace Pellomar::Extra {

namespace EM = Pellomar::ExtensionMethods;

void SphereSpawner::OnStart() { Respawn(); }

void SphereSpawner::Respawn() {
    Clear();
    Platform::Transform* self = transform();
    // Read from x alone, so the scale is taken as uniform. With a scale of 2 and a multiplier of
    // 1, a piece gets the local scale 0.5, and 2 times 0.5 is 1 again.
    const float a = self->LocalScale().x;

    Platform::Scene* scene = GetObject().GetScene();
    Platform::SceneObject* pivot = nullptr;
    if (scene) {
        pivot = &scene->CreateObject("pivot");
        pivot->GetTransform().SetParent(self, true);
    } else {
        pivot = &GetObject().AddChild(Platform::SceneObject::Create("pivot"));
    }
    Platform::Transform& pivotTransform = pivot->GetTransform();
    // Set after parenting, so the pivot sits at the spawner's centre with no scale of its own and
    // the 0.5 offset below is in the spawner's units.
    pivotTransform.SetLocalScale(glm::vec3(1.0f));
    pivotTransform.SetLocalPosition(glm::vec3(0.0f));

    for (int i = 0; i < _count; ++i) {
        pivotTransform.SetLocalEulerAngles(glm::vec3(0.0f));
        Platform::Ref<Platform::SceneObject> picked = EM::RandomValue(_templates);
        Platform::SceneObject* clone = EM::Copy(picked.Get(), &pivotTransform, true);
        if (!clone) continue;
        Platform::Transform& t = clone->GetTransform();
        t.SetLocalPosition(glm::vec3(0.0f, 0.5f, 0.0f));
        // The piece swings with the pivot to a random place on the sphere of radius 0.5.
        const glm::vec3 r = Platform::Random::InsideUnitSphere();
        // Each angle lies between -180 and 180 degrees. For example, r = (0, 0, 0.5) turns the
        // pivot 90 degrees about Z, which carries the piece from the Y axis to the X axis, still
        // 0.5 from the centre.
        pivotTransform.SetLocalEulerAngles(r * 180.0f);
        // The piece leaves the pivot before the next pass, or the next turn would drag it along.
        t.SetParent(self, true);
        // Cancels the spawner's own scale, so every piece has the same world size.
        t.SetLocalScale(glm::vec3(1.0f) * (_scaleMultiplier / a));
        if (auto* nested = clone->GetComponent<RandomSpawner>()) {
            nested->Respawn();
            nested->SetEnabled(Enabled());
        }
    }

    // At once, so the spawner never shows a leftover helper among its pieces.
    if (scene)
        scene->DestroyImmediate(*pivot);
    else
        pivot->SetParent(nullptr, false);
}

void SphereSpawner::Clear() { EM::DestroyChildren(transform()); }

void SphereSpawner::Reflect(Platform::Reflector& r) {
    Pellomar::BaseBehaviour::Reflect(r);
    r.Refs("Templates", _templates);
    r.Field("Count", _count);
    r.Field("ScaleMultiplier", _scaleMultiplier);
}

PLATFORM_COMPONENT(SphereSpawner);

}  // namespace Pellomar::Extra

/*
 * Keeps one randomly chosen piece under its object. OnStart respawns unless the object bears its
 * scene's name; a direct call to Respawn, as SphereSpawner makes on its pieces, skips that test.
 */
#include "effects/decor/RandomSpawner.h"

#include "core/ExtensionMethods.h"
#include "platform/random/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"

namespace Pellomar::Extra {

namespace EM = Pellomar::ExtensionMethods;

void RandomSpawner::OnStart() {
    // An object named like its scene is the authoring copy of the piece set: it keeps what it holds.
    const Platform::Scene* scene = GetObject().GetScene();
    const std::string sceneName = scene ? scene->Name() : std::string();
    if (sceneName != GetObject().Name()) Respawn();
}

void RandomSpawner::Respawn() {
    // Must come before the copy, since clearing removes all children and would take the new piece
    // too. If the copy then fails, the spawner stays empty.
    Clear();
    Platform::Ref<Platform::SceneObject> picked = EM::RandomValue(_templates);
    Platform::SceneObject* clone = EM::Copy(picked.Get(), transform(), true);
    if (!clone) return;
    Platform::Transform& t = clone->GetTransform();
    t.SetLocalPosition(glm::vec3(0.0f));
    // One draw serves all three axes, so the piece keeps its proportions; the default range gives
    // 0.9 to 1.1.
    const float s = _scale.Random();
    t.SetLocalScale(glm::vec3(s));
    const float angle = Platform::Random::Range(_rotation.Min, _rotation.Max);
    t.SetLocalEulerAngles(glm::vec3(0.0f, angle, 0.0f));
}

void RandomSpawner::Clear() { EM::DestroyChildren(transform()); }

void RandomSpawner::Reflect(Platform::Reflector& r) {
    Pellomar::BaseBehaviour::Reflect(r);
    r.Refs("Templates", _templates);
    r.Field("Scale", _scale);
    r.Field("Rotation", _rotation);
}

PLATFORM_COMPONENT(RandomSpawner);

}  // namespace Pellomar::Extra

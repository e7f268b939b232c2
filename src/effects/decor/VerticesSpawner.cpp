/*
 * Decorates the vertices of the object's own mesh, once, at start. For each vertex that passes the
 * chance test, a temporary pivot moves there, a random piece is copied under it, the pivot turns
 * towards the centre, and the piece moves over to the spawner. Without a mesh it logs an error and
 * spawns nothing.
 */
#include "effects/decor/VerticesSpawner.h"

#include "core/ExtensionMethods.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"

namespace Pellomar::Extra {

namespace EM = Pellomar::ExtensionMethods;

void VerticesSpawner::OnStart() {
    auto* renderer = GetObject().GetComponent<Platform::MeshRenderer>();
    std::shared_ptr<const Platform::MeshData> mesh = renderer ? renderer->Mesh() : nullptr;
    if (!mesh) {
        Platform::Log::Error("VerticesSpawner '" + GetObject().Name() + "' has no mesh to spawn on");
        return;
    }
    Platform::Scene* scene = GetObject().GetScene();
    if (!scene) return;

    Platform::Transform* self = transform();
    const float a = self->LocalScale().x;
    // World position of the centre. With p = (0, 1, 0) and a = 2, a vertex at (0, 0.5, 0) puts its
    // piece at (0, 2, 0).
    const glm::vec3 p = self->Position();

    Platform::SceneObject& pivot = scene->CreateObject("pivot");
    Platform::Transform& pivotTransform = pivot.GetTransform();
    for (const Platform::Vertex& v : mesh->Vertices) {
        // Drawn afresh for each vertex, so the number of pieces varies from run to run; a chance
        // of 0.25 keeps about a quarter of them.
        if (Platform::Random::Value() > _chance) continue;
        // Only the x scale is applied to the vertex; the spawner's rotation is not.
        pivotTransform.SetPosition(p + a * v.Position);
        Platform::Ref<Platform::SceneObject> picked = EM::RandomValue(_templates);
        Platform::SceneObject* clone = EM::Copy(picked.Get(), &pivotTransform, true);
        if (!clone) continue;
        Platform::Transform& t = clone->GetTransform();
        t.SetLocalEulerAngles(glm::vec3(0.0f, 90.0f, -90.0f));
        t.SetLocalPosition(glm::vec3(0.0f));
        // The piece is still the pivot's child here, so aiming the pivot aims the piece, with the
        // fixed local turn above kept on top. After the change of parent this would no longer move
        // it.
        pivotTransform.LookAt(p);
        t.SetParent(self, true);
        // Divides out the spawner's own scale: with a = 2 and a multiplier of 1 the local scale is
        // 0.5.
        t.SetLocalScale(glm::vec3(1.0f) * (_scaleMultiplier / a));
    }
    EM::Destroy(&pivot);
}

void VerticesSpawner::Reflect(Platform::Reflector& r) {
    Pellomar::BaseBehaviour::Reflect(r);
    r.Refs("Templates", _templates);
    r.Field("Chance", _chance);
    r.Field("ScaleMultiplier", _scaleMultiplier);
}

PLATFORM_COMPONENT(VerticesSpawner);

}  // namespace Pellomar::Extra

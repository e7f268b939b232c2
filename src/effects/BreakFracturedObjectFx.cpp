/*
 * Init either hides the authored pieces or tells the pool which template to stock. Break then
 * makes sure there are pieces, places them, switches them on and pushes each body found through
 * their colliders. Fractured is the link between the steps: once the pool has filled it, later
 * calls use the same pieces.
 */
#include "effects/BreakFracturedObjectFx.h"

#include <glm/gtc/quaternion.hpp>

#include "effects/ExplosionForce.h"
#include "effects/PiecesPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/random/Random.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Fx {

void BreakFracturedObjectFx::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Ref("Fractured", Fractured);
    r.Field("PiecesTemplate", PiecesTemplate);
    r.Ref("PiecesMaterialsFrom", PiecesMaterialsFrom);
    r.Field("HideFracturedAtStart", HideFracturedAtStart);
    r.Ref("ParentForFractured", ParentForFractured);
    r.Field("UseCustomScaleAtBurst", UseCustomScaleAtBurst);
    r.Field("ScaleAtBurst", ScaleAtBurst);
    r.Field("RandomRotateAtBurst", RandomRotateAtBurst);
    r.Field("ForceMin", ForceMin);
    r.Field("ForceMax", ForceMax);
    r.Field("ForceVerticalMultiplier", ForceVerticalMultiplier);
    r.Field("TorqueMin", TorqueMin);
    r.Field("TorqueMax", TorqueMax);
}

void BreakFracturedObjectFx::Init() {
    BaseGameObject::Init();
    if (HideFracturedAtStart && Fractured) Fractured->SetActive(false);
    // Announcing the template early lets the pool make copies before the break; an empty path is
    // ignored there.
    if (!Fractured) PiecesPool::Expect(PiecesTemplate);
}

// Does nothing when pieces are already held. If the pool cannot supply any, Fractured stays empty
// and Break stops there.
void BreakFracturedObjectFx::TakePooledPieces() {
    if (Fractured || PiecesTemplate.empty()) return;
    Platform::SceneObject* pieces = PiecesPool::Take(PiecesTemplate, *transform());
    if (!pieces) return;
    Fractured = Platform::Ref<Platform::SceneObject>(pieces);
    if (!PiecesMaterialsFrom) return;
    const auto& materials = PiecesMaterialsFrom->SharedMaterials();
    for (auto* renderer : pieces->GetComponentsInChildren<Platform::MeshRenderer>(true))
        renderer->SetSharedMaterials(materials);
}

void BreakFracturedObjectFx::Break() {
    TakePooledPieces();
    if (!Fractured) return;
    Platform::Transform& pieces = Fractured->GetTransform();
    if (RandomRotateAtBurst) {
        // 0, 90 or 180 degrees; the upper bound of the draw is exclusive.
        int turns = Platform::Random::Range(0, 3);
        glm::quat turn = glm::angleAxis(glm::radians(90.0f * static_cast<float>(turns)), glm::vec3(0, 1, 0));
        // With turn on the left, the pieces rotate about the vertical world axis and not their own
        // tilted one.
        pieces.SetRotation(turn * pieces.Rotation());
    }
    // Without a chosen parent the pieces become siblings of this object, so switching this object
    // off does not take them with it.
    Platform::Transform* parent = ParentForFractured ? ParentForFractured.Get() : transform()->Parent();
    pieces.SetParent(parent, true);
    // Set after the re-parenting, since a local scale is relative to the parent and keeping the
    // world placement would rewrite an earlier one.
    if (UseCustomScaleAtBurst) pieces.SetLocalScale(ScaleAtBurst);
    // Switched on before the colliders are gathered: that search passes false, while the one over
    // the pool's still inactive pieces passes true.
    Fractured->SetActive(true);

    auto colliders = Fractured->GetComponentsInChildren<Platform::Collider>(false);
    const glm::vec3 origin = Position();
    for (Platform::Collider* collider : colliders) {
        Platform::RigidBody* body = collider->AttachedBody();
        if (!body) continue;
        // Forces do not move a kinematic body, so it is released before the push.
        body->SetKinematic(false);
        Tools::Utils::AddExplosionForceToRigidbody(*body, origin, ForceMin, ForceMax, ForceVerticalMultiplier,
                                                   TorqueMin, TorqueMax);
    }
}

PLATFORM_COMPONENT(BreakFracturedObjectFx);

}  // namespace Vantrel::Fx

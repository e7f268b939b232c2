// A jointed figure of rigid bodies: gathers its bodies, colliders and named parts at Init, switches the
// figure between kinematic and simulated, pushes, spins or stops all bodies at once, and passes every
// collision of a part on to OnDamage with the impact speed and the layer hit. It owns the gathered
// lists only; the bodies, colliders and joints are the template's.
#pragma once
#include <cstdint>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "platform/events/Event.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {

class RagdollPart;

class Ragdoll : public BaseGameObject {
public:
    Ragdoll() = default;

    // Layers a subscriber may test the reported layer against; the ragdoll itself never filters.
    std::uint32_t DamageLayers = 0;
    // (part, relative speed, layer of what was hit, the collision); raised for every reported collision.
    Platform::Event<RagdollPart*, float, int, const Platform::Collision&> OnDamage;

    Platform::Ref<RagdollPart> Hip;
    Platform::Ref<RagdollPart> Spine;
    Platform::Ref<RagdollPart> Head;
    Platform::Ref<RagdollPart> LeftLeg;
    Platform::Ref<RagdollPart> LeftUpLeg;
    Platform::Ref<RagdollPart> LeftArm;
    Platform::Ref<RagdollPart> LeftForeArm;
    Platform::Ref<RagdollPart> RightLeg;
    Platform::Ref<RagdollPart> RightUpLeg;
    Platform::Ref<RagdollPart> RightArm;
    Platform::Ref<RagdollPart> RightForeArm;

    void Init() override;
    // Every body comes to rest (velocity and spin); kinematic flags stay.
    void Reset() override;

    Ragdoll* SetKinematic(bool isKinematic);
    // Speed of the hip's body; 0 without one.
    float GetSpeed();
    void AddRagdollForce(const glm::vec3& force, Platform::ForceMode forceMode);
    void AddRagdollTorque(const glm::vec3& torque, Platform::ForceMode forceMode);
    // Only the x component of each body's velocity goes to zero.
    void ResetVelocityX();
    // Linear velocity only; spinning bodies keep spinning.
    void ResetVelocity();
    void DisableCollisionWithCollider(Platform::Collider& otherCollider);

    void OnCollision(RagdollPart* ragdollPart, const Platform::Collision& collision);
    bool IsMainPart(const RagdollPart* ragdollPart) const;
    bool IsHead(const RagdollPart* ragdollPart) const;

    const std::vector<Platform::Ref<Platform::RigidBody>>& Rigidbodies() const { return _rigidbodies; }
    const std::vector<Platform::Ref<Platform::Collider>>& Colliders() const { return _colliders; }
    const std::vector<Platform::Ref<RagdollPart>>& RagdollParts() const { return _ragdollParts; }

    void Reflect(Platform::Reflector& r) override;

private:
    // Simulated (bodies dynamic, colliders on) or not.
    void SetPhysicsState(bool isEnabled);

    std::vector<Platform::Ref<Platform::RigidBody>> _rigidbodies;
    std::vector<Platform::Ref<Platform::Collider>> _colliders;
    std::vector<Platform::Ref<RagdollPart>> _ragdollParts;
};

// One limb of a ragdoll: hands the collisions that begin on its object to the ragdoll above it, once
// initialised.
class RagdollPart : public BaseGameObject {
public:
    void Init() override;
    void OnCollisionEnter(const Platform::Collision& collision) override;

    Ragdoll* GetRagdoll() const { return _ragdoll.Get(); }

private:
    Platform::Ref<Ragdoll> _ragdoll;
};

}  // namespace Vantrel::Objects

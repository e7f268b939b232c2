/*
 * Treats the rigid bodies, colliders and limbs under one object as a single figure. Init gathers
 * them into three lists, and the force, torque, velocity and collision-ignoring calls then walk
 * those lists, skipping entries that have gone null. Collisions run the other way: a limb's
 * OnCollisionEnter calls its ragdoll's OnCollision, which works out speed and layer and raises
 * OnDamage. Both steps drop what arrives before their own object is initialised.
 */
#include "effects/Ragdoll.h"

#include <glm/glm.hpp>

#include "core/PhysicsExtensions.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Objects {

namespace {
template <class T>
std::vector<Platform::Ref<T>> Gather(const Platform::SceneObject& root) {
    std::vector<Platform::Ref<T>> out;
    for (T* each : root.GetComponentsInChildren<T>(false)) out.emplace_back(each);
    return out;
}
}  // namespace

void Ragdoll::Init() {
    BaseGameObject::Init();
    // The three lists are replaced here, so entries loaded through Reflect last only until Init.
    _rigidbodies = Gather<Platform::RigidBody>(GetObject());
    _ragdollParts = Gather<RagdollPart>(GetObject());
    // Each limb looks up its ragdoll in its own Init; until that has run, its collisions go
    // nowhere.
    for (auto& part : _ragdollParts)
        if (part) part->Init();
    _colliders = Gather<Platform::Collider>(GetObject());
}

void Ragdoll::Reset() {
    BaseGameObject::Reset();
    Pellomar::Extensions::PhysicsExtensions::ResetVelocity(_rigidbodies);
}

Ragdoll* Ragdoll::SetKinematic(bool isKinematic) {
    Pellomar::Extensions::PhysicsExtensions::SetKinematic(_rigidbodies, isKinematic);
    return this;
}

float Ragdoll::GetSpeed() {
    // Covers both a missing hip and a hip without a body. A hip velocity of (3, 0, 4) gives a
    // speed of 5.
    Platform::RigidBody* body = Hip ? Hip->MainRb() : nullptr;
    return body ? glm::length(body->Velocity()) : 0.0f;
}

void Ragdoll::SetPhysicsState(bool isEnabled) {
    for (auto& body : _rigidbodies)
        if (body) body->SetKinematic(!isEnabled);
    for (auto& collider : _colliders)
        if (collider) collider->SetEnabled(isEnabled);
}

void Ragdoll::AddRagdollForce(const glm::vec3& force, Platform::ForceMode forceMode) {
    for (auto& body : _rigidbodies)
        if (body) body->AddForce(force, forceMode);
}

void Ragdoll::AddRagdollTorque(const glm::vec3& torque, Platform::ForceMode forceMode) {
    for (auto& body : _rigidbodies)
        if (body) body->AddTorque(torque, forceMode);
}

void Ragdoll::ResetVelocityX() {
    for (auto& body : _rigidbodies) {
        if (!body) continue;
        glm::vec3 v = body->Velocity();
        v.x = 0.0f;
        body->SetVelocity(v);
    }
}

void Ragdoll::ResetVelocity() {
    for (auto& body : _rigidbodies)
        if (body) body->SetVelocity(glm::vec3(0.0f));
}

void Ragdoll::DisableCollisionWithCollider(Platform::Collider& otherCollider) {
    Platform::PhysicsWorld* world = Platform::PhysicsWorld::Current();
    if (!world) return;
    // The ignore is set pair by pair for the colliders gathered so far; one added to the figure
    // after Init would still collide.
    for (auto& collider : _colliders)
        if (collider) world->IgnoreCollision(*collider, otherCollider, true);
}

void Ragdoll::OnCollision(RagdollPart* ragdollPart, const Platform::Collision& collision) {
    if (!_inited) return;
    // The body that was hit takes precedence over the collider, so a compound object reports the
    // layer of its body's object, not of the child shape touched. With neither, the layer is 0.
    const Platform::Component* other =
        collision.OtherBody ? static_cast<const Platform::Component*>(collision.OtherBody) : collision.Other;
    const int layer = other && other->ObjectPtr() ? other->GetObject().Layer() : 0;
    const float speed = glm::length(collision.RelativeVelocity);
    if (!OnDamage.IsEmpty()) OnDamage.Raise(ragdollPart, speed, layer, collision);
}

// Compares identity against seven of the eleven named limbs; forearms and upper legs do not count
// as main parts.
bool Ragdoll::IsMainPart(const RagdollPart* ragdollPart) const {
    for (const auto* part : {&Hip, &Spine, &Head, &LeftArm, &LeftLeg, &RightArm, &RightLeg})
        if (part->Get() == ragdollPart) return true;
    return false;
}

bool Ragdoll::IsHead(const RagdollPart* ragdollPart) const { return Head.Get() == ragdollPart; }

void Ragdoll::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Field("DamageLayers", DamageLayers);
    r.Ref("Hip", Hip);
    r.Ref("Spine", Spine);
    r.Ref("Head", Head);
    r.Ref("LeftLeg", LeftLeg);
    r.Ref("LeftUpLeg", LeftUpLeg);
    r.Ref("LeftArm", LeftArm);
    r.Ref("LeftForeArm", LeftForeArm);
    r.Ref("RightLeg", RightLeg);
    r.Ref("RightUpLeg", RightUpLeg);
    r.Ref("RightArm", RightArm);
    r.Ref("RightForeArm", RightForeArm);
    r.Refs("Rigidbodies", _rigidbodies);
    r.Refs("Colliders", _colliders);
    r.Refs("RagdollParts", _ragdollParts);
}

void RagdollPart::Init() {
    BaseGameObject::Init();
    _ragdoll = Platform::Ref<Ragdoll>(GetObject().GetComponentInParent<Ragdoll>());
}

void RagdollPart::OnCollisionEnter(const Platform::Collision& collision) {
    if (!_inited || !_ragdoll) return;
    _ragdoll->OnCollision(this, collision);
}

PLATFORM_COMPONENT(Ragdoll);
PLATFORM_COMPONENT(RagdollPart);

}  // namespace Vantrel::Objects

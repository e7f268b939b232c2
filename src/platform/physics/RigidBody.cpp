/*
 * Keeps a body's settings, its stored velocities and the pushes waiting for the next step, and
 * reports changes to the world it is registered with. Setting changes only mark the body dirty,
 * while velocity and sleep calls go to the world at once. Calls through _world are skipped while
 * it is null, so an unregistered body works from its own fields. OnEnable registers the body;
 * OnDisable and the destructor unregister it.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

RigidBody::~RigidBody() {
    if (_world) _world->Unregister(*this);
}

void RigidBody::SettingsChanged() {
    if (_world) _world->MarkDirty(*this);
}

void RigidBody::SetMass(float mass) {
    _mass = mass;
    SettingsChanged();
}
void RigidBody::SetKinematic(bool kinematic) {
    // Setting the flag it already has does not mark the body dirty.
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    SettingsChanged();
}
void RigidBody::SetUseGravity(bool use) {
    _useGravity = use;
    SettingsChanged();
}
void RigidBody::SetDrag(float drag) {
    _drag = drag;
    SettingsChanged();
}
void RigidBody::SetAngularDrag(float drag) {
    _angularDrag = drag;
    SettingsChanged();
}
void RigidBody::SetFreezeRotation(bool freeze) {
    _freezeRotation = freeze;
    SettingsChanged();
}

glm::vec3 RigidBody::Velocity() const {
    // ReadVelocity fills both vectors, so both are passed; the stored fields are the answer while
    // there is no world.
    glm::vec3 v = _velocity, w = _angularVelocity;
    if (_world) _world->ReadVelocity(*this, v, w);
    return v;
}
glm::vec3 RigidBody::AngularVelocity() const {
    glm::vec3 v = _velocity, w = _angularVelocity;
    if (_world) _world->ReadVelocity(*this, v, w);
    return w;
}
void RigidBody::SetVelocity(const glm::vec3& v) {
    // WriteVelocity receives the whole body, so both stored velocities are refreshed first;
    // otherwise a stale angular velocity would sit beside the new linear one.
    if (_world) _world->ReadVelocity(*this, _velocity, _angularVelocity);
    _velocity = v;
    if (_world) _world->WriteVelocity(*this);
}
void RigidBody::SetAngularVelocity(const glm::vec3& w) {
    if (_world) _world->ReadVelocity(*this, _velocity, _angularVelocity);
    _angularVelocity = w;
    if (_world) _world->WriteVelocity(*this);
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            _force += force;
            break;
        case ForceMode::Acceleration:
            // Converted with the mass at the time of the call: with mass 2, an acceleration of 3
            // adds a force of 6, even if SetMass follows before the step.
            _force += force * _mass;
            break;
        case ForceMode::Impulse:
            _impulse += force;
            break;
        case ForceMode::VelocityChange:
            _deltaV += force;
            break;
    }
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            _torque += torque;
            break;
        case ForceMode::Acceleration:
            // Summed apart from _torque, since the body stores no inertia to convert it with.
            _angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            _angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            _deltaW += torque;
            break;
    }
}

void RigidBody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode) {
    // The pending sums are in world axes, so the local torque is rotated first.
    AddTorque(GetTransform().Rotation() * torque, mode);
}

void RigidBody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    glm::vec3 centre = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
    // Distance and fade are measured from the lowered centre. With force 10, radius 4 and the body
    // 1 unit from it, fade is 0.75 and the push 7.5.
    glm::vec3 d = Position() - centre;
    float len = glm::length(d);
    // Beyond the radius the fade would turn negative and pull the body inwards.
    if (radius > 0.0f && len > radius) return;
    // A body at the centre has no direction to normalise, so it is pushed straight up.
    glm::vec3 dir = len > 1e-5f ? d / len : glm::vec3(0.0f, 1.0f, 0.0f);
    float fade = radius > 0.0f ? 1.0f - len / radius : 1.0f;
    AddForce(dir * (force * fade), mode);
}

bool RigidBody::IsSleeping() const { return _world ? _world->IsSleeping(*this) : _sleepRequested; }
void RigidBody::Sleep() {
    _sleepRequested = true;
    if (_world) _world->SetSleeping(*this, true);
}
void RigidBody::WakeUp() {
    _sleepRequested = false;
    if (_world) _world->SetSleeping(*this, false);
}

glm::vec3 RigidBody::Position() const { return GetTransform().Position(); }

void RigidBody::Reflect(Reflector& r) {
    r.Field("Mass", _mass);
    r.Field("Drag", _drag);
    r.Field("AngularDrag", _angularDrag);
    r.Field("UseGravity", _useGravity);
    r.Field("IsKinematic", _isKinematic);
    r.Field("FreezeRotation", _freezeRotation);
    // The reflector may have written any field directly, bypassing the setters.
    SettingsChanged();
}

void RigidBody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Register(*this);
}

void RigidBody::OnDisable() {
    if (_world) _world->Unregister(*this);
}

PLATFORM_COMPONENT(RigidBody);

}  // namespace Platform

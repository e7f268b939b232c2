// The rigid-body simulation of one Engine: gravity, the layer collision matrix, ignored pairs, the
// fixed step, contact hooks and the scene queries. It owns every simulation object behind the
// colliders, bodies and joints; the components own only their settings.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/physics/PhysicsTypes.h"

namespace Platform {

class Engine;
class Collider;
class RigidBody;
class SwingJoint;

// One world per Engine, created on first use (a component being enabled, or Current()/For()). It adds
// itself to the Engine's Physics phase (one simulation step per fixed step) and AfterPhysics phase
// (contact hooks, on the main thread) and lives as long as that Engine; scenes swapped with
// ResetScene share it. Without an Engine there is no world and colliders stay inert.
//
// Hooks: OnTriggerEnter/Exit(Collider& other) and OnCollisionEnter/Exit(const Collision&) reach the
// enabled components of each collider's object and, when different, of its body's object. A collider
// that is disabled or destroyed drops its contacts without exit calls.
//
// Queries see the Transforms as they are at the call (static and kinematic volumes are re-read when
// their Transform changed), so a query right after moving an object needs no step.
class PhysicsWorld {
public:
    explicit PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of Engine::Current(), created on first use; null when there is no Engine.
    static PhysicsWorld* Current();
    static PhysicsWorld& For(Engine& engine);

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // The 32x32 layer matrix; every pair collides by default. Symmetric.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // Stops (or restores) contacts between two colliders. A pair is forgotten when either collider is
    // disabled. Colliders sharing one body collide with others as one volume: the pair of bodies is
    // ignored when every pair of their colliders is.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;

    // Colliders touching or inside an oriented box, written to buffer (at most capacity, each once);
    // returns the count. Near misses do not count. No allocation once warmed up.
    int OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                   Collider** buffer, int capacity, std::uint32_t layerMask = ALL_LAYERS,
                   bool includeTriggers = true);

    // The nearest collider along the ray within maxDistance; dir need not be normalised.
    bool Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = ALL_LAYERS, bool includeTriggers = true);

    // Whether two colliders, placed at the given poses (their own centres and scales still apply),
    // overlap; if so direction (unit) and distance say how far to move A to separate them.
    static bool ComputePenetration(const Collider& a, const glm::vec3& posA, const glm::quat& rotA,
                                   const Collider& b, const glm::vec3& posB, const glm::quat& rotB,
                                   glm::vec3& direction, float& distance);

    // Brings the simulation up to date with the components and Transforms (the queries and the step
    // call it themselves).
    void SyncTransforms();
    // One simulation step of dt seconds: sync, simulate, write dynamic poses back, collect contacts.
    void Step(float dt);
    // Calls the contact hooks collected by the steps since the last call.
    void DeliverContacts();

    int ColliderCount() const;
    int BodyCount() const;

    // Internal: component registration.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void MarkDirty(Collider& c);
    void Register(RigidBody& b);
    void Unregister(RigidBody& b);
    void MarkDirty(RigidBody& b);
    void Register(SwingJoint& j);
    void Unregister(SwingJoint& j);
    void MarkDirty(SwingJoint& j);
    // Reads from the simulation for RigidBody's getters.
    bool ReadVelocity(const RigidBody& b, glm::vec3& linear, glm::vec3& angular) const;
    void WriteVelocity(RigidBody& b);
    bool IsSleeping(const RigidBody& b) const;
    void SetSleeping(RigidBody& b, bool sleep);
    bool IsLinked(const SwingJoint& j) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform

// Plain value records the physics module hands to callers: force modes, bounds, contacts, collision
// reports and ray hits. They hold no simulation state and never own the colliders they name.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Platform {

class Collider;
class RigidBody;

// How AddForce/AddTorque interpret their vector: Force and Acceleration act over the next step (the
// first scaled by mass), Impulse and VelocityChange change the velocity at once (the first scaled by mass).
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

constexpr int LAYER_COUNT = 32;
constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;

// Axis-aligned world box.
struct ColliderBounds {
    glm::vec3 Center{0.0f};
    glm::vec3 Extents{0.0f};  // half sizes

    glm::vec3 Min() const { return Center - Extents; }
    glm::vec3 Max() const { return Center + Extents; }
    glm::vec3 Size() const { return Extents * 2.0f; }
    bool Contains(const glm::vec3& p) const {
        glm::vec3 d = glm::abs(p - Center);
        return d.x <= Extents.x && d.y <= Extents.y && d.z <= Extents.z;
    }
};

struct ContactPoint {
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};   // points from the other collider towards this one
    float Separation = 0.0f;  // negative while penetrating
};

// One side's view of a collision: what it touched and how hard. The pointers are valid only during
// the hook call that receives the record.
struct Collision {
    Collider* Other = nullptr;
    RigidBody* OtherBody = nullptr;  // the other collider's attached body, null for static colliders
    Collider* Self = nullptr;
    glm::vec3 RelativeVelocity{0.0f};  // the other's velocity minus this side's, at first contact
    std::vector<ContactPoint> Contacts;
};

struct RaycastHit {
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};
    float Distance = 0.0f;
    Collider* HitCollider = nullptr;
};

}  // namespace Platform

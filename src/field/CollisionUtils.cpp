/*
 * Stateless helpers over the physics queries. The character's contact detection uses the point
 * test to decide when a touched collider has been left.
 */
#include "field/CollisionUtils.h"

#include <glm/geometric.hpp>

#include "field/Character.h"
#include "field/CharacterCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Tools::Utils {

bool IsPointWithinCollider(const Platform::Collider& collider, const glm::vec3& point) {
    glm::vec3 d = collider.ClosestPoint(point) - point;
    // Compares squared lengths to avoid a root: 1e-4 is 0.01 squared. A gap of 0.005 gives
    // 0.000025 and passes, 0.02 gives 0.0004 and fails.
    return glm::dot(d, d) < 1e-4f;
}

bool IsCollide(const Platform::Collider& collider, const Platform::Collider& otherCollider) {
    const Platform::Transform& a = collider.GetTransform();
    const Platform::Transform& b = otherCollider.GetTransform();
    // The query needs somewhere to write its direction and distance; only the yes or no is used.
    glm::vec3 direction(0.0f);
    float distance = 0.0f;
    return Platform::PhysicsWorld::ComputePenetration(collider, a.Position(), a.Rotation(), otherCollider,
                                                      b.Position(), b.Rotation(), direction, distance);
}

bool IsInLayerMask(const Platform::SceneObject& obj, std::uint32_t layerMask) {
    return IsInLayerMask(obj.Layer(), layerMask);
}

bool IsInLayerMask(std::int32_t layer, std::uint32_t layerMask) {
    // Masking to five bits keeps the shift defined for any layer number, so layer 3 gives 8 and
    // layer 33 wraps to bit 1.
    std::uint32_t bit = 1u << (static_cast<std::uint32_t>(layer) & 31u);
    return static_cast<std::int32_t>(layerMask & bit) > 0;
}

void IgnoreCollisionWithCharacter(Platform::Transform& obj, Characters::Character& character) {
    Characters::CharacterCollider* detector = character.CharacterCollider();
    Platform::Collider* own = detector ? detector->PhysicsCollider() : nullptr;
    auto* world = Platform::PhysicsWorld::Current();
    if (!own || !world) return;
    // Works pair by pair on the colliders found now; ones added under the object later need
    // another call.
    for (Platform::Collider* c : obj.GetObject().GetComponentsInChildren<Platform::Collider>(false))
        world->IgnoreCollision(*c, *own, true);
}

}  // namespace Vantrel::Tools::Utils

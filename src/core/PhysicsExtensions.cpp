/*
 * Walks the caller's list in place, changing the bodies but leaving the entries themselves
 * untouched.
 */
#include "core/PhysicsExtensions.h"

namespace Pellomar::Extensions::PhysicsExtensions {

Bodies& SetKinematic(Bodies& rigidbodies, bool isKinematic) {
    for (auto& body : rigidbodies)
        if (body) body->SetKinematic(isKinematic);
    return rigidbodies;
}

Bodies& ResetVelocity(Bodies& rigidbodies) {
    for (auto& body : rigidbodies) {
        if (!body) continue;
        body->SetVelocity(glm::vec3(0.0f));
        // Without this a body stopped in place would keep spinning.
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    return rigidbodies;
}

}  // namespace Pellomar::Extensions::PhysicsExtensions

/*
 * Draws one random strength for the whole push and three separate ones for the spin, then hands
 * both to the body.
 */
#include "effects/ExplosionForce.h"

#include <glm/geometric.hpp>

#include "platform/physics/RigidBody.h"
#include "platform/random/Random.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Tools::Utils {

void AddExplosionForceToRigidbody(Platform::RigidBody& body, const glm::vec3& position, float forceMin,
                                  float forceMax, float verticalMultiplier, float torqueForceMin,
                                  float torqueForceMax) {
    const float force = Platform::Random::Range(forceMin, forceMax);
    glm::vec3 diff = body.GetTransform().Position() - position;
    float length = glm::length(diff);
    // A piece sitting on the blast point gets no sideways push, only the lift.
    glm::vec3 dir = length > 1e-5f ? diff / length : glm::vec3(0.0f);
    // With force 300, multiplier 1.2 and a piece offset by (3, 0, 4), dir is (0.6, 0, 0.8) and the
    // push (180, 360, 240). Height counts in the length, so a piece straight above the blast gets
    // only the lift.
    body.AddForce(glm::vec3(force * dir.x, force * verticalMultiplier, force * dir.z),
                  Platform::ForceMode::Force);
    float tx = Platform::Random::Range(torqueForceMin, torqueForceMax);
    float ty = Platform::Random::Range(torqueForceMin, torqueForceMax);
    float tz = Platform::Random::Range(torqueForceMin, torqueForceMax);
    body.AddRelativeTorque(glm::vec3(tx, ty, tz), Platform::ForceMode::Impulse);
}

}  // namespace Vantrel::Tools::Utils

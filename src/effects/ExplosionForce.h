// The push a bursting block gives each of its pieces: a random outward-and-up force and a random spin.
// Part of the game's Utils namespace, which other headers extend.
#pragma once
#include <glm/vec3.hpp>

namespace Platform {
class RigidBody;
}

namespace Vantrel::Tools::Utils {

// The upward part is always force x verticalMultiplier, whatever the piece's height; the horizontal
// part points away from position. The spin is an impulse about the body's own axes.
void AddExplosionForceToRigidbody(Platform::RigidBody& body, const glm::vec3& position, float forceMin,
                                  float forceMax, float verticalMultiplier, float torqueForceMin,
                                  float torqueForceMax);

}  // namespace Vantrel::Tools::Utils

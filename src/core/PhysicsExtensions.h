// Helpers on lists of rigid bodies: switch them all kinematic or simulated, bring them all to rest.
// They return the list they were given, so calls chain; they own nothing.
#pragma once
#include <vector>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Ref.h"

namespace Pellomar::Extensions::PhysicsExtensions {

using Bodies = std::vector<Platform::Ref<Platform::RigidBody>>;

// In list order; bodies destroyed since the list was made are skipped.
Bodies& SetKinematic(Bodies& rigidbodies, bool isKinematic);
// Linear, then angular velocity of each body to zero, in list order.
Bodies& ResetVelocity(Bodies& rigidbodies);

}  // namespace Pellomar::Extensions::PhysicsExtensions

// The game's collision helpers: point-in-collider and overlap tests, layer-mask tests, and switching off
// solid contact with the character. Part of the game's Utils namespace, which other headers extend.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

#include "field/FieldTypes.h"

namespace Platform {
class SceneObject;
}

namespace Vantrel::Tools::Utils {

// Inside the collider or within 0.01 units of its surface.
bool IsPointWithinCollider(const Platform::Collider& collider, const glm::vec3& point);
bool IsCollide(const Platform::Collider& collider, const Platform::Collider& otherCollider);
bool IsInLayerMask(const Platform::SceneObject& obj, std::uint32_t layerMask);
// Bit 31 reads as the sign of a signed mask, so layer 31 never tests as inside.
bool IsInLayerMask(std::int32_t layer, std::uint32_t layerMask);
void IgnoreCollisionWithCharacter(Platform::Transform& obj, Characters::Character& character);

}  // namespace Vantrel::Tools::Utils

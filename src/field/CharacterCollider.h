// The character's contact detection: every frame a box is swept along the path travelled since the
// previous frame, and each trigger touched stays in a set until the character's position leaves it.
// Block contacts are published on two static lists; what a contact means is the FieldMover's business.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "field/FieldTypes.h"
#include "platform/events/Event.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Characters {

class CharacterCollider : public Vantrel::Objects::BaseGameObject {
public:
    static inline Platform::Event<Character*, Levels::Objects::BaseBlock*> OnBlockTriggerEntered;
    static inline Platform::Event<Character*, Levels::Objects::BaseBlock*> OnBlockTriggerExit;

    CharacterCollider() = default;

    void Init() override;
    void OnUpdate() override;
    void Reflect(Platform::Reflector& r) override;

    void SetDetectionStatus(bool isEnabled);

    Platform::Collider* PhysicsCollider() const { return _physicsCollider.Get(); }
    Platform::Collider* Trigger() const { return _trigger.Get(); }

    bool IsDetectionEnabled() const { return _isDetectionEnabled; }
    const std::vector<Platform::Ref<Platform::Collider>>& CollidedTriggers() const {
        return _collidedTriggers;
    }
    const std::vector<Platform::Ref<Platform::Collider>>& CollidedColliders() const {
        return _collidedColliders;
    }
    glm::vec3 RaycastBoxHalfExtents() const { return _raycastBoxHalfExtents; }
    Platform::Transform* Helper() const { return _helper.Get(); }

protected:
    void OnBeforeBehaviourDestroy() override;

private:
    void CheckRaycast(const glm::vec3& current, const glm::vec3& previous);
    void UpdateCollisionsStatus(std::vector<Platform::Ref<Platform::Collider>>& colliders, bool isTriggers);
    void TriggerEnter(Platform::Collider* other);
    void TriggerExit(Platform::Collider* other);
    void ColliderEnter(Platform::Collider*) {}
    void ColliderExit(Platform::Collider*) {}

    Platform::Ref<Platform::Collider> _physicsCollider;
    Platform::Ref<Platform::Collider> _trigger;
    std::uint32_t _raycastLayerMask = 0xFFFFFFFFu;
    std::int32_t _hitsBufferSize = 16;
    Platform::Ref<Character> _character;
    std::vector<Platform::Ref<Platform::Collider>> _collidedTriggers;
    std::vector<Platform::Ref<Platform::Collider>> _collidedColliders;
    std::vector<Platform::Ref<Platform::Collider>> _collidersToRemove;
    std::vector<Platform::Collider*> _raycastHits;
    bool _isDetectionEnabled = false;
    glm::vec3 _previousPos{0.0f};
    glm::vec3 _currentPos{0.0f};
    glm::vec3 _raycastBoxHalfExtents{0.0f};
    Platform::Ref<Platform::Transform> _helper;
};

}  // namespace Vantrel::Characters

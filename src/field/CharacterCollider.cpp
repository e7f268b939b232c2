/*
 * Turns the character's movement into enter and exit notices for blocks. Each update with
 * detection on gathers what a box between the last two positions overlaps, then drops the
 * colliders that no longer hold the current position. The two lists of touched colliders carry
 * over between updates: a new trigger joins its list and may raise an enter, a leaving one may
 * raise an exit. Other colliders are tracked the same way but raise nothing.
 */
#include "field/CharacterCollider.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/CollisionUtils.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Characters {

namespace {
bool Contains(const std::vector<Platform::Ref<Platform::Collider>>& list, const Platform::Collider* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& r) { return r.Get() == c; });
}
}  // namespace

void CharacterCollider::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Ref("PhysicsCollider", _physicsCollider);
    r.Ref("Trigger", _trigger);
    r.Field("RaycastLayerMask", _raycastLayerMask);
    r.Field("HitsBufferSize", _hitsBufferSize);
    r.Ref("Helper", _helper);
}

void CharacterCollider::Init() {
    BaseGameObject::Init();
    _character = Platform::Ref<Character>(GetObject().GetComponentInParent<Character>());
    // Created once and reused: the sweep must not allocate per frame.
    _raycastHits.assign(static_cast<size_t>(std::max(_hitsBufferSize, 0)), nullptr);
    // The size is read once, so a later change is not picked up. Only x and y matter here, since
    // each sweep replaces z.
    glm::vec3 size = _character ? _character->Size() : glm::vec3(0.0f);
    _raycastBoxHalfExtents = size * 0.5f;
    _collidedTriggers.reserve(8);
    _collidedColliders.reserve(8);
    _collidersToRemove.reserve(8);
}

void CharacterCollider::SetDetectionStatus(bool isEnabled) {
    _isDetectionEnabled = isEnabled;
    // The path restarts here; otherwise the first sweep would stretch from wherever detection was
    // last on. Turning detection off keeps both lists as they are.
    if (isEnabled && _character) _previousPos = _currentPos = _character->Position();
}

void CharacterCollider::OnUpdate() {
    BaseGameObject::OnUpdate();
    if (!_isDetectionEnabled || !_character) return;
    _currentPos = _character->Position();
    // The sweep comes before the leave checks, so a block crossed within one update still gets its
    // enter and then its exit.
    CheckRaycast(_currentPos, _previousPos);
    UpdateCollisionsStatus(_collidedTriggers, true);
    UpdateCollisionsStatus(_collidedColliders, false);
    _previousPos = _currentPos;
}

void CharacterCollider::CheckRaycast(const glm::vec3& current, const glm::vec3& previous) {
    const glm::vec3 travel = current - previous;
    const float d = glm::length(travel);
    const glm::vec3 centre = previous + travel * 0.5f;
    // Local z runs along the travel: moving from z = 0 to z = 3 gives a centre at 1.5 and a
    // half-length of 1.5, so the box ends at the two positions.
    _raycastBoxHalfExtents.z = d * 0.5f;
    if (_helper) {
        _helper->SetPosition(centre);
        _helper->SetLocalScale(_raycastBoxHalfExtents * 2.0f);
        // The query below takes its rotation from the helper, so the helper must be turned first.
        // With almost no travel a fixed direction avoids dividing by zero.
        _helper->SetForward(d > 1e-6f ? travel / d : glm::vec3(1.0f, 1.0f, 1.0f));
    }
    auto* world = Platform::PhysicsWorld::Current();
    if (!world || !_helper || _raycastHits.empty()) return;
    int n = world->OverlapBox(centre, _raycastBoxHalfExtents, _helper->Rotation(), _raycastHits.data(),
                              static_cast<int>(_raycastHits.size()), _raycastLayerMask, true);
    for (int i = 0; i < n; ++i) {
        Platform::Collider* hit = _raycastHits[static_cast<size_t>(i)];
        if (!hit) continue;
        if (hit->IsTrigger()) {
            if (!Contains(_collidedTriggers, hit)) {
                _collidedTriggers.emplace_back(hit);
                TriggerEnter(hit);
            }
        } else if (!Contains(_collidedColliders, hit)) {
            _collidedColliders.emplace_back(hit);
        }
    }
}

void CharacterCollider::UpdateCollisionsStatus(std::vector<Platform::Ref<Platform::Collider>>& colliders,
                                               bool isTriggers) {
    _collidersToRemove.clear();
    for (const auto& ref : colliders) {
        // A collider destroyed since it was touched counts as left.
        Platform::Collider* c = ref.Get();
        if (!c || !Tools::Utils::IsPointWithinCollider(*c, _currentPos)) _collidersToRemove.push_back(ref);
    }
    // Removal needs a second pass because erasing inside the loop above would invalidate its
    // iterators. Each collider leaves the list before its exit is raised; a destroyed one goes
    // without an event, since TriggerExit ignores null.
    for (const auto& ref : _collidersToRemove) {
        auto it = std::find(colliders.begin(), colliders.end(), ref);
        if (it != colliders.end()) colliders.erase(it);
        if (isTriggers) TriggerExit(ref.Get());
    }
}

void CharacterCollider::TriggerEnter(Platform::Collider* other) {
    if (!other || !other->GetObject().CompareTag("Block")) return;
    auto* block = other->GetObject().GetComponent<Levels::Objects::BaseBlock>();
    OnBlockTriggerEntered.Raise(_character.Get(), block);
}

void CharacterCollider::TriggerExit(Platform::Collider* other) {
    if (!other || !other->GetObject().CompareTag("Block")) return;
    auto* block = other->GetObject().GetComponent<Levels::Objects::BaseBlock>();
    OnBlockTriggerExit.Raise(_character.Get(), block);
}

void CharacterCollider::OnBeforeBehaviourDestroy() {
    RemoveMainGameEventsListeners();
    BaseGameObject::OnBeforeBehaviourDestroy();
}

PLATFORM_COMPONENT(CharacterCollider);

}  // namespace Vantrel::Characters

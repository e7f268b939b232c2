/*
 * Looks up the transform and rigid body on first use and keeps them, and lets the frame hooks
 * through only while _inited is set. Init sets that flag, and either tear-down path clears it.
 */
#include "core/BaseBehaviour.h"

#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar {

Platform::Transform* BaseBehaviour::transform() {
    if (!_transformIsCached) {
        _transform = Platform::Ref<Platform::Transform>(ObjectPtr() ? &GetTransform() : nullptr);
        // An empty result is not marked as cached, so a call made too early is retried later.
        _transformIsCached = static_cast<bool>(_transform);
    }
    return _transform.Get();
}

Platform::RigidBody* BaseBehaviour::MainRb() {
    if (!_rigidbodyIsCached) {
        _rigidbody = Platform::Ref<Platform::RigidBody>(
            ObjectPtr() ? GetObject().GetComponent<Platform::RigidBody>() : nullptr);
        _rigidbodyIsCached = static_cast<bool>(_rigidbody);
    }
    return _rigidbody.Get();
}

void BaseBehaviour::SetMainRb(Platform::RigidBody* body) {
    _rigidbody = Platform::Ref<Platform::RigidBody>(body);
    // Null clears the flag too, so the next MainRb searches the object again.
    _rigidbodyIsCached = body != nullptr;
}

void BaseBehaviour::Init() { _inited = true; }

void BaseBehaviour::BeforeDestroyBehaviour(float /*delay*/) {
    if (_inited) OnBeforeBehaviourDestroy();
    // With the flag down, the later OnDestroy skips the hook instead of running it twice.
    _inited = false;
}

void BaseBehaviour::OnFrame() {
    if (!UsesFrameHooks()) return SkipFrameHooks();
    if (_inited) OnUpdate();
}
void BaseBehaviour::OnFixedStep() {
    if (!UsesFrameHooks()) return SkipFrameHooks();
    if (_inited) OnFixedUpdate();
}
void BaseBehaviour::OnAfterFrame() {
    if (!UsesFrameHooks()) return SkipFrameHooks();
    if (_inited) OnLateUpdate();
}
void BaseBehaviour::OnDestroy() {
    if (_inited) OnBeforeBehaviourDestroy();
    _inited = false;
}

}  // namespace Pellomar

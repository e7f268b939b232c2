// The toolkit's component base: cached transform and rigid body, an explicit Init that switches the
// per-frame hooks on, the level/stage hooks and a tear-down that runs once. Owns no game state.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Platform {
class RigidBody;
}

namespace Pellomar {

class BaseBehaviour : public Platform::Component {
public:
    BaseBehaviour() = default;

    Platform::Transform* transform();
    Platform::RigidBody* MainRb();
    void SetMainRb(Platform::RigidBody* body);

    glm::vec3 LocalPosition() { return transform()->LocalPosition(); }
    void SetLocalPosition(const glm::vec3& p) { transform()->SetLocalPosition(p); }
    glm::vec3 Position() { return transform()->Position(); }
    void SetPosition(const glm::vec3& p) { transform()->SetPosition(p); }

    bool IsInited() const { return _inited; }

    virtual void Init();
    virtual void OnLevelLoaded() {}
    virtual void OnLevelStarted() {}
    virtual void OnLevelFailed() {}
    virtual void OnLevelCleared() {}
    virtual void OnStageStarted() {}
    virtual void OnStageCleared() {}
    virtual void Reset() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}

    // Tears the component down at once, whatever the delay (every caller passes 0).
    void BeforeDestroyBehaviour(float delay);

    // Platform hooks, gated by Init.
    void OnFrame() final;
    void OnFixedStep() final;
    void OnAfterFrame() final;
    void OnDestroy() override;

protected:
    virtual void OnBeforeBehaviourDestroy() {}
    // False for behaviours with no per-frame update of any kind: they then leave the frame loop.
    virtual bool UsesFrameHooks() const { return true; }

    bool _inited = false;

private:
    Platform::Ref<Platform::Transform> _transform;
    bool _transformIsCached = false;
    Platform::Ref<Platform::RigidBody> _rigidbody;
    bool _rigidbodyIsCached = false;
};

// The empty base of the game component.
class GameBase : public BaseBehaviour {};

}  // namespace Pellomar

// A ball joint with a cone limit for the swing and a limit for the twist: how a limb hangs on the
// body before it. It links the RigidBody on its own object to a connected body (none: to the world).
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {

class PhysicsWorld;
class Reflector;
class RigidBody;

namespace detail {
struct JointProxy;
}

class SwingJoint final : public Component {
public:
    SwingJoint() = default;
    ~SwingJoint() override;

    Ref<RigidBody> ConnectedBody() const { return _connectedBody; }
    void SetConnectedBody(Ref<RigidBody> body);
    glm::vec3 Anchor() const { return _anchor; }  // in this object's local space
    void SetAnchor(const glm::vec3& anchor);
    glm::vec3 TwistAxis() const { return _twistAxis; }  // in this object's local space
    void SetTwistAxis(const glm::vec3& axis);
    float SwingLimit() const { return _swingLimit; }  // degrees, half-angle of the cone
    void SetSwingLimit(float degrees);
    float TwistLimit() const { return _twistLimit; }  // degrees either way
    void SetTwistLimit(float degrees);
    bool EnableCollision() const { return _enableCollision; }  // between the two linked bodies
    void SetEnableCollision(bool enable);

    // True while the joint links two bodies in the simulation.
    bool IsLinked() const;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void SettingsChanged();

    Ref<RigidBody> _connectedBody;
    glm::vec3 _anchor{0.0f};
    glm::vec3 _twistAxis{1.0f, 0.0f, 0.0f};
    float _swingLimit = 45.0f;
    float _twistLimit = 20.0f;
    bool _enableCollision = false;

    PhysicsWorld* _world = nullptr;
    detail::JointProxy* _proxy = nullptr;
};

}  // namespace Platform

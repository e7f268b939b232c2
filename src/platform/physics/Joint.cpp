/*
 * Holds the settings of a ball joint and reports changes to the PhysicsWorld it is registered
 * with. Enabling registers the joint and disabling or destroying it unregisters it; in between,
 * setters and Reflect store values and mark the joint dirty. The constraint itself is built by the
 * world at a sync, so a setting takes effect then and not inside the setter.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

SwingJoint::~SwingJoint() {
    if (_world) _world->Unregister(*this);
}

void SwingJoint::SettingsChanged() {
    if (_world) _world->MarkDirty(*this);
}

void SwingJoint::SetConnectedBody(Ref<RigidBody> body) {
    _connectedBody = std::move(body);
    SettingsChanged();
}
void SwingJoint::SetAnchor(const glm::vec3& anchor) {
    _anchor = anchor;
    SettingsChanged();
}
void SwingJoint::SetTwistAxis(const glm::vec3& axis) {
    _twistAxis = axis;
    SettingsChanged();
}
void SwingJoint::SetSwingLimit(float degrees) {
    _swingLimit = degrees;
    SettingsChanged();
}
void SwingJoint::SetTwistLimit(float degrees) {
    _twistLimit = degrees;
    SettingsChanged();
}
void SwingJoint::SetEnableCollision(bool enable) {
    _enableCollision = enable;
    SettingsChanged();
}

// The world may sync first if the joint is dirty, so the answer reflects the latest settings.
bool SwingJoint::IsLinked() const { return _world && _world->IsLinked(*this); }

void SwingJoint::Reflect(Reflector& r) {
    r.Ref("ConnectedBody", _connectedBody);
    r.Field("Anchor", _anchor);
    r.Field("TwistAxis", _twistAxis);
    r.Field("SwingLimit", _swingLimit);
    r.Field("TwistLimit", _twistLimit);
    r.Field("EnableCollision", _enableCollision);
    SettingsChanged();
}

void SwingJoint::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Register(*this);
}

void SwingJoint::OnDisable() {
    if (_world) _world->Unregister(*this);
}

PLATFORM_COMPONENT(SwingJoint);

}  // namespace Platform

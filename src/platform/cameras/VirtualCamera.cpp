/*
 * Works out a camera's pose in a fixed order: the transform is moved towards the follow point,
 * then aimed from its new place, then copied into a pose that noise and impulses shake. The shake
 * goes into the pose alone, so the next frame's damping and aiming start from an unshaken
 * transform. Enabling and disabling maintain one shared list, and a shared counter gives each
 * enabling its own stamp.
 */
#include "platform/cameras/VirtualCamera.h"

#include <cmath>

#include "platform/cameras/Impulse.h"
#include "platform/cameras/NoiseStage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_COMPONENT(VirtualCamera);

namespace {
std::uint64_t& Counter() {
    static std::uint64_t c = 0;
    return c;
}
std::vector<VirtualCamera*>& EnabledList() {
    static std::vector<VirtualCamera*> list;
    return list;
}
}  // namespace

const std::vector<VirtualCamera*>& VirtualCamera::AllEnabled() { return EnabledList(); }

NoiseStage* VirtualCamera::GetNoise() const {
    return ObjectPtr() ? GetObject().GetComponent<NoiseStage>() : nullptr;
}

void VirtualCamera::OnEnable() {
    // Counting up first makes the earliest stamp 1, so 0 marks a camera that was never enabled.
    _stamp = ++Counter();
    // Makes the next update snap to the target instead of gliding from where the camera was when
    // last disabled.
    _hasFollowPoint = false;
    EnabledList().push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(EnabledList(), this); }

const CameraPose& VirtualCamera::UpdateState(float dt) {
    Transform& self = GetTransform();
    if (Transform* target = Follow.Get()) {
        const glm::vec3 offset = OffsetInTargetSpace ? target->Rotation() * FollowOffset : FollowOffset;
        const glm::vec3 desired = target->Position() + offset;
        if (!_hasFollowPoint || Damping <= 0.0f || dt <= 0.0f) {
            // With damping on and dt 0, a point that already exists is held where it is.
            if (!_hasFollowPoint || Damping <= 0.0f) _followPoint = desired;
        } else {
            // With Damping 0.5, a step of 0.5 closes 1 - e^-1, about 63% of the gap; two steps of
            // 0.25 towards a still target close the same share, so frame rate does not matter.
            _followPoint += (desired - _followPoint) * (1.0f - std::exp(-dt / Damping));
        }
        _hasFollowPoint = true;
        self.SetPosition(_followPoint);
    }
    if (Transform* target = LookAt.Get()) {
        const glm::vec3 to = target->Position() - self.Position();
        // A target at the camera's own position gives no direction, so the old rotation stays.
        if (glm::dot(to, to) > 1e-10f) self.LookAt(target->Position());
    }

    CameraPose pose;
    pose.Position = self.Position();
    pose.Rotation = self.Rotation();
    pose.FieldOfView = FieldOfView;
    pose.Near = Near;
    pose.Far = Far;

    if (NoiseStage* noise = GetNoise(); noise && noise->Enabled()) {
        glm::vec3 dp, dr;
        noise->Advance(dt, dp, dr);
        // The offset is along the camera's axes and must be turned before the next line changes
        // the rotation.
        pose.Position += pose.Rotation * dp;
        pose.Rotation = pose.Rotation * glm::quat(glm::radians(dr));
    }
    if (auto* listener = GetObject().GetComponent<ImpulseListener>(); listener && listener->Enabled()) {
        glm::vec3 dp;
        glm::quat dq;
        listener->Sample(dp, dq);
        pose.Position += dp;
        // Multiplying on the left turns about world axes, while the noise above turns about the
        // camera's own.
        pose.Rotation = dq * pose.Rotation;
    }
    _state = pose;
    return _state;
}

void VirtualCamera::Reflect(Reflector& r) {
    r.Field("Priority", Priority);
    r.Ref("Follow", Follow);
    r.Field("FollowOffset", FollowOffset);
    r.Field("OffsetInTargetSpace", OffsetInTargetSpace);
    r.Field("Damping", Damping);
    r.Ref("LookAt", LookAt);
    r.Field("FieldOfView", FieldOfView);
    r.Field("Near", Near);
    r.Field("Far", Far);
}

}  // namespace Platform

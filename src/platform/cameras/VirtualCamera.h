// A candidate viewpoint for the camera brain: priority, an optional follow target with offset and
// damping, an optional look-at target, and a lens. It works out its pose when the brain asks (and
// then moves its own transform there), adding its noise stage and impulse listener on top. It never
// touches the rendering camera; the brain does.
#pragma once
#include <vector>
#include "platform/cameras/CameraPose.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Platform {

class NoiseStage;
class ImpulseListener;

class VirtualCamera : public Component {
public:
    VirtualCamera() = default;

    int Priority = 10;
    Ref<Transform> Follow;
    glm::vec3 FollowOffset{0.0f, 0.0f, -10.0f};
    bool OffsetInTargetSpace = false;  // the offset turns with the follow target
    float Damping = 0.0f;              // seconds to close most of the gap to the follow point; 0 snaps
    Ref<Transform> LookAt;
    float FieldOfView = 60.0f;
    float Near = 0.1f;
    float Far = 200.0f;

    // Computes the pose for this frame (dt 0: no damping or noise advance) and returns it.
    const CameraPose& UpdateState(float dt);
    // The pose of the last update, shake and impulses included.
    const CameraPose& State() const { return _state; }
    // The noise stage on the same object (null without one), looked up each time.
    NoiseStage* GetNoise() const;

    // Order of enabling, for brains that break priority ties by the most recent.
    std::uint64_t ActivationStamp() const { return _stamp; }

    // Every camera that is enabled on an active object, in every scene, in order of enabling: what a
    // brain chooses from without walking the scene each frame.
    static const std::vector<VirtualCamera*>& AllEnabled();

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    CameraPose _state;
    std::uint64_t _stamp = 0;
    bool _hasFollowPoint = false;
    glm::vec3 _followPoint{0.0f};
};

}  // namespace Platform

// The camera service: the gameplay and win virtual cameras, the rig's wiggle and the gameplay shake.
// The brain on the rendering camera does the blending; priorities and the wiggle clip are data.
#pragma once
#include <glm/glm.hpp>

#include "core/BaseGameBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/Ref.h"
#include "presentation/cameras/CameraShake.h"

namespace Vantrel::Cameras {

class GameCameras : public Vantrel::Objects::BaseGameBehaviour {
public:
    Platform::RenderCamera* MainCamera() const { return _mainCamera.Get(); }
    Platform::VirtualCamera* GameplayCam() const { return _gameplayCam.Get(); }
    Platform::VirtualCamera* WinCam() const { return _winCam.Get(); }
    Platform::CameraBrain* Brain() const { return _brain.Get(); }
    Platform::Transform* WinCameraFollowTarget() const { return _winCameraFollowTarget.Get(); }

    void Init() override;
    void OnLevelLoaded() override;
    void OnUpdate() override;

    void Shake(float intensity, float time);
    void SetWinCameraTargetPos(const glm::vec3& pos);
    void StartWiggle();

    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Platform::RenderCamera> _mainCamera;
    Platform::Ref<Platform::VirtualCamera> _gameplayCam;
    Platform::Ref<Platform::VirtualCamera> _winCam;
    Platform::Ref<Platform::Animator> _rootAnimator;
    Platform::Ref<Platform::Transform> _cameraFollowTarget;
    Platform::Ref<Platform::Transform> _winCameraFollowTarget;
    Platform::Ref<Platform::CameraBrain> _brain;
    Platform::Ref<CameraShake> _mainCamShake;
};

}  // namespace Vantrel::Cameras

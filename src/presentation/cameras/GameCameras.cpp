/*
 * Connects the game to its camera rig through references filled in by Reflect. Init follows two of
 * them to the brain and the shake component, so it must run after the references are set. A level
 * starts with the win camera off; SetWinCameraTargetPos turns it on, and the next OnLevelLoaded
 * turns it off again.
 */
#include "presentation/cameras/GameCameras.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Cameras {

PLATFORM_COMPONENT(GameCameras);

void GameCameras::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Ref("MainCamera", _mainCamera);
    r.Ref("GameplayCam", _gameplayCam);
    r.Ref("WinCam", _winCam);
    r.Ref("RootAnimator", _rootAnimator);
    r.Ref("CameraFollowTarget", _cameraFollowTarget);
    r.Ref("WinCameraFollowTarget", _winCameraFollowTarget);
}

void GameCameras::Init() {
    BaseGameBehaviour::Init();
    _brain = Platform::Ref<Platform::CameraBrain>(
        _mainCamera ? _mainCamera->GetObject().GetComponent<Platform::CameraBrain>() : nullptr);
    _mainCamShake = Platform::Ref<CameraShake>(
        _gameplayCam ? _gameplayCam->GetObject().GetComponent<CameraShake>() : nullptr);
}

void GameCameras::OnLevelLoaded() {
    BaseGameBehaviour::OnLevelLoaded();
    if (_winCam) _winCam->SetEnabled(false);
}

void GameCameras::OnUpdate() { BaseGameBehaviour::OnUpdate(); }

void GameCameras::Shake(float intensity, float time) {
    // A shake asked for while the gameplay camera is disabled is dropped, not kept for later.
    if (_gameplayCam && _gameplayCam->Enabled() && _mainCamShake) _mainCamShake->ShakeCamera(intensity, time);
}

void GameCameras::SetWinCameraTargetPos(const glm::vec3& pos) {
    // Moved first, so the target is already in place when the camera comes on.
    if (_winCameraFollowTarget) _winCameraFollowTarget->SetPosition(pos);
    if (_winCam) _winCam->SetEnabled(true);
}

void GameCameras::StartWiggle() {
    if (_rootAnimator) _rootAnimator->SetTrigger("Wiggle");
}

}  // namespace Vantrel::Cameras

/*
 * Drives the noise stage's amplitude from a countdown: ShakeCamera starts the timer and stores the
 * starting intensity, and OnFrame recomputes the amplitude from them until the timer runs out.
 */
#include "presentation/cameras/CameraShake.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace Vantrel::Cameras {

PLATFORM_COMPONENT(CameraShake);

void CameraShake::OnCreate() {
    virtualCamera =
        Platform::Ref<Platform::VirtualCamera>(GetObject().GetComponent<Platform::VirtualCamera>());
    noise = Platform::Ref<Platform::NoiseStage>(virtualCamera ? virtualCamera->GetNoise() : nullptr);
}

void CameraShake::ShakeCamera(float intensity, float time) {
    if (!noise && virtualCamera) noise = Platform::Ref<Platform::NoiseStage>(virtualCamera->GetNoise());
    if (!noise) return;
    // Compares with the amplitude as faded so far, so a shake begun at 4 gives way to a request of
    // 3 once it has dropped to 3 or below.
    if (shakeTimer > 0.0f && noise->AmplitudeGain > intensity) return;
    noise->AmplitudeGain = intensity;
    shakeTimer = time;
    shakeTimerTotal = time;
    startingIntensity = intensity;
}

void CameraShake::OnFrame() {
    if (shakeTimer <= 0.0f) return;
    shakeTimer -= Platform::Time::DeltaTime();
    Platform::NoiseStage* stage = virtualCamera ? virtualCamera->GetNoise() : nullptr;
    if (!stage) return;
    // The frame that takes the timer below 0 clamps t to 1 and so leaves the amplitude at 0.
    const float t = std::clamp(1.0f - shakeTimer / shakeTimerTotal, 0.0f, 1.0f);
    stage->AmplitudeGain = glm::mix(startingIntensity, 0.0f, t);
}

}  // namespace Vantrel::Cameras

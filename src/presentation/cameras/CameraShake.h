// A timed shake on a virtual camera: sets its noise stage's amplitude and fades it linearly to 0 on
// scaled time. A weaker request never cuts a stronger running shake short.
#pragma once
#include "core/BaseBehaviour.h"
#include "platform/cameras/NoiseStage.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Cameras {

class CameraShake : public Platform::Component {
public:
    void ShakeCamera(float intensity, float time);

    float ShakeTimer() const { return shakeTimer; }
    float ShakeTimerTotal() const { return shakeTimerTotal; }
    float StartingIntensity() const { return startingIntensity; }

    void OnCreate() override;
    void OnFrame() override;

private:
    Platform::Ref<Platform::VirtualCamera> virtualCamera;
    float shakeTimer = 0.0f;
    float shakeTimerTotal = 0.0f;
    float startingIntensity = 0.0f;
    Platform::Ref<Platform::NoiseStage> noise;
};

}  // namespace Vantrel::Cameras

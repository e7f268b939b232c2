// Adapts the UI scaler and the camera lens to how tall the screen is: between a preset for wide
// screens and one for tall screens, blended by the height-to-width ratio, once at start (Setup may be
// called again). It owns only its tuning numbers; the scaler and the camera are the scene's.
#pragma once
#include <optional>

#include "core/BaseBehaviour.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/scene/Ref.h"
#include "platform/ui/CanvasScaler.h"

class iPhoneXSetup : public Pellomar::BaseBehaviour {
public:
    Platform::Ref<Platform::CanvasScaler> canvasMain;
    Platform::Ref<Platform::VirtualCamera> vcam;
    float aspect = 0.0f;
    float minAspect = 1.3f;
    float maxAspect = 1.8f;
    float minMatch = 0.0f;
    float maxMatch = 0.9f;
    float minSensorSize = 0.75f;
    float maxSensorSize = 1.3f;

    void Setup();

    // The lens sensor size last applied (width, height 1); (0, 0) before the first Setup.
    glm::vec2 SensorSize() const { return _sensorSize; }

    // The vertical field of view that a lens with the given sensor width gives on a screen of the given
    // width-to-height ratio, when a sensor 1 unit tall fills the screen's height at baseFieldOfView
    // (the sensor's width is fitted to the screen's width).
    static float FieldOfViewForSensor(float baseFieldOfView, float sensorWidth, float screenWidthOverHeight);

    void OnStart() override { Setup(); }
    void Reflect(Platform::Reflector& r) override;

private:
    glm::vec2 _sensorSize{0.0f};
    // The camera's authored field of view, so that applying again does not compound.
    std::optional<float> _baseFieldOfView;
};

/*
 * Adapts the canvas scaling and the camera's field of view to the screen's height-to-width ratio.
 * The ratio is clamped to a configured range and its place there blends both the match value and
 * the sensor width, with taller screens moving towards the minimum values. Canvas and camera are
 * each optional and are skipped when absent.
 */
#include "toolkit/iPhoneXSetup.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Screen.h"

void iPhoneXSetup::Setup() {
    if (!canvasMain && ObjectPtr())
        canvasMain =
            Platform::Ref<Platform::CanvasScaler>(GetObject().GetComponent<Platform::CanvasScaler>());
    const float width = static_cast<float>(Platform::Screen::Width());
    const float height = static_cast<float>(Platform::Screen::Height());
    const float ratio = height / width;
    aspect = ratio;
    // std::clamp requires minAspect to be no greater than maxAspect.
    aspect = std::clamp(ratio, minAspect, maxAspect);
    const float range = maxAspect - minAspect;
    // Equal bounds would divide by zero; t of 0 then selects the maximum match and sensor size.
    const float t = range != 0.0f ? (aspect - minAspect) / range : 0.0f;
    const float u = 1.0f - t;
    const float match = minMatch + (maxMatch - minMatch) * u;
    const float sensor = minSensorSize + (maxSensorSize - minSensorSize) * u;
    if (canvasMain) canvasMain->SetMatchWidthOrHeight(match);
    _sensorSize = {sensor, 1.0f};
    if (vcam) {
        // Keep the field of view from the first run, since the next line overwrites it and
        // repeated calls would otherwise compound the change.
        if (!_baseFieldOfView) _baseFieldOfView = vcam->FieldOfView;
        vcam->FieldOfView = FieldOfViewForSensor(*_baseFieldOfView, sensor, width / height);
    }
}

float iPhoneXSetup::FieldOfViewForSensor(float baseFieldOfView, float sensorWidth,
                                         float screenWidthOverHeight) {
    // Focal length for a unit-tall sensor at the base field of view; the sensor's width then sets the
    // horizontal view, and the screen's shape the vertical one.
    const float halfTan = std::tan(glm::radians(baseFieldOfView) * 0.5f);
    // With a base of 90 degrees halfTan is 1; a sensor width of 0.5 on a screen half as wide as
    // tall gives 0.5 / 0.5 = 1, so the result is 90 degrees again.
    const float horizontalHalfTan = sensorWidth * halfTan;
    const float verticalHalfTan = horizontalHalfTan / std::max(screenWidthOverHeight, 1e-4f);
    return glm::degrees(2.0f * std::atan(verticalHalfTan));
}

void iPhoneXSetup::Reflect(Platform::Reflector& r) {
    r.Ref("CanvasMain", canvasMain);
    r.Ref("Vcam", vcam);
    r.Field("Aspect", aspect);
    r.Field("MinAspect", minAspect);
    r.Field("MaxAspect", maxAspect);
    r.Field("MinMatch", minMatch);
    r.Field("MaxMatch", maxMatch);
    r.Field("MinSensorSize", minSensorSize);
    r.Field("MaxSensorSize", maxSensorSize);
}

PLATFORM_COMPONENT(iPhoneXSetup);

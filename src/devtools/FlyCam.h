// A free-flying camera for looking around a scene while authoring: keys move it, the right mouse
// button held turns it with the mouse (cursor hidden and held), the wheel zooms along its view, shift
// makes everything faster. It owns only its speeds and the looking switch; it moves its own object.
#pragma once
#include "platform/scene/Component.h"

class FlyCam : public Platform::Component {
public:
    // The mouse's pixels are scaled to the axis units the sensitivities are tuned for.
    static constexpr float MOUSE_AXIS_PER_PIXEL = 0.1f;
    static constexpr float WHEEL_AXIS_PER_NOTCH = 0.1f;

    float movementSpeed = 10.0f;
    float fastMovementSpeed = 100.0f;
    float freeLookSensitivity = 3.0f;
    float zoomSensitivity = 10.0f;
    float fastZoomSensitivity = 50.0f;
    bool looking = false;

    void StartLooking();
    void StopLooking();

    void OnFrame() override;
    void OnDisable() override { StopLooking(); }
    void Reflect(Platform::Reflector& r) override;
};

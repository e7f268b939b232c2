/*
 * Moves the object by the held keys, then turns it if looking is set, then slides it by the wheel,
 * and reads the right mouse button last, so a press starts turning on the following frame.
 * StartLooking and StopLooking change the flag and the cursor lock together. OnDisable also goes
 * through StopLooking, so a camera switched off in mid-turn does not keep the cursor locked.
 */
#include "devtools/FlyCam.h"

#include "platform/debug/Cursor.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace {
bool AnyKey(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (Platform::Input::Key(name)) return true;
    return false;
}
}  // namespace

void FlyCam::StartLooking() {
    looking = true;
    Platform::Cursor::SetLocked(true);
}

void FlyCam::StopLooking() {
    looking = false;
    Platform::Cursor::SetLocked(false);
}

void FlyCam::OnFrame() {
    Platform::Transform& t = GetTransform();
    const bool fast = AnyKey({"Left Shift", "Right Shift"});
    // Scaled by frame time to keep the speed independent of frame rate: at the default speeds a
    // frame of 0.02 moves 0.2 units, or 2 with shift.
    const float step = (fast ? fastMovementSpeed : movementSpeed) * Platform::Time::DeltaTime();
    const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
    struct Move {
        std::initializer_list<const char*> keys;
        glm::vec3 direction;
    };
    const Move moves[] = {
        {{"A", "Left"}, -t.Right()},
        {{"D", "Right"}, t.Right()},
        {{"W", "Up"}, t.Forward()},
        {{"S", "Down"}, -t.Forward()},
        {{"Q"}, t.Up()},
        {{"E"}, -t.Up()},
        {{"R", "PageUp"}, worldUp},
        {{"F", "PageDown"}, -worldUp},
    };
    for (const Move& m : moves)
        if (AnyKey(m.keys)) t.SetPosition(t.Position() + m.direction * step);

    if (looking) {
        const glm::vec2 mouse = Platform::Input::MouseDelta() * MOUSE_AXIS_PER_PIXEL;
        const glm::vec3 e = t.LocalEulerAngles();
        // Roll is written as zero, so turning also levels the camera. Ten pixels sideways become 1
        // axis unit and add 3 to the yaw at the default sensitivity.
        t.SetLocalEulerAngles(
            {e.x - mouse.y * freeLookSensitivity, e.y + mouse.x * freeLookSensitivity, 0.0f});
    }
    // Not scaled by frame time, unlike the keys: a reading of 1 moves 1 unit by default, or 5 with
    // shift.
    const float wheel = Platform::Input::MouseWheel() * WHEEL_AXIS_PER_NOTCH;
    if (wheel != 0.0f)
        t.SetPosition(t.Position() + t.Forward() * wheel * (fast ? fastZoomSensitivity : zoomSensitivity));

    if (Platform::Input::MouseButtonDown(1))
        StartLooking();
    else if (Platform::Input::MouseButtonUp(1))
        StopLooking();
}

void FlyCam::Reflect(Platform::Reflector& r) {
    r.Field("MovementSpeed", movementSpeed);
    r.Field("FastMovementSpeed", fastMovementSpeed);
    r.Field("FreeLookSensitivity", freeLookSensitivity);
    r.Field("ZoomSensitivity", zoomSensitivity);
    r.Field("FastZoomSensitivity", fastZoomSensitivity);
}

PLATFORM_COMPONENT(FlyCam);

// One finger (or the mouse acting as one) from the frame it touches down to the frame it lifts:
// where it started, where it is, how long it has been down and whether it is over the UI. The
// gesture tracker owns these records; others hold a pointer only until the finger's up callback.
#pragma once
#include <glm/glm.hpp>

namespace Platform {

struct Finger {
    static constexpr int MOUSE_INDEX = -1;

    int Index = 0;  // the touch's finger id, or MOUSE_INDEX
    // Where it went down; swipe detectors may move it to measure the next swipe from a new point.
    glm::vec2 StartScreenPosition{0.0f};
    glm::vec2 LastScreenPosition{0.0f};  // the previous frame's position
    glm::vec2 ScreenPosition{0.0f};
    float Age = 0.0f;  // unscaled seconds since it went down
    bool StartedOverGui = false;
    bool IsOverGui = false;
    bool Down = false;  // went down this frame
    bool Up = false;    // lifts this frame (its last one)

    bool IsMouse() const { return Index == MOUSE_INDEX; }
    glm::vec2 ScreenDelta() const { return ScreenPosition - LastScreenPosition; }
    // From the start point to where it is now, in pixels.
    glm::vec2 SwipeScreenDelta() const { return ScreenPosition - StartScreenPosition; }
};

}  // namespace Platform

// The finger-gesture layer: turns the input's touches (and the mouse, when no finger touches) into
// finger records and raises the down/update/up callbacks, with the screen scaling factor and swipe
// threshold that gestures share. It reads the input state; it does not own UI hit testing (a hook).
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <span>

#include "platform/events/Event.h"
#include "platform/gestures/Finger.h"

namespace Platform {

class Engine;

// Per frame, in the Engine's Input phase after the input state is fed: every finger that went down
// raises OnFingerDown, then every finger still down (the new ones too) raises OnFingerUpdate, then
// every finger that lifted raises OnFingerSwipe (when it travelled beyond the threshold) and OnFingerUp.
// The tracker of an Engine is installed by Install, by any gestures component being enabled, or by Fingers().
class Gestures {
public:
    static inline Event<Finger&> OnFingerDown;
    static inline Event<Finger&> OnFingerUpdate;
    static inline Event<Finger&> OnFingerUp;
    // The library's own end-of-gesture swipe, raised as a finger lifts.
    static inline Event<Finger&> OnFingerSwipe;

    static void Install(Engine& engine);
    // The fingers down this frame, in the order they went down (installs the tracker when needed).
    static std::span<Finger* const> Fingers();

    // Pixels of this screen to the library's scaled pixels: ReferenceDpi / screen dpi (1 without dpi).
    static float ScalingFactor();
    static float ReferenceDpi() { return _referenceDpi; }
    static void SetReferenceDpi(float dpi) { _referenceDpi = dpi > 0.0f ? dpi : DEFAULT_REFERENCE_DPI; }
    // The distance, in scaled pixels, a finger must travel to count as a swipe.
    static float SwipeThreshold() { return _swipeThreshold; }
    static void SetSwipeThreshold(float scaledPixels) { _swipeThreshold = scaledPixels; }

    // Whether a screen point is over a UI element (the UI module supplies it; none: never).
    using OverGuiTest = std::function<bool(glm::vec2)>;
    static void SetPointerOverGuiTest(OverGuiTest test) { OverGui() = std::move(test); }
    static bool IsPointOverGui(glm::vec2 screenPoint);

    static constexpr float DEFAULT_REFERENCE_DPI = 200.0f;
    static constexpr float DEFAULT_SWIPE_THRESHOLD = 50.0f;

    // Back to the defaults, with no subscribers and no hook (tests).
    static void Reset();

private:
    static OverGuiTest& OverGui();
    static inline float _referenceDpi = DEFAULT_REFERENCE_DPI;
    static inline float _swipeThreshold = DEFAULT_SWIPE_THRESHOLD;
};

}  // namespace Platform

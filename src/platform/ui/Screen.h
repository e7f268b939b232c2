// The display the game draws on: its size in pixels, its density and the device's safe area.
// Window, browser and device backends write it when they learn of a change; UI layout, safe-area
// handling and touch measuring read it. It owns only these numbers, not the window.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/ui/UiRect.h"

namespace Platform {

// Pixel coordinates here and in every screen position the UI takes have their origin at the
// bottom-left corner with y up (the convention of the safe area reported by phones). Backends that
// get top-left positions (SDL, the browser) convert them with FromTopLeft. Main thread only.
class Screen {
public:
    static constexpr int DEFAULT_WIDTH = 1080;
    static constexpr int DEFAULT_HEIGHT = 1920;
    static constexpr float DEFAULT_DPI = 160.0f;

    static int Width();
    static int Height();
    static glm::vec2 Size() { return {static_cast<float>(Width()), static_cast<float>(Height())}; }
    static float Dpi();
    // The fully visible part of the screen; the whole screen unless a backend reported something else.
    static UiRect SafeArea();
    static bool HasReportedSafeArea();

    // Sizes below one pixel are refused with one error line (the old size stays).
    static void SetSize(int width, int height);
    // A density of zero or less is refused with one error line.
    static void SetDpi(float dpi);
    static void SetSafeArea(const UiRect& area);
    // Back to "the whole screen", following later size changes.
    static void ClearSafeArea();

    // The whole display the window sits on, in pixels (for reports such as analytics); 0 until a
    // backend knows it. Layout never reads it: the game draws in Width() x Height().
    static int DisplayWidth();
    static int DisplayHeight();
    // Sizes below one pixel mean "not known".
    static void SetDisplaySize(int width, int height);

    // Counts every change, so readers can notice one with a single integer compare.
    static std::uint64_t Revision();

    static glm::vec2 FromTopLeft(glm::vec2 topLeftPixel) {
        return {topLeftPixel.x, static_cast<float>(Height()) - topLeftPixel.y};
    }
    static glm::vec2 ToTopLeft(glm::vec2 pixel) { return {pixel.x, static_cast<float>(Height()) - pixel.y}; }

    // Default size, density and safe area (tests).
    static void Reset();
};

}  // namespace Platform

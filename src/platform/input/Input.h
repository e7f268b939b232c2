// What the game reads about this frame's input, from the current Engine's input state. It only reads;
// the backends attached to the InputSystem decide what happened. Pixels, origin bottom-left, y up.
#pragma once
#include <glm/glm.hpp>
#include <span>
#include <string_view>

#include "platform/input/InputState.h"

namespace Platform {

class Input {
public:
    // The primary pointer: the left mouse button or the first finger down.
    static bool PointerHeld();
    static bool PointerDown();
    static bool PointerUp();
    static glm::vec2 PointerPosition();

    static int TouchCount();
    static const Touch& GetTouch(int index);
    static std::span<const Touch> Touches();

    // The real mouse only (0 left, 1 right, 2 middle); fingers never press these.
    static bool MouseButton(int button);
    static bool MouseButtonDown(int button);
    static bool MouseButtonUp(int button);
    static glm::vec2 MousePosition();
    static glm::vec2 MouseDelta();
    static float MouseWheel();

    static bool Key(std::string_view name);
    static bool KeyDown(std::string_view name);
    static bool KeyUp(std::string_view name);

    static int ScreenWidth();
    static int ScreenHeight();
    static float ScreenDpi();

    // The state read above (an empty one when there is no Engine).
    static const InputState& State();
};

}  // namespace Platform

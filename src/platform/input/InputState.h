// The input of one frame: primary pointer, touches, mouse buttons and axes, keys and the screen's size
// and density. Backends feed it between BeginFrame and EndFrame; everything else only reads it.
// Screen coordinates are pixels with the origin at the bottom-left corner and y pointing up.
#pragma once
#include <array>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int FingerId = 0;
    TouchPhase Phase = TouchPhase::Began;
    glm::vec2 Position{0.0f};
    glm::vec2 Delta{0.0f};  // since the previous frame
    glm::vec2 PreviousPosition{0.0f};
};

class InputState {
public:
    static constexpr int MOUSE_BUTTONS = 3;
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;
    static constexpr float DEFAULT_DPI = 160.0f;

    // --- frame boundaries (the input system calls these) ---
    // Ended touches leave, the rest turn Stationary; down/up flags, deltas and the wheel clear.
    void BeginFrame();
    // Works out the primary pointer and the mouse delta from what the backends fed.
    void EndFrame();

    // --- feeding (backends) ---
    void TouchDown(int fingerId, const glm::vec2& position);
    void TouchMove(int fingerId, const glm::vec2& position);
    void TouchUp(int fingerId, const glm::vec2& position);
    void TouchUp(int fingerId);
    void TouchCancel(int fingerId);
    void SetMousePosition(const glm::vec2& position) { _mousePosition = position; }
    void SetMouseButton(int button, bool held);
    void AddWheel(float amount) { _wheel += amount; }
    // Key names as the engine spells them: "Space", "R", "Left", "F1", "Escape"... (case does not matter).
    void KeyDown(std::string_view name);
    void KeyUp(std::string_view name);
    void SetScreen(int width, int height, float dpi);

    // --- reading ---
    // The primary pointer: the first finger that touched down while nothing else was pressed, or
    // else the left mouse button.
    bool PointerHeld() const { return _pointerHeld; }
    bool PointerDown() const { return _pointerDown; }
    bool PointerUp() const { return _pointerUp; }
    glm::vec2 PointerPosition() const { return _pointerPosition; }

    std::span<const Touch> Touches() const { return _touches; }
    const Touch* FindTouch(int fingerId) const;

    bool MouseButton(int button) const;
    bool MouseButtonDown(int button) const;
    bool MouseButtonUp(int button) const;
    glm::vec2 MousePosition() const { return _mousePosition; }
    glm::vec2 MouseDelta() const { return _mouseDelta; }
    float MouseWheel() const { return _wheel; }

    bool Key(std::string_view name) const;
    bool KeyPressed(std::string_view name) const;   // went down this frame
    bool KeyReleased(std::string_view name) const;  // went up this frame

    int ScreenWidth() const { return _width; }
    int ScreenHeight() const { return _height; }
    float ScreenDpi() const { return _dpi; }

private:
    Touch* Find(int fingerId);
    static std::string KeyName(std::string_view name);

    std::vector<Touch> _touches;
    std::array<bool, MOUSE_BUTTONS> _mouseHeld{}, _mouseDown{}, _mouseUp{};
    glm::vec2 _mousePosition{0.0f}, _previousMouse{0.0f}, _mouseDelta{0.0f};
    float _wheel = 0.0f;
    std::unordered_set<std::string> _keysHeld, _keysDown, _keysUp;

    enum class PointerSource { None, Touch, Mouse };
    PointerSource _pointerSource = PointerSource::None;
    int _pointerFinger = -1;
    bool _pointerHeld = false, _pointerDown = false, _pointerUp = false;
    glm::vec2 _pointerPosition{0.0f};

    int _width = DEFAULT_WIDTH;
    int _height = DEFAULT_HEIGHT;
    float _dpi = DEFAULT_DPI;
};

}  // namespace Platform

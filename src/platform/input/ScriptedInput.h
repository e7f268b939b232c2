// An input backend driven by code: tests and the headless driver push finger, mouse and key events,
// which take effect at the next frame's Input phase. It owns the queue; the state belongs to the system.
#pragma once
#include <deque>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input/InputSystem.h"

namespace Platform {

class Engine;

// A frame takes the events up to the next NextFrame marker, in order, except that a finger, mouse
// button or key presses or releases at most once a frame: its later events wait for the next frame
// (others go ahead). So a down and an up pushed together give a press frame and a release frame.
class ScriptedInput final : public InputBackend {
public:
    // Attaches to the Engine's input system (Engine::Current() by default).
    ScriptedInput();
    explicit ScriptedInput(Engine& engine);
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    void FingerDown(int fingerId, const glm::vec2& position);
    void FingerMove(int fingerId, const glm::vec2& position);
    void FingerUp(int fingerId);
    void FingerCancel(int fingerId);
    void MouseDown(const glm::vec2& position, int button = 0);
    void MouseMove(const glm::vec2& position);
    void MouseUp(int button = 0);
    void Wheel(float amount);
    void KeyDown(std::string_view name);
    void KeyUp(std::string_view name);
    void SetScreen(int width, int height, float dpi);
    // Ends the events of one frame; what follows starts a frame later.
    void NextFrame();
    // A finger that goes down at from, moves to `to` in `steps` frames and lifts the frame after.
    void Drag(int fingerId, const glm::vec2& from, const glm::vec2& to, int steps);

    bool Idle() const { return _queue.empty(); }
    void Pump(InputState& state) override;

private:
    struct Event {
        enum Type {
            FingerDown,
            FingerMove,
            FingerUp,
            FingerCancel,
            MouseDown,
            MouseMove,
            MouseUp,
            Wheel,
            KeyDown,
            KeyUp,
            Screen,
            Frame
        };
        Type type = Frame;
        int id = 0;
        glm::vec2 position{0.0f};
        float value = 0.0f;
        int width = 0, height = 0;
        std::string key;
    };
    static Event Make(Event::Type type, int id = 0, glm::vec2 position = glm::vec2(0.0f)) {
        Event e;
        e.type = type;
        e.id = id;
        e.position = position;
        return e;
    }
    // The steps of Pump: which events the frame admits (the rest wait), and what one does to the state.
    class FrameGate;
    static void Apply(const Event& e, InputState& state);

    std::deque<Event> _queue;
    std::weak_ptr<InputSystem> _system;
};

}  // namespace Platform

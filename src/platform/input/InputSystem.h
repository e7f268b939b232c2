// Feeds one Engine's input state once per frame, in the Engine's Input phase, from the backends that
// are attached (the window, the browser, a test script). It owns the state; backends own their events.
#pragma once
#include <memory>
#include <vector>

#include "platform/input/InputState.h"

namespace Platform {

class Engine;

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Moves this frame's events into the state.
    virtual void Pump(InputState& state) = 0;
};

// One per Engine, created on first use; it adds its handler to the Engine's Input phase and lives as
// long as that Engine. Modules that read input in the same phase (gestures) install after it.
class InputSystem : public std::enable_shared_from_this<InputSystem> {
public:
    static InputSystem& For(Engine& engine);
    // The system of Engine::Current(); null when there is no Engine.
    static InputSystem* Current();

    InputState& State() { return _state; }
    const InputState& State() const { return _state; }

    void AddBackend(InputBackend* backend);
    void RemoveBackend(InputBackend* backend);

    // One frame of input: begin, pump every backend in the order they were attached, end.
    void Update();

private:
    InputState _state;
    std::vector<InputBackend*> _backends;
};

}  // namespace Platform

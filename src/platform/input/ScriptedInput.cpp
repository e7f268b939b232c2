/*
 * Queues input events pushed by code and plays them into the state frame by frame. The public
 * calls only append to _queue; the state changes when the input system calls Pump, which takes
 * events from the front up to a Frame marker. For each event a fresh FrameGate decides whether
 * Apply runs now or the event goes back to the front of the queue for the next frame. The system
 * keeps a raw pointer to this object, so the destructor must detach it, and _system is weak so
 * that either may be destroyed first.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace Platform {

ScriptedInput::ScriptedInput() {
    if (Engine* engine = Engine::Current()) {
        InputSystem& system = InputSystem::For(*engine);
        system.AddBackend(this);
        _system = system.weak_from_this();
    } else {
        // _system stays empty here, so the destructor has nothing to detach from.
        Log::Error("ScriptedInput: no engine to attach to; its events go nowhere");
    }
}

ScriptedInput::ScriptedInput(Engine& engine) {
    InputSystem& system = InputSystem::For(engine);
    system.AddBackend(this);
    _system = system.weak_from_this();
}

ScriptedInput::~ScriptedInput() {
    if (auto system = _system.lock()) system->RemoveBackend(this);
}

void ScriptedInput::FingerDown(int fingerId, const glm::vec2& position) {
    _queue.push_back(Make(Event::FingerDown, fingerId, position));
}
void ScriptedInput::FingerMove(int fingerId, const glm::vec2& position) {
    _queue.push_back(Make(Event::FingerMove, fingerId, position));
}
void ScriptedInput::FingerUp(int fingerId) { _queue.push_back(Make(Event::FingerUp, fingerId)); }
void ScriptedInput::FingerCancel(int fingerId) { _queue.push_back(Make(Event::FingerCancel, fingerId)); }
void ScriptedInput::MouseDown(const glm::vec2& position, int button) {
    _queue.push_back(Make(Event::MouseDown, button, position));
}
void ScriptedInput::MouseMove(const glm::vec2& position) {
    _queue.push_back(Make(Event::MouseMove, 0, position));
}
void ScriptedInput::MouseUp(int button) { _queue.push_back(Make(Event::MouseUp, button)); }
void ScriptedInput::Wheel(float amount) {
    Event e = Make(Event::Wheel);
    e.value = amount;
    _queue.push_back(e);
}
void ScriptedInput::KeyDown(std::string_view name) {
    Event e = Make(Event::KeyDown);
    // The name is copied into the event, so the caller's buffer need not last until the frame that
    // plays it.
    e.key = name;
    _queue.push_back(e);
}
void ScriptedInput::KeyUp(std::string_view name) {
    Event e = Make(Event::KeyUp);
    e.key = name;
    _queue.push_back(e);
}
void ScriptedInput::SetScreen(int width, int height, float dpi) {
    Event e = Make(Event::Screen);
    e.width = width;
    e.height = height;
    e.value = dpi;
    _queue.push_back(e);
}
void ScriptedInput::NextFrame() { _queue.push_back(Make(Event::Frame)); }

// With steps = 2 from x = 0 to x = 10 the frames are: down at 0, move to 5, move to 10, up. A
// count below 1 becomes 1, which also keeps the division from dividing by zero.
void ScriptedInput::Drag(int fingerId, const glm::vec2& from, const glm::vec2& to, int steps) {
    FingerDown(fingerId, from);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        NextFrame();
        FingerMove(fingerId, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    NextFrame();
    FingerUp(fingerId);
}

// Admits a frame's events in order, except that a target (a finger, a mouse button, a key) that pressed
// or released this frame, or has an event waiting, holds its later events for the next frame: so each
// target keeps its order while the others go ahead.
class ScriptedInput::FrameGate {
public:
    // False when `e` must wait; otherwise notes what it changes.
    bool Admit(const Event& e) {
        const bool isFinger = e.type == Event::FingerDown || e.type == Event::FingerMove ||
                              e.type == Event::FingerUp || e.type == Event::FingerCancel;
        const bool isButton = e.type == Event::MouseDown || e.type == Event::MouseUp;
        const bool isKey = e.type == Event::KeyDown || e.type == Event::KeyUp;
        // Lower-cased so that "Space" and "space" count as one key, since InputState ignores case
        // too.
        const std::string key = isKey ? LowerCase(e.key) : std::string();
        // Fingers and buttons have separate lists, so finger 0 never blocks button 0. A refused
        // event adds nothing, as its target is already listed and stays blocked for the frame.
        // Mouse moves, wheel and screen events match no list and pass at once, even past a waiting
        // button event.
        if ((isFinger && Contains(_fingers, e.id)) || (isButton && Contains(_buttons, e.id)) ||
            (isKey && Contains(_keys, key)))
            return false;
        // A move changes nothing a later event of the same finger could be ordered against.
        if (isFinger && e.type != Event::FingerMove) _fingers.push_back(e.id);
        if (isButton) _buttons.push_back(e.id);
        if (isKey) _keys.push_back(key);
        return true;
    }

private:
    static std::string LowerCase(std::string text) {
        // tolower needs a value in the unsigned char range; a negative char would be undefined
        // behaviour.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    template <class T>
    static bool Contains(const std::vector<T>& seen, const T& id) {
        return std::find(seen.begin(), seen.end(), id) != seen.end();
    }

    std::vector<int> _fingers, _buttons;
    std::vector<std::string> _keys;
};

void ScriptedInput::Apply(const Event& e, InputState& state) {
    switch (e.type) {
        case Event::FingerDown:
            state.TouchDown(e.id, e.position);
            break;
        case Event::FingerMove:
            state.TouchMove(e.id, e.position);
            break;
        case Event::FingerUp:
            state.TouchUp(e.id);
            break;
        case Event::FingerCancel:
            state.TouchCancel(e.id);
            break;
        case Event::MouseDown:
            state.SetMousePosition(e.position);
            state.SetMouseButton(e.id, true);
            break;
        case Event::MouseMove:
            state.SetMousePosition(e.position);
            break;
        case Event::MouseUp:
            state.SetMouseButton(e.id, false);
            break;
        case Event::Wheel:
            state.AddWheel(e.value);
            break;
        case Event::KeyDown:
            state.KeyDown(e.key);
            break;
        case Event::KeyUp:
            state.KeyUp(e.key);
            break;
        case Event::Screen:
            state.SetScreen(e.width, e.height, e.value);
            break;
        case Event::Frame:
            break;
    }
}

// With down 1, move 1, up 1, down 2 queued, this frame applies down 1 and down 2, while the move
// and the up of finger 1 wait. The next call has a new gate and applies both, because a move does
// not block the up after it.
void ScriptedInput::Pump(InputState& state) {
    FrameGate gate;
    std::deque<Event> waiting;
    while (!_queue.empty()) {
        Event e = std::move(_queue.front());
        _queue.pop_front();
        // The marker is used up even when events wait, so those join the events after it instead
        // of getting a frame of their own.
        if (e.type == Event::Frame) break;
        if (gate.Admit(e))
            Apply(e, state);
        else
            waiting.push_back(std::move(e));
    }
    // What waited goes first next frame, ahead of anything after a frame marker.
    while (!waiting.empty()) {
        // Taking from the back and pushing to the front keeps the order: waiting A, B puts B in
        // front, then A before it.
        _queue.push_front(std::move(waiting.back()));
        waiting.pop_back();
    }
}

}  // namespace Platform

/*
 * Turns calls made by code into queued input events and replays them into an InputState one frame
 * at a time. The public calls just append to the queue; the state changes when InputSystem::Update
 * calls Pump, which takes events from the front up to a frame marker or the end of the queue.
 * Events held back during a Pump return to the front, so the queue is also the memory between
 * frames. The object attaches itself by address when constructed and detaches when destroyed.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace Platform {

ScriptedInput::ScriptedInput() {
    // Without an Engine _system stays empty, so lock() in the destructor yields null and there is
    // nothing to detach from.
    if (Engine* engine = Engine::Current()) {
        InputSystem& system = InputSystem::For(*engine);
        system.AddBackend(this);
        _system = system.weak_from_this();
    } else {
        Log::Error("ScriptedInput: no engine to attach to; its events go nowhere");
    }
}

ScriptedInput::ScriptedInput(Engine& engine) {
    InputSystem& system = InputSystem::For(engine);
    system.AddBackend(this);
    // The reference is weak so that a script can outlive its Engine: once the system is gone, the
    // destructor finds null and leaves it alone.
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
    // The dpi travels in value, the field that Wheel uses for its amount; Pump tells them apart by
    // the event type.
    e.value = dpi;
    _queue.push_back(e);
}
void ScriptedInput::NextFrame() { _queue.push_back(Make(Event::Frame)); }

void ScriptedInput::Drag(int fingerId, const glm::vec2& from, const glm::vec2& to, int steps) {
    FingerDown(fingerId, from);
    // At least one step keeps the division below defined and makes the last move reach the end
    // point. From x = 0 to x = 8 in 4 steps, the moves go to 2, 4, 6 and 8, one frame each.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        NextFrame();
        FingerMove(fingerId, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    NextFrame();
    // No marker follows the lift, so events pushed after Drag share its frame.
    FingerUp(fingerId);
}

void ScriptedInput::Pump(InputState& state) {
    // Targets (a finger, a mouse button, a key) that pressed or released this frame, or that have an
    // event waiting: their later events wait too, so each keeps its order; others go ahead.
    std::vector<int> fingers, buttons;
    std::vector<std::string> keys;
    auto contains = [](const auto& seen, const auto& id) {
        return std::find(seen.begin(), seen.end(), id) != seen.end();
    };
    std::deque<Event> waiting;
    while (!_queue.empty()) {
        Event e = std::move(_queue.front());
        _queue.pop_front();
        // The marker is used up even when events are waiting. Down, up, marker, down for one
        // finger therefore gives a press in frame 1, the release in frame 2 and the second press
        // in frame 3.
        if (e.type == Event::Frame) break;
        std::string key = e.key;
        // Lower case serves the comparison alone: "A" and "a" are one key here, while the state
        // gets the name as it was pushed. The cast matters because tolower is undefined for
        // negative char values.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool isFinger = e.type == Event::FingerDown || e.type == Event::FingerMove ||
                        e.type == Event::FingerUp || e.type == Event::FingerCancel;
        bool isButton = e.type == Event::MouseDown || e.type == Event::MouseUp;
        bool isKey = e.type == Event::KeyDown || e.type == Event::KeyUp;
        bool blocked = (isFinger && contains(fingers, e.id)) || (isButton && contains(buttons, e.id)) ||
                       (isKey && contains(keys, key));
        // Finger moves do not count as changes, so several moves of one finger can pass in a
        // frame. A move pushed after that finger's press still waits, because the press has put
        // the finger on the list.
        bool changes = isButton || isKey || (isFinger && e.type != Event::FingerMove);
        if (blocked) {
            waiting.push_back(std::move(e));
            continue;
        }
        if (changes) {
            if (isFinger) fingers.push_back(e.id);
            if (isButton) buttons.push_back(e.id);
            if (isKey) keys.push_back(key);
        }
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
    // What waited goes first next frame, ahead of anything after a frame marker.
    while (!waiting.empty()) {
        // Taking from the back and pushing to the front keeps the order: with A, B waiting, B goes
        // in first and A lands ahead of it.
        _queue.push_front(std::move(waiting.back()));
        waiting.pop_back();
    }
}

}  // namespace Platform

/*
 * Gives each Engine one input system and serves the static Input reads from the current Engine's
 * state. For creates the system on first demand and registers a handler, which pumps the attached
 * backends between BeginFrame and EndFrame. Input looks up the current Engine on every read, so
 * its answers follow a change of Engine.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

namespace Platform {

namespace {
struct Entry {
    // Only compared as a key and never dereferenced, so a stale address does no harm until its
    // entry is purged.
    Engine* engine;
    std::weak_ptr<InputSystem> system;
};
std::vector<Entry>& Systems() {
    static std::vector<Entry> systems;
    return systems;
}
}  // namespace

InputSystem& InputSystem::For(Engine& engine) {
    auto& systems = Systems();
    // A match needs a live system as well, since a new Engine may reuse an old address.
    for (auto& e : systems)
        if (e.engine == &engine)
            if (auto s = e.system.lock()) return *s;
    std::erase_if(systems, [](const Entry& e) { return e.system.expired(); });
    // The Engine's handler holds the system, so it lives exactly as long as the Engine.
    auto system = std::make_shared<InputSystem>();
    engine.AddPhaseHandler(FramePhase::Input, [system] { system->Update(); });
    systems.push_back({&engine, system});
    return *system;
}

// Null only when there is no current Engine; otherwise the call creates the system if needed.
InputSystem* InputSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? &For(*engine) : nullptr;
}

// Null and duplicates are ignored, so a backend is pumped once per frame. The pointer is not
// owned: remove the backend before destroying it.
void InputSystem::AddBackend(InputBackend* backend) {
    if (backend && std::find(_backends.begin(), _backends.end(), backend) == _backends.end())
        _backends.push_back(backend);
}

void InputSystem::RemoveBackend(InputBackend* backend) { std::erase(_backends, backend); }

void InputSystem::Update() {
    _state.BeginFrame();
    auto backends = _backends;  // a backend may detach itself while pumping
    // Backends write to the same state in the order they were attached, so the last mouse position
    // set wins. One removed by another during this loop is still pumped from the copy and must
    // stay alive until the loop ends.
    for (InputBackend* b : backends) b->Pump(_state);
    _state.EndFrame();
}

// --- Input ---

const InputState& Input::State() {
    // Holds the defaults, so without an Engine the screen reads as 540 by 960 at 160 dpi.
    static const InputState empty;
    InputSystem* s = InputSystem::Current();
    return s ? s->State() : empty;
}

bool Input::PointerHeld() { return State().PointerHeld(); }
bool Input::PointerDown() { return State().PointerDown(); }
bool Input::PointerUp() { return State().PointerUp(); }
glm::vec2 Input::PointerPosition() { return State().PointerPosition(); }

int Input::TouchCount() { return static_cast<int>(State().Touches().size()); }
// An index out of range yields a default Touch, whose phase is Began, so check against TouchCount
// first. A valid reference points into the live list and should not be kept past the frame.
const Touch& Input::GetTouch(int index) {
    static const Touch none{};
    auto touches = State().Touches();
    if (index < 0 || index >= static_cast<int>(touches.size())) return none;
    return touches[static_cast<size_t>(index)];
}
std::span<const Touch> Input::Touches() { return State().Touches(); }

bool Input::MouseButton(int button) { return State().MouseButton(button); }
bool Input::MouseButtonDown(int button) { return State().MouseButtonDown(button); }
bool Input::MouseButtonUp(int button) { return State().MouseButtonUp(button); }
glm::vec2 Input::MousePosition() { return State().MousePosition(); }
glm::vec2 Input::MouseDelta() { return State().MouseDelta(); }
float Input::MouseWheel() { return State().MouseWheel(); }

bool Input::Key(std::string_view name) { return State().Key(name); }
// Here KeyDown asks whether the key went down this frame; the InputState method of the same name
// records a press.
bool Input::KeyDown(std::string_view name) { return State().KeyPressed(name); }
bool Input::KeyUp(std::string_view name) { return State().KeyReleased(name); }

int Input::ScreenWidth() { return State().ScreenWidth(); }
int Input::ScreenHeight() { return State().ScreenHeight(); }
float Input::ScreenDpi() { return State().ScreenDpi(); }

}  // namespace Platform

/*
 * Runs the game one frame at a time and tracks the current engine in a static pointer. Frame
 * starts the clock, then runs input, up to eight fixed steps, the per-frame hooks, routines,
 * tweens and optional rendering, and closes the scene's frame; Step and StepUntil repeat it.
 * Engines nest: each restores its predecessor when destroyed, so they must go in reverse order of
 * creation.
 */
#include "platform/engine/Engine.h"

#include "platform/time/Time.h"

namespace Platform {
namespace {
Engine*& CurrentEngine() {
    static Engine* engine = nullptr;
    return engine;
}
}  // namespace

Engine::Engine() : _scene(std::make_unique<Scene>()), _previous(CurrentEngine()) {
    CurrentEngine() = this;
    Scene::SetCurrent(_scene.get());
}

Engine::~Engine() {
    // The scene goes first, while Current() still returns this engine to its teardown code.
    _scene.reset();
    Scene::SetCurrent(_previous ? &_previous->GetScene() : nullptr);
    CurrentEngine() = _previous;
}

Engine* Engine::Current() { return CurrentEngine(); }

Scene& Engine::ResetScene(std::string name) {
    _scene.reset();
    _scene = std::make_unique<Scene>(std::move(name));
    Scene::SetCurrent(_scene.get());
    return *_scene;
}

int Engine::AddPhaseHandler(FramePhase phase, PhaseHandler handler) {
    int id = _nextId++;
    _handlers[static_cast<size_t>(phase)].push_back({id, std::move(handler)});
    return id;
}

void Engine::RemovePhaseHandler(int id) {
    for (auto& list : _handlers) std::erase_if(list, [id](const Handler& h) { return h.id == id; });
}

void Engine::RunPhase(FramePhase phase) {
    auto& list = _handlers[static_cast<size_t>(phase)];
    for (size_t i = 0; i < list.size(); ++i) list[i].fn();
}

void Engine::Frame(float unscaledDelta) {
    Time::BeginFrame(unscaledDelta);
    Scene& scene = *_scene;

    RunPhase(FramePhase::Input);

    // Fixed steps on scaled time; the cap keeps a long stall from freezing the game in catch-up.
    const float step = Time::FixedDeltaTime();
    // With a step of 0.02, a scaled delta of 0.05 runs two steps and carries 0.01 into the next
    // frame.
    _fixedAccumulator += Time::DeltaTime();
    int steps = 0;
    while (_fixedAccumulator >= step && steps < 8) {
        _fixedAccumulator -= step;
        ++steps;
        RunPhase(FramePhase::Physics);
        scene.RunFixedStepHooks();
        RunPhase(FramePhase::AfterPhysics);
    }
    // At the cap the rest is dropped, not carried over: a delta of 1.0 with a step of 0.02
    // simulates 0.16.
    if (steps == 8) _fixedAccumulator = 0.0f;

    scene.RunStarts();
    scene.RunFrameHooks();
    RunPhase(FramePhase::Routines);
    RunPhase(FramePhase::Tweens);
    scene.RunAfterFrameHooks();
    if (_renderEnabled) RunPhase(FramePhase::Render);
    scene.EndOfFrame(Time::DeltaTime());
}

void Engine::Step(int frames, float delta) {
    for (int i = 0; i < frames; ++i) Frame(delta);
}

bool Engine::StepUntil(const std::function<bool()>& predicate, float maxSeconds, float delta) {
    float elapsed = 0.0f;
    while (!predicate()) {
        // The predicate is tested before the first frame and again after the last, so a zero limit
        // still checks it once.
        if (elapsed >= maxSeconds) return false;
        Frame(delta);
        elapsed += delta;
    }
    return true;
}

}  // namespace Platform

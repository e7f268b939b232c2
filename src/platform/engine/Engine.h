// The frame loop: one frame in a fixed order, the same for the window, the browser and headless runs.
// Modules plug their work into named phases; the Engine owns the scene and the order, nothing else.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/Scene.h"

namespace Platform {

enum class FramePhase {
    Input,         // poll window/browser events or the test script; update fingers
    Physics,       // one call per fixed step, before the components' fixed-step hooks
    AfterPhysics,  // one call per fixed step, after the hooks: contact callbacks
    Routines,      // timed routines resume
    Tweens,        // tweens advance
    Render,        // skipped headless
    Count
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Scene& GetScene() { return *_scene; }
    // Replaces the scene (the old one is torn down first, its components told once).
    Scene& ResetScene(std::string name = "Scene");

    using PhaseHandler = std::function<void()>;
    // Adds work to a phase; returns an id for RemovePhaseHandler.
    int AddPhaseHandler(FramePhase phase, PhaseHandler handler);
    void RemovePhaseHandler(int id);

    // Runs one frame with the real time that passed (seconds).
    void Frame(float unscaledDelta);
    // Runs frames of a fixed delta (headless stepping in tests and tools).
    void Step(int frames, float delta = 1.0f / 60.0f);
    // Runs frames until predicate is true or maxSeconds of frames have run; true if it became true.
    bool StepUntil(const std::function<bool()>& predicate, float maxSeconds, float delta = 1.0f / 60.0f);

    bool RenderEnabled() const { return _renderEnabled; }
    void SetRenderEnabled(bool enabled) { _renderEnabled = enabled; }
    bool QuitRequested() const { return _quit; }
    void RequestQuit() { _quit = true; }

private:
    void RunPhase(FramePhase phase);

    std::unique_ptr<Scene> _scene;
    struct Handler {
        int id;
        PhaseHandler fn;
    };
    std::array<std::vector<Handler>, static_cast<size_t>(FramePhase::Count)> _handlers;
    int _nextId = 1;
    float _fixedAccumulator = 0.0f;
    bool _renderEnabled = false;
    bool _quit = false;
    Engine* _previous = nullptr;
};

}  // namespace Platform

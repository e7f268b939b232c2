// Plays an AnimatorController on its object: holds the parameter values, the current state and its
// time, binds every track of every clip to a live property once, samples the current clip and follows
// transitions. Updated once per frame after the per-frame hooks (it attaches itself to the current
// Engine on first enable); Update(dt) also drives it by hand. The controller data is not its own.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatedProperty.h"
#include "platform/animation/AnimatorController.h"
#include "platform/events/Event.h"
#include "platform/scene/Component.h"

namespace Platform {

class Animator : public Component {
public:
    Animator() = default;

    const std::shared_ptr<AnimatorController>& Controller() const { return _controller; }
    void SetController(std::shared_ptr<AnimatorController> controller);

    float Speed = 1.0f;
    bool UseUnscaledTime = false;
    // Under reduced motion a calm animator leaves positions, rotations and scales alone and plays only
    // its other tracks (fades, colours), so a zoom or a bounce becomes a cross-fade.
    bool CalmUnderReducedMotion = false;

    // --- parameters ---
    const std::vector<AnimatorParameter>& GetParameters() const;
    int ParameterCount() const { return static_cast<int>(GetParameters().size()); }
    bool HasParameter(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    // --- playback ---
    // Advances by dt seconds (already scaled by the caller), samples and follows transitions.
    void Update(float dt);
    // Jumps to a state at a normalised time and samples it.
    void Play(const std::string& state, float normalizedTime = 0.0f);
    std::string CurrentStateName() const;
    bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
    // Time in the current state over its clip's length (0 without a clip or length).
    float NormalizedTime() const;
    float StateTime() const { return _stateTime; }

    // Writes every animated property back to the value it had when bound.
    void WriteDefaultValues();
    // Back to the start: defaults written, parameters reset, default state at time 0, bindings rebuilt.
    void Rebind();

    // Raised with the state's name each time its clip plays to the end (every cycle when looping).
    Event<const std::string&> StateFinished;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Binding {
        std::string key;
        std::unique_ptr<PropertyBinding> property;
        glm::vec4 defaults{0.0f};
        bool motion = false;  // a position, rotation or scale
    };
    struct TrackLink {
        int binding;
        int channel;
        const AnimationCurve* curve;
    };

    int Param(const std::string& name, AnimatorParameterType type, const char* op) const;
    void ResetParameters();
    void Bind();
    void Unbind();
    void EnterState(int state);
    void Sample();
    int FindTransition() const;
    bool ConditionHolds(const TransitionCondition& c) const;
    int ClipOf(int state) const;

    std::shared_ptr<AnimatorController> _controller;
    std::vector<float> _values;
    int _state = -1;
    float _stateTime = 0.0f;
    std::vector<Binding> _bindings;
    std::vector<std::vector<TrackLink>> _clipLinks;  // per clip
    bool _bound = false;
};

}  // namespace Platform

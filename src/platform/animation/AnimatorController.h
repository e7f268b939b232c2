// Animation data an Animator plays: clips (tracks of property curves on paths below the animator),
// named parameters (trigger, bool, float, int), states that play clips, and transitions fired by
// conditions on parameters or by a state reaching its exit time. Loaded from animations/*.json;
// shared between animators and never changed by playing.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/assets/DataAsset.h"

namespace Platform {

struct AnimationTrack {
    std::string Path;      // child path below the animator's object; "" is the object itself
    std::string Property;  // "LocalPosition.x", "LocalEulerAngles.z", "Active", "CanvasGroup.Alpha", ...
    AnimationCurve Curve;

    template <class V>
    void Fields(V& v) {
        v("Path", Path);
        v("Property", Property);
        v("Curve", Curve);
    }
};

struct AnimationClip {
    std::string Name;
    float Length = 0.0f;  // seconds; 0: the end of the latest curve
    bool Loop = false;
    std::vector<AnimationTrack> Tracks;

    float Duration() const;

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("Length", Length);
        v("Loop", Loop);
        v("Tracks", Tracks);
    }
};

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

template <>
struct EnumNames<AnimatorParameterType> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"Trigger", "Bool", "Float", "Int"};
        return names;
    }
};

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Trigger;
    float Default = 0.0f;  // bools and ints are held as floats too

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("Type", Type);
        v("Default", Default);
    }
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEquals };

template <>
struct EnumNames<ConditionMode> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEquals"};
        return names;
    }
};

struct TransitionCondition {
    std::string Parameter;
    ConditionMode Mode = ConditionMode::If;
    float Threshold = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("Parameter", Parameter);
        v("Mode", Mode);
        v("Threshold", Threshold);
    }
};

struct AnimatorTransition {
    std::string From;  // a state name, or "Any"
    std::string To;
    std::string Trigger;  // shorthand for an If condition on a trigger
    std::vector<TransitionCondition> Conditions;
    float ExitTime = -1.0f;  // >= 0: also needs the state's normalised time to have reached it

    template <class V>
    void Fields(V& v) {
        v("From", From);
        v("To", To);
        v("Trigger", Trigger);
        v("Conditions", Conditions);
        v("ExitTime", ExitTime);
    }
};

struct AnimatorState {
    std::string Name;
    std::string Clip;  // clip name; "" plays nothing
    float Speed = 1.0f;

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("Clip", Clip);
        v("Speed", Speed);
    }
};

class AnimatorController : public DataAsset {
public:
    std::vector<AnimatorParameter> Parameters;
    std::vector<AnimationClip> Clips;
    std::vector<AnimatorState> States;
    std::vector<AnimatorTransition> Transitions;
    std::string DefaultState;

    int StateIndex(const std::string& name) const;
    int ClipIndex(const std::string& name) const;
    int ParameterIndex(const std::string& name) const;
    // The default state's index (the first state when the name is unknown); -1 without states.
    int DefaultStateIndex() const;

    // Checks names after loading: unknown states, clips and parameters are reported (one line each)
    // and the offending transitions dropped, so playing never meets a dangling name.
    void Validate(const std::string& where);

    void Reflect(Reflector& r) override;
    void OnLoaded() override { Validate("animator controller '" + AssetPath() + "'"); }
};

}  // namespace Platform

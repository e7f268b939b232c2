/*
 * Turns the names that link states, clips, parameters and transitions into vector indices, and
 * cleans the loaded data so those links resolve. Lookups scan from the front, so the first of any
 * duplicates wins, and -1 means not found. Validate relies on the same lookups and edits the data
 * in place, so indices into Transitions taken before it runs may no longer match.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/Reflect.h"

namespace Platform {

float AnimationClip::Duration() const {
    if (Length > 0.0f) return Length;
    // Starting at 0 makes a clip without tracks last 0 seconds. With Length 0 and curves ending at
    // 0.5 and 1.2, the result is 1.2.
    float end = 0.0f;
    for (const auto& t : Tracks) end = std::max(end, t.Curve.EndTime());
    return end;
}

int AnimatorController::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < States.size(); ++i)
        if (States[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ClipIndex(const std::string& name) const {
    for (size_t i = 0; i < Clips.size(); ++i)
        if (Clips[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ParameterIndex(const std::string& name) const {
    for (size_t i = 0; i < Parameters.size(); ++i)
        if (Parameters[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::DefaultStateIndex() const {
    if (States.empty()) return -1;
    const int i = StateIndex(DefaultState);
    return i >= 0 ? i : 0;
}

void AnimatorController::Validate(const std::string& where) {
    // An empty name is not reported; DefaultStateIndex falls back to state 0 for it as well.
    if (!DefaultState.empty() && StateIndex(DefaultState) < 0)
        Log::Error(where + ": default state '" + DefaultState + "' does not exist; using the first state");
    for (auto& s : States)
        if (!s.Clip.empty() && ClipIndex(s.Clip) < 0) {
            Log::Error(where + ": state '" + s.Name + "' plays unknown clip '" + s.Clip + "'");
            // The state stays, playing nothing, so transitions that name it survive the check
            // below.
            s.Clip.clear();
        }
    std::erase_if(Transitions, [&](const AnimatorTransition& t) {
        // "Any" is exempt only as a source; a target must be a real state.
        if ((t.From != "Any" && StateIndex(t.From) < 0) || StateIndex(t.To) < 0) {
            Log::Error(where + ": transition '" + t.From + "' -> '" + t.To + "' names an unknown state");
            return true;
        }
        auto unknown = [&](const std::string& p) { return ParameterIndex(p) < 0; };
        if (!t.Trigger.empty() && unknown(t.Trigger)) {
            Log::Error(where + ": transition '" + t.From + "' -> '" + t.To + "' uses unknown parameter '" +
                       t.Trigger + "'");
            return true;
        }
        // Returning at the first unknown name logs one line per dropped transition.
        for (auto& c : t.Conditions)
            if (unknown(c.Parameter)) {
                Log::Error(where + ": transition '" + t.From + "' -> '" + t.To +
                           "' uses unknown parameter '" + c.Parameter + "'");
                return true;
            }
        return false;
    });
}

void AnimatorController::Reflect(Reflector& r) {
    r.Field("Parameters", Parameters);
    r.Field("Clips", Clips);
    r.Field("States", States);
    r.Field("Transitions", Transitions);
    r.Field("DefaultState", DefaultState);
}

}  // namespace Platform

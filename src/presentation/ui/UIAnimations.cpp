/*
 * Runs a table of named animation events. OnCreate resolves each record's path to an animator and
 * hooks up the event's test handler; TriggerAnimations then finds an event by name and sets its
 * triggers, at once or through delayed calls. Those calls outlive the stack frame that made them,
 * so they carry a weak pointer to _alive and do nothing once OnDestroy has replaced it.
 */
#include "presentation/ui/UIAnimations.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::UI::Animations {

PLATFORM_COMPONENT(UIAnimations);

std::vector<std::string> UIAnimationInfo::GetPossibleTriggers() const {
    std::vector<std::string> names;
    Platform::Animator* a = animator.Get();
    if (!a) return names;
    if (a->ParameterCount() == 0 && a->ObjectPtr()) {
        // Toggling the object makes the animator bind its controller.
        auto& object = a->GetObject();
        // Two toggles leave the object's active state as it was.
        object.SetActive(!object.ActiveSelf());
        object.SetActive(!object.ActiveSelf());
    }
    for (const auto& p : a->GetParameters())
        if (p.Type == Platform::AnimatorParameterType::Trigger) names.push_back(p.Name);
    return names;
}

// Checks only outside a running engine and only with an animator; otherwise the answer is true. An
// empty trigger is not an error: it is filled in with the animator's first trigger, if there is
// one, so this call can change the record.
bool UIAnimationInfo::ValidateTrigger() {
    if (!animator || Platform::Engine::Current()) return true;
    const auto triggers = GetPossibleTriggers();
    if (trigger.empty()) {
        if (!triggers.empty()) trigger = triggers.front();
        return true;
    }
    return std::find(triggers.begin(), triggers.end(), trigger) != triggers.end();
}

void UIAnimations::Reflect(Platform::Reflector& r) {
    Platform::Component::Reflect(r);
    r.Field("Animations", animations);
}

void UIAnimations::OnCreate() {
    Platform::Transform& root = GetTransform();
    for (auto& event : animations) {
        for (auto& info : event.animations) {
            // Always from the path: a copied record may still name the original's animator.
            if (info.animatorPath.empty()) continue;
            // "." stands for the table's own object; other paths are searched from it.
            Platform::Transform* at = info.animatorPath == "." ? &root : root.Find(info.animatorPath);
            if (!at) {
                Platform::Log::Error(GetObject().Name() + ": no object '" + info.animatorPath +
                                     "' for event \"" + event.eventName + "\"");
                // Only this record is skipped. Its animator is not reassigned, and the rest of the
                // event is still resolved.
                continue;
            }
            info.animator =
                Platform::Ref<Platform::Animator>(at->GetObject().GetComponent<Platform::Animator>());
        }
        // The handler keeps the name, not a reference to the record, and looks the event up again
        // when raised, so edits to the table cannot leave it dangling.
        const std::string name = event.eventName;
        std::weak_ptr<bool> alive = _alive;
        event.TestAnimationEvent->Subscribe(Platform::EventKey(this), [this, name, alive] {
            if (alive.lock()) TriggerAnimations(name);
        });
    }
}

void UIAnimations::OnDestroy() {
    *_alive = false;
    // Callbacks test whether their weak pointer still locks, not the flag's value. Replacing the
    // shared flag releases the old one, which expires the pointers taken so far, while later calls
    // get a fresh flag.
    _alive = std::make_shared<bool>(true);
}

void UIAnimations::PlayInfo(UIAnimationInfo& info, const std::string& eventName) {
    if (!info.animator) {
        Platform::Log::Error(GetObject().Name() + " has null animator for event \"" + eventName + "\"");
        return;
    }
    // A direct play replaces a delayed one still pending for the same record, so the trigger is
    // not set a second time later.
    if (info.delayedCall.IsActive()) info.delayedCall.Kill(false);
    info.delayedCall = Platform::Tween();
    info.animator->SetTrigger(info.trigger);
}

// With delays 0 and 0.2 and a total of 0.5, the first trigger is set during the call, the second
// after 0.2, and onPlayed runs at 0.5. If names repeat, the first matching event wins. onPlayed is
// called only for a positive total, so callers should look at the returned value: -1 means that
// nothing was played.
float UIAnimations::TriggerAnimations(const std::string& eventName, std::function<void()> onPlayed) {
    auto it = std::find_if(animations.begin(), animations.end(),
                           [&](const UIAnimationEvent& e) { return e.eventName == eventName; });
    if (it == animations.end()) return -1.0f;
    UIAnimationEvent& event = *it;
    const std::size_t eventIndex = static_cast<std::size_t>(it - animations.begin());
    std::weak_ptr<bool> alive = _alive;
    for (std::size_t i = 0; i < event.animations.size(); ++i) {
        UIAnimationInfo& info = event.animations[i];
        if (info.delay > 0.0f) {
            // Triggering the event again restarts the delay instead of queuing a second call.
            if (info.delayedCall.IsActive()) info.delayedCall.Kill(false);
            // Indices, not references: the table may be edited before the call fires.
            info.delayedCall = Platform::Tween::DelayedCall(
                info.delay,
                [this, alive, eventIndex, i] {
                    if (!alive.lock() || eventIndex >= animations.size()) return;
                    auto& e = animations[eventIndex];
                    if (i < e.animations.size()) PlayInfo(e.animations[i], e.eventName);
                },
                true);
        } else {
            PlayInfo(info, event.eventName);
        }
    }
    const float total = event.totalDuration;
    if (total > 0.0f) {
        _currentAnimation = eventName;
        Platform::Tween::DelayedCall(
            total,
            [this, alive, onPlayed = std::move(onPlayed)] {
                if (!alive.lock()) return;
                // Cleared before the callback, so an onPlayed that starts another event keeps that
                // event's name.
                _currentAnimation.clear();
                if (onPlayed) onPlayed();
            },
            true);
    } else {
        _currentAnimation.clear();
    }
    return total;
}

}  // namespace Pellomar::UI::Animations

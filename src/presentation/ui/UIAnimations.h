// A panel's table of named animation events: each sets animator triggers (optionally delayed, on real
// time) and reports completion after its total duration. It owns the table and its pending delays;
// the animations themselves are the animators'.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Tween.h"

namespace Pellomar::UI::Animations {

struct UIAnimationInfo {
    // Data names the animator by its object's path below the table's object ("." for that object
    // itself, empty for none); the table resolves it when it is created.
    std::string animatorPath;
    Platform::Ref<Platform::Animator> animator;
    std::string trigger;
    float delay = 0.0f;
    // Run time only: the pending call that will set this trigger.
    Platform::Tween delayedCall;

    // Editor helpers for authoring the table.
    std::vector<std::string> GetPossibleTriggers() const;
    bool ValidateTrigger();

    template <class V>
    void Fields(V& v) {
        v("Animator", animatorPath);
        v("Trigger", trigger);
        v("Delay", delay);
    }
};

struct UIAnimationEvent {
    UIAnimationEvent() = default;
    // Handlers belong to the table that subscribed them; a copy starts with none.
    UIAnimationEvent(const UIAnimationEvent& other)
        : eventName(other.eventName), totalDuration(other.totalDuration), animations(other.animations) {}
    UIAnimationEvent& operator=(const UIAnimationEvent& other) {
        if (this == &other) return *this;
        eventName = other.eventName;
        totalDuration = other.totalDuration;
        animations = other.animations;
        return *this;
    }

    // Shared so the records stay copyable; filled when the owning table is created.
    std::shared_ptr<Platform::Event<>> TestAnimationEvent = std::make_shared<Platform::Event<>>();
    std::string eventName;
    float totalDuration = 0.0f;
    std::vector<UIAnimationInfo> animations;

    void TestAnimations() const { TestAnimationEvent->Raise(); }

    template <class V>
    void Fields(V& v) {
        v("EventName", eventName);
        v("TotalDuration", totalDuration);
        v("Animations", animations);
    }
};

class UIAnimations : public Platform::Component {
public:
    UIAnimations() = default;

    std::vector<UIAnimationEvent> animations;

    // Plays the named event; its total duration, or -1 when the table has no such event.
    float TriggerAnimations(const std::string& eventName, std::function<void()> onPlayed = {});
    const std::string& CurrentAnimation() const { return _currentAnimation; }

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    void PlayInfo(UIAnimationInfo& info, const std::string& eventName);

    std::string _currentAnimation;
    // Lets pending completions notice that the table has gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Pellomar::UI::Animations

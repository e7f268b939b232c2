// The base of every panel: open while its scene object is active, with "Show"/"Hide" events played
// through its UIAnimations table when it has one, else as plain animator triggers. It owns the panel's
// animator list and one-shot completion; registering panels is BaseGameUI's. A panel on its way out
// lets touches through to what is behind it: a swipe right after Resume or a retry is not swallowed
// by a card that is only fading.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/scene/EnumNames.h"
#include "platform/scene/Ref.h"
#include "presentation/ui/BaseUIBehaviour.h"

namespace Pellomar::UI {

class MenuPanel : public BaseUIBehaviour {
public:
    enum class DefaultAnimations : std::int32_t { Show = 0, Hide = 1 };
    using Callback = std::function<void()>;

    MenuPanel() = default;

    bool IsOpened() const;

    void Init() override;
    virtual void Show();
    virtual void Hide();

    float TriggerAnimations(DefaultAnimations eventType, Callback onPlayed = {});
    float TriggerAnimations(const std::string& eventName, Callback onPlayed = {});
    MenuPanel* OnPlayed(Callback onPlayed);
    float TriggerShowAnimation(Callback onPlayed = {});
    float TriggerHideAnimation(Callback onPlayed = {});
    virtual float HideAnimated(Callback onPlayed = {});
    virtual float ShowAnimated(Callback onPlayed = {});

    const std::vector<Platform::Ref<Platform::Animator>>& Animators() const { return animators; }

    static const char* DefaultAnimationName(DefaultAnimations value);

protected:
    virtual void OnAnimationPlayed(const std::string& eventName) { (void)eventName; }

    std::vector<Platform::Ref<Platform::Animator>> animators;
    Callback _onPlayed;

private:
    void PassTouches(bool pass);

    std::uint64_t _showCount = 0;
    bool _passingTouches = false;
};

}  // namespace Pellomar::UI

// The tutorial hints: tap to start, swipe right, and a hint that follows a world object on screen.
// It owns which hint is visible; when to show it is the Tutorial's decision.
#pragma once
#include <optional>

#include "platform/animation/Animator.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "presentation/ui/MenuPanel.h"

namespace Pellomar::UI::Panels {

class TutorialPanel : public MenuPanel {
public:
    void Show() override;
    void ShowTapToStart();
    void ShowSwipeRight();
    TutorialPanel* ShowInteractionTutorial(Platform::Transform* tapTarget);

    // Which hint is up (for drivers and tests).
    bool IsTapToStartShown() const;
    bool IsSwipeRightShown() const;
    bool IsInteractionShown() const;
    // The top edge on screen (pixels from the bottom) of the prompt at the foot of the screen, while
    // one is up: what else is shown there goes above it rather than under it.
    std::optional<float> PromptTop() const;

    void OnLateUpdate() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void PlaceInteractionHint();

    Platform::Ref<Platform::RenderCamera> _camera;
    Platform::Ref<Platform::RectTransform> _tapToStart;
    Platform::Ref<Platform::RectTransform> _swipeRight;
    Platform::Ref<Platform::RectTransform> _interactionTutorial;
    Platform::Ref<Platform::Animator> _animator;
    Platform::Ref<Platform::Transform> _tapTarget;
};

}  // namespace Pellomar::UI::Panels

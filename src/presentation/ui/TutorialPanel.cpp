/*
 * Each hint function switches its own hint on and the other two off. The interaction hint also
 * keeps a world target, and is moved over it when shown and again on each late update. Opening the
 * panel picks no hint; it only drops the target, so the call that chooses a hint comes after Show.
 */
#include "presentation/ui/TutorialPanel.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Screen.h"

namespace Pellomar::UI::Panels {

PLATFORM_COMPONENT(TutorialPanel);

namespace {
void SetShown(const Platform::Ref<Platform::RectTransform>& hint, bool shown) {
    if (hint) hint->GetObject().SetActive(shown);
}
bool IsShown(const Platform::Ref<Platform::RectTransform>& hint) {
    return hint && hint->GetObject().ActiveSelf();
}
}  // namespace

void TutorialPanel::Reflect(Platform::Reflector& r) {
    MenuPanel::Reflect(r);
    r.Ref("Camera", _camera);
    r.Ref("TapToStart", _tapToStart);
    r.Ref("SwipeRight", _swipeRight);
    r.Ref("InteractionTutorial", _interactionTutorial);
    r.Ref("Animator", _animator);
}

void TutorialPanel::Show() {
    MenuPanel::Show();
    // Forgets the target of an earlier opening; one set before Show would be lost here too.
    _tapTarget = nullptr;
}

void TutorialPanel::ShowTapToStart() {
    SetShown(_tapToStart, true);
    SetShown(_swipeRight, false);
    SetShown(_interactionTutorial, false);
}

void TutorialPanel::ShowSwipeRight() {
    SetShown(_tapToStart, false);
    SetShown(_swipeRight, true);
    SetShown(_interactionTutorial, false);
}

TutorialPanel* TutorialPanel::ShowInteractionTutorial(Platform::Transform* tapTarget) {
    SetShown(_tapToStart, false);
    SetShown(_swipeRight, false);
    SetShown(_interactionTutorial, true);
    _tapTarget = Platform::Ref<Platform::Transform>(tapTarget);
    // Placed at once, or the hint would stand at its old position until the next late update.
    PlaceInteractionHint();
    return this;
}

// IsShown reads only the hint's own flag, which can stay set while the panel is closed, so the
// panel is asked as well.
bool TutorialPanel::IsTapToStartShown() const { return IsOpened() && IsShown(_tapToStart); }
bool TutorialPanel::IsSwipeRightShown() const { return IsOpened() && IsShown(_swipeRight); }
bool TutorialPanel::IsInteractionShown() const { return IsOpened() && IsShown(_interactionTutorial); }

std::optional<float> TutorialPanel::PromptTop() const {
    if (!IsOpened()) return std::nullopt;
    for (const auto* prompt : {&_swipeRight, &_tapToStart})
        if (IsShown(*prompt) && (*prompt)->GetObject().ActiveInHierarchy()) {
            const Platform::UiRect r = (*prompt)->ScreenRect();
            // The rectangle is measured from the bottom of the screen, so Y 80 and height 60 give
            // a top edge of 140.
            return r.Y + r.Height;
        }
    return std::nullopt;
}

void TutorialPanel::OnLateUpdate() {
    // The other hints do not clear the target, so a hidden interaction hint goes on being placed.
    if (_tapTarget) PlaceInteractionHint();
}

void TutorialPanel::PlaceInteractionHint() {
    // The UI and the world cameras live in separate templates: without a camera of its own the hint
    // follows the main one.
    Platform::RenderCamera* camera = _camera ? _camera.Get() : Platform::RenderCamera::Main();
    if (!_tapTarget || !camera || !_interactionTutorial) return;
    const glm::vec3 p = camera->WorldToScreenPoint(_tapTarget->Position());
    // The camera counts pixels from the top-left; canvases from the bottom-left.
    const glm::vec2 screen = Platform::Screen::FromTopLeft({p.x, p.y});
    _interactionTutorial->GetTransform().SetPosition({screen.x, screen.y, p.z});
}

}  // namespace Pellomar::UI::Panels

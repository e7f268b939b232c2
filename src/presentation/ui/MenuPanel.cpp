/*
 * Takes a panel from shown to hidden and back: ShowAnimated activates the object and then fires
 * the Show event, while HideAnimated fires the Hide event and deactivates the object afterwards.
 * TriggerAnimations carries both, through a UIAnimations table or straight to the animators. Only
 * the table is handed a completion callback; the animator path returns -1 and runs none.
 * _showCount links the two directions, letting an old hide notice that the panel was shown since.
 * Init must run first to fill the animator list.
 */
#include "presentation/ui/MenuPanel.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "presentation/ui/UIAnimations.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(MenuPanel);

const char* MenuPanel::DefaultAnimationName(DefaultAnimations value) {
    return value == DefaultAnimations::Hide ? "Hide" : "Show";
}

bool MenuPanel::IsOpened() const { return ObjectPtr() && GetObject().ActiveSelf(); }

void MenuPanel::Init() {
    BaseUIBehaviour::Init();
    // Cleared first so that a second Init does not list the animators twice.
    animators.clear();
    for (auto* animator : GetObject().GetComponentsInChildren<Platform::Animator>(true))
        animators.emplace_back(animator);
    GetObject().SetActive(false);
}

void MenuPanel::Show() {
    // A hide still playing must not close the panel once it has been shown again.
    ++_showCount;
    // Takes touches again if an earlier hide let them through; Hide itself does not restore this.
    PassTouches(false);
    GetObject().SetActive(true);
}

void MenuPanel::PassTouches(bool pass) {
    // _passingTouches is true only while this panel has switched blocking off, so a call with
    // false undoes nothing but that.
    if (pass == _passingTouches || !ObjectPtr()) return;
    auto* group = GetObject().GetComponent<Platform::CanvasGroup>();
    // A neutral group (alpha 1, interactable) is added the first time; the data's own stays as set.
    if (!group && pass) group = &GetObject().AddComponent<Platform::CanvasGroup>();
    // A group that never blocked is left alone, and so never made to block later.
    if (!group || (pass && !group->BlocksRaycasts())) return;
    group->SetBlocksRaycasts(!pass);
    _passingTouches = pass;
}

void MenuPanel::Hide() {
    for (auto& animator : animators)
        if (animator) animator->WriteDefaultValues();
    GetObject().SetActive(false);
}

float MenuPanel::TriggerAnimations(DefaultAnimations eventType, Callback onPlayed) {
    return TriggerAnimations(std::string(DefaultAnimationName(eventType)), std::move(onPlayed));
}

float MenuPanel::TriggerAnimations(const std::string& eventName, Callback onPlayed) {
    if (auto* table = GetObject().GetComponent<Animations::UIAnimations>()) {
        Platform::Ref<MenuPanel> self(this);
        return table->TriggerAnimations(eventName, [self, eventName, onPlayed = std::move(onPlayed)] {
            MenuPanel* panel = self.Get();
            if (!panel) return;
            if (panel->_onPlayed) {
                // Moved out and cleared before the call, so a callback that registers another one
                // through OnPlayed does not lose it.
                Callback once = std::move(panel->_onPlayed);
                panel->_onPlayed = nullptr;
                once();
            } else {
                panel->_onPlayed = nullptr;
            }
            if (onPlayed) onPlayed();
            if (self) self->OnAnimationPlayed(eventName);
        });
    }
    for (auto& animator : animators) {
        if (!animator || !animator->GetObject().ActiveSelf()) continue;
        if (animator->HasParameter(eventName)) animator->SetTrigger(eventName);
    }
    return -1.0f;
}

// Replaces a callback still waiting. The next table event to finish uses it up, whether show or
// hide.
MenuPanel* MenuPanel::OnPlayed(Callback onPlayed) {
    _onPlayed = std::move(onPlayed);
    return this;
}

float MenuPanel::TriggerShowAnimation(Callback onPlayed) {
    return TriggerAnimations(DefaultAnimations::Show, std::move(onPlayed));
}

float MenuPanel::TriggerHideAnimation(Callback onPlayed) {
    if (!IsOpened()) return -1.0f;
    return TriggerAnimations(DefaultAnimations::Hide, std::move(onPlayed));
}

float MenuPanel::ShowAnimated(Callback onPlayed) {
    Show();
    return TriggerShowAnimation(std::move(onPlayed));
}

float MenuPanel::HideAnimated(Callback onPlayed) {
    if (!IsOpened()) return -1.0f;
    Platform::Ref<MenuPanel> self(this);
    const std::uint64_t showCount = _showCount;
    auto finish = [self, onPlayed, showCount] {
        // If the count was 3 when the hide began and Show made it 4, the panel stays open, yet
        // onPlayed still runs.
        if (auto* panel = self.Get(); panel && panel->_showCount == showCount) panel->Hide();
        if (onPlayed) onPlayed();
    };
    PassTouches(true);
    const float d = TriggerHideAnimation(finish);
    // A negative duration is taken to mean that no completion will come, so the panel closes at
    // once.
    if (d < 0.0f) finish();
    return d;
}

}  // namespace Pellomar::UI

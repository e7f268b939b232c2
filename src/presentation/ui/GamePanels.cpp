/*
 * Registers the plain panels with the scene and gives two of them an effect of their own, both
 * built on MenuPanel's animated show.
 */
#include "presentation/ui/GamePanels.h"

#include "platform/animation/ReducedMotion.h"
#include "platform/scene/ComponentRegistry.h"

namespace Pellomar::UI::Panels {

PLATFORM_COMPONENT(GameplayPanel);
PLATFORM_COMPONENT(WinPanel);
PLATFORM_COMPONENT(LosePanel);
PLATFORM_COMPONENT(PausePanel);
PLATFORM_COMPONENT(SettingsPanel);
PLATFORM_COMPONENT(ConsentPanel);
PLATFORM_COMPONENT(NoWayPanel);
PLATFORM_COMPONENT(TeachPanel);
PLATFORM_COMPONENT(FadePanel);

void FadePanel::PlayFadeInOut(Callback onFadeIn, Callback onFadeOut) {
    Platform::Ref<FadePanel> self(this);
    ShowAnimated([self, onFadeIn = std::move(onFadeIn), onFadeOut = std::move(onFadeOut)] {
        if (onFadeIn) onFadeIn();
        // Tested after onFadeIn, which may itself take the panel away; with no panel left there is
        // no fade out and onFadeOut does not run.
        if (self) self->HideAnimated(onFadeOut);
    });
}

}  // namespace Pellomar::UI::Panels

PLATFORM_COMPONENT(DamagePanel);

// Under reduced motion the screen does not flash.
void DamagePanel::PlayBlink() {
    if (Platform::ReducedMotion::On()) return;
    ShowAnimated();
}

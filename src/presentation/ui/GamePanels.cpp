#include "presentation/ui/GamePanels.h"

#include "platform/scene/ComponentRegistry.h"

namespace Pellomar::UI::Panels {

PLATFORM_COMPONENT(GameplayPanel);
PLATFORM_COMPONENT(WinPanel);
PLATFORM_COMPONENT(LosePanel);
PLATFORM_COMPONENT(FadePanel);

void FadePanel::PlayFadeInOut(Callback onFadeIn, Callback onFadeOut) {
    Platform::Ref<FadePanel> self(this);
    ShowAnimated([self, onFadeIn = std::move(onFadeIn), onFadeOut = std::move(onFadeOut)] {
        if (onFadeIn) onFadeIn();
        if (self) self->HideAnimated(onFadeOut);
    });
}

}  // namespace Pellomar::UI::Panels

PLATFORM_COMPONENT(DamagePanel);

void DamagePanel::PlayBlink() { ShowAnimated(); }

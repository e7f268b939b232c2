/*
 * Copies a template for each combo that gets past the delay check. A reference to the newest copy
 * is kept so that the next one can replace it. Init must run first, as it hides the template and
 * starts the clock.
 */
#include "presentation/ui/ComboPanel.h"

#include "core/ExtensionMethods.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

namespace Pellomar::UI::Panels {

PLATFORM_COMPONENT(ComboPanel);

void ComboPanel::Reflect(Platform::Reflector& r) {
    MenuPanel::Reflect(r);
    r.Ref("ComboFxTemplate", ComboFxTemplate);
    r.Field("MinDelayBetweenShow", MinDelayBetweenShow);
}

void ComboPanel::Init() {
    MenuPanel::Init();
    // MenuPanel::Init leaves the object inactive, so this must come after it.
    GetObject().SetActive(true);
    if (ComboFxTemplate) ComboFxTemplate->GetObject().SetActive(false);
    _lastShowTime = Platform::Time::TimeSinceStart();
}

void ComboPanel::ShowCombo(int comboLevel) {
    const float now = Platform::Time::TimeSinceStart();
    // With a delay of 0.5, a call 0.3 after the last shown combo is dropped and does not restart
    // the wait; one at exactly 0.5 passes.
    if (MinDelayBetweenShow > now - _lastShowTime) return;
    _lastShowTime = now;
    if (auto* last = _lastFx.Get()) {
        last->GetObject().SetActive(false);
        Pellomar::ExtensionMethods::Destroy(last->ObjectPtr(), 0.0f);
    }
    auto* fx = Pellomar::ExtensionMethods::Copy(ComboFxTemplate.Get(), &GetTransform(), true);
    _lastFx = Platform::Ref<Pellomar::FX::ComboFx>(fx);
    if (fx) fx->Show(comboLevel);
}

}  // namespace Pellomar::UI::Panels

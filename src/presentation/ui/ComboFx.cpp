/*
 * Fills in the multiplier text and schedules the pop-up's own destruction in the same call, so one
 * Show covers its whole life.
 */
#include "presentation/ui/ComboFx.h"

#include "core/ExtensionMethods.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Pellomar::FX {

PLATFORM_COMPONENT(ComboFx);

void ComboFx::Reflect(Platform::Reflector& r) {
    BaseBehaviour::Reflect(r);
    r.Ref("ComboTextField", ComboTextField);
    r.Field("DestroyDelay", DestroyDelay);
}

void ComboFx::Show(int comboLevel) {
    if (ComboTextField) ComboTextField->SetTextKey("combo.multiplier", {{"count", comboLevel}});
    // Not tied to the label check: a pop-up without a label still goes away.
    Pellomar::ExtensionMethods::Destroy(ObjectPtr(), DestroyDelay);
}

}  // namespace Pellomar::FX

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
    // Built by appending: g++ 12 at -O3 misreads "x" + std::to_string(...) as an overflowing copy.
    std::string text("x");
    text += std::to_string(comboLevel);
    if (ComboTextField) ComboTextField->SetText(text);
    Pellomar::ExtensionMethods::Destroy(ObjectPtr(), DestroyDelay);
}

}  // namespace Pellomar::FX

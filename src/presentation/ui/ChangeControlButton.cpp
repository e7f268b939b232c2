/*
 * Binds one text label from template data and passes captions on to it; without a label,
 * SetButtonLabel does nothing.
 */
#include "presentation/ui/ChangeControlButton.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(ChangeControlButton);

void ChangeControlButton::Reflect(Platform::Reflector& r) {
    BaseBehaviour::Reflect(r);
    r.Ref("ButtonLabel", _buttonLabel);
}

void ChangeControlButton::SetButtonLabel(const std::string& label) {
    if (_buttonLabel) _buttonLabel->SetText(label);
}

}  // namespace Pellomar::UI

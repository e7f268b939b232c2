// The caption of the control-scheme button. Owns nothing but its label reference.
#pragma once
#include <string>

#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/TextLabel.h"

namespace Pellomar::UI {

class ChangeControlButton : public BaseBehaviour {
public:
    void SetButtonLabel(const std::string& label);
    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Platform::TextLabel> _buttonLabel;
};

}  // namespace Pellomar::UI

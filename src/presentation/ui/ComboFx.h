// One combo pop-up: shows "x{n}" and destroys itself after a delay. Its look and motion are template data.
#pragma once
#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/TextLabel.h"

namespace Pellomar::FX {

class ComboFx : public BaseBehaviour {
public:
    Platform::Ref<Platform::TextLabel> ComboTextField;
    float DestroyDelay = 0.6f;

    void Show(int comboLevel);
    void Reflect(Platform::Reflector& r) override;
};

}  // namespace Pellomar::FX

// The always-open panel that spawns a combo pop-up per combo step, throttled on scaled time. A new
// pop-up takes the place of the one still showing, so "x3" is never drawn over "x2". It owns the
// throttle and a handle on the last pop-up; each pop-up owns itself.
#pragma once
#include "presentation/ui/ComboFx.h"
#include "presentation/ui/MenuPanel.h"

namespace Pellomar::UI::Panels {

class ComboPanel : public MenuPanel {
public:
    Platform::Ref<Pellomar::FX::ComboFx> ComboFxTemplate;
    float MinDelayBetweenShow = 0.0f;

    void Init() override;
    void ShowCombo(int comboLevel);
    // Stays open for as long as the UI exists.
    void Hide() override {}

    void Reflect(Platform::Reflector& r) override;

private:
    float _lastShowTime = 0.0f;
    Platform::Ref<Pellomar::FX::ComboFx> _lastFx;
};

}  // namespace Pellomar::UI::Panels

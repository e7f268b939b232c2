// The always-open panel that spawns "perfect" pop-ups, each with a text variant from a shuffled deck.
#pragma once
#include <cstdint>

#include "core/Deck.h"
#include "presentation/ui/MenuPanel.h"
#include "presentation/ui/PerfectFx.h"

namespace Pellomar::UI::Panels {

class PerfectPanel : public MenuPanel {
public:
    Platform::Ref<Pellomar::UI::PerfectFx> PerfectFxTemplate;
    float MinDelayBetweenShow = 0.0f;

    void Init() override;
    void ShowPerfect();
    void Hide() override {}

    void Reflect(Platform::Reflector& r) override;

private:
    Pellomar::Scripts::Tools::Deck<std::int32_t> _textIndexDeck;
    float _lastShowTime = 0.0f;
};

}  // namespace Pellomar::UI::Panels

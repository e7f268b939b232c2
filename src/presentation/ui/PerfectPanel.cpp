/*
 * Spawns pop-ups from a template under a minimum interval. Init must come before ShowPerfect,
 * since it fills the deck of text indices and starts the clock that ShowPerfect checks.
 */
#include "presentation/ui/PerfectPanel.h"

#include "core/ExtensionMethods.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

namespace Pellomar::UI::Panels {

PLATFORM_COMPONENT(PerfectPanel);

void PerfectPanel::Reflect(Platform::Reflector& r) {
    MenuPanel::Reflect(r);
    r.Ref("PerfectFxTemplate", PerfectFxTemplate);
    r.Field("MinDelayBetweenShow", MinDelayBetweenShow);
}

void PerfectPanel::Init() {
    MenuPanel::Init();
    GetObject().SetActive(true);
    const int count = PerfectFxTemplate ? PerfectFxTemplate->GetTextsCount() : 0;
    _textIndexDeck = {};
    _textIndexDeck.Init(Pellomar::Scripts::Tools::Deck<std::int32_t>::CreateIntegerList(count));
    // Counting from here holds back the first pop-up too, until MinDelayBetweenShow has passed.
    _lastShowTime = Platform::Time::TimeSinceStart();
}

void PerfectPanel::ShowPerfect() {
    const float now = Platform::Time::TimeSinceStart();
    if (now - _lastShowTime < MinDelayBetweenShow) return;
    // Stamped before the copy, so a copy that fails still uses up the interval.
    _lastShowTime = now;
    auto* fx = Pellomar::ExtensionMethods::Copy(PerfectFxTemplate.Get(), &GetTransform(), true);
    if (fx) fx->Show(_textIndexDeck.GetRandom());
}

}  // namespace Pellomar::UI::Panels

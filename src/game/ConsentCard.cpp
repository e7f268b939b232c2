/*
 * Asks for analytics consent through a panel and stores the reply. Creation finds the GameUI on
 * the same object and ties both buttons to one handler; start opens the panel only while the
 * analytics client still awaits consent. From then on two paths can close it, a button press or a
 * per-frame check that sees the question settled elsewhere, and both clear the shared showing
 * flag.
 */
#include "game/ConsentCard.h"

#include "game/PlayerSettings.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(ConsentCard);

using Pellomar::UI::Panels::ConsentPanel;

void ConsentCard::OnCreate() {
    auto* ui = GetObject().GetComponent<Pellomar::UI::GameUI>();
    if (!ui) {
        Platform::Log::Error("ConsentCard on '" + GetObject().Name() + "' needs a GameUI beside it");
        return;
    }
    _ui = Platform::Ref<Pellomar::UI::GameUI>(ui);
    Bind("ConsentYesButton", true);
    Bind("ConsentNoButton", false);
}

void ConsentCard::OnStart() {
    // _ui is empty when OnCreate found no GameUI, so this test also covers that failure.
    if (!_ui || !Platform::AnalyticsClient::Current().AwaitingConsent()) return;
    auto* panel = _ui->Get<ConsentPanel>();
    if (!panel) {
        Platform::Log::Error(
            "ConsentCard: the UI has no ConsentPanel; events wait until the settings switch is used");
        return;
    }
    panel->ShowAnimated();
    // Set before the routine starts, because its loop runs only while this flag is true.
    _showing = true;
    _routine = Platform::StartRoutine(*this, FrameRoutine());
}

// The settings switch answers too: the card then has nothing left to ask.
Platform::Routine ConsentCard::FrameRoutine() {
    while (_showing) {
        if (!Platform::AnalyticsClient::Current().AwaitingConsent()) {
            if (auto* panel = _ui ? _ui->Get<ConsentPanel>() : nullptr) panel->HideAnimated();
            _showing = false;
            break;
        }
        co_await Platform::NextFrame{};
    }
}

void ConsentCard::Bind(const char* objectName, bool yes) {
    // The button's handler holds this Ref and tests it on each click, so a click after the card is
    // gone does nothing.
    Platform::Ref<ConsentCard> self(this);
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* button = object.GetComponent<Platform::Button>())
            button->OnClick.Subscribe(Platform::EventKey(this), [self, yes] {
                if (auto* card = self.Get()) card->Answer(yes);
            });
    });
}

void ConsentCard::Answer(bool yes) {
    PlayerSettings::Change([yes](PlayerSettings& s) {
        s.Analytics = yes;
        s.AnalyticsAnswered = true;
    });
    // With no card showing, an answer changes the settings and leaves the panel alone.
    if (_showing)
        if (auto* panel = _ui ? _ui->Get<ConsentPanel>() : nullptr) panel->HideAnimated();
    // Ends FrameRoutine at its next pass, so it does not hide the panel a second time.
    _showing = false;
}

}  // namespace Vantrel

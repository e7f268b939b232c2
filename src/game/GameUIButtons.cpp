/*
 * Subscribes Game to the continue and replay presses of the GameUI on the same object, and removes
 * both subscriptions on destruction. Game has to be injected before OnCreate runs.
 */
#include "game/GameUIButtons.h"

#include "game/Game.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(GameUIButtons);

void GameUIButtons::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
}

void GameUIButtons::OnCreate() {
    auto* ui = GetObject().GetComponent<Pellomar::UI::GameUI>();
    if (!ui || !_game) {
        Platform::Log::Error("GameUIButtons on '" + GetObject().Name() +
                             "' needs a GameUI beside it and the Game");
        return;
    }
    // Stored only once both checks have passed, so an empty _ui tells OnDestroy that nothing was
    // subscribed.
    _ui = Platform::Ref<Pellomar::UI::GameUI>(ui);
    ui->SubscribePressedContinue(_game.Get(), &Game::OnPressedContinue);
    ui->SubscribePressedReplay(_game.Get(), &Game::OnPressedRestart);
}

void GameUIButtons::OnDestroy() {
    if (!_ui || !_game) return;
    _ui->UnsubscribePressedContinue(_game.Get(), &Game::OnPressedContinue);
    _ui->UnsubscribePressedReplay(_game.Get(), &Game::OnPressedRestart);
}

}  // namespace Vantrel

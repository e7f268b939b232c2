// Scene wiring of the UI's continue and replay buttons to Game's entry points: placed next to GameUI,
// it connects GameUI's pressed events to Game::OnPressedContinue and Game::OnPressedRestart.
// It owns only those two subscriptions.
#pragma once
#include "game/Fwd.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "presentation/Fwd.h"

namespace Vantrel {

class Game;

class GameUIButtons : public Platform::Component {
public:
    GameUIButtons() = default;

    void OnCreate() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Game> _game;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
};

}  // namespace Vantrel

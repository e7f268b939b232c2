// The moment of a win: the win card's figures (WinSummary) and the confetti bursting from where the
// character stands, while the card itself waits for the win delay, so the burst and the last block's
// pieces are seen first. Placed on the game object; it listens to LevelCleared and owns nothing.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel {

class Game;

class WinMoment : public Platform::Component {
public:
    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void OnLevelCleared();
    void Celebrate();

    Platform::Ref<Game> _game;
    bool _subscribed = false;
};

}  // namespace Vantrel

// What the layers below the game ask of it: its state, the level and character it built, and the
// reports that end a stage. A level's end is reported through the component base's OnLevelCleared and
// OnLevelFailed, which Game overrides. Game is the one implementation; the container hands it out
// under this type too, so nothing below src/game includes Game.h.
#pragma once
#include "core/BaseBehaviour.h"
#include "core/GameState.h"

namespace Vantrel {
namespace Levels {
class Level;
class Stage;
}  // namespace Levels
namespace Characters {
class Character;
}

class GameContext : public Pellomar::GameBase {
public:
    virtual GameState State() const = 0;
    virtual Levels::Level* CurrentLevel() const = 0;
    virtual Characters::Character* Character() const = 0;

    using Pellomar::BaseBehaviour::OnStageCleared;
    using Pellomar::BaseBehaviour::OnStageStarted;
    virtual void OnStageStarted(Levels::Stage* stage) = 0;
    virtual void OnStageCleared(Levels::Stage* stage) = 0;
};

}  // namespace Vantrel

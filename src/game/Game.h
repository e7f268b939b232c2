// The game component: the state machine of the level cycle, start-up order of the services, level
// loading, win/loss presentation, progress and analytics. Raises the game events it inherits.
#pragma once
#include "core/BaseBehaviour.h"
#include "game/GameEvents.h"

namespace Vantrel {

class Game : public Pellomar::GameBase, public GameEvents {};

}  // namespace Vantrel

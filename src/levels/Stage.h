// A stage: the cloned content of one level (its field of blocks and every other stage object).
// Initialises every stage object and reports the stage start to the game.
#pragma once
#include "core/BaseGameBehaviour.h"

namespace Vantrel::Levels {

class Stage : public Vantrel::Objects::BaseGameObject {};

}  // namespace Vantrel::Levels

// The scene service that clones a level's stage template under the level and places it. It is never
// initialised and keeps no state; the stage belongs to the level.
#pragma once
#include <memory>

#include "core/BaseGameBehaviour.h"

namespace Vantrel::Levels {

namespace Storage {
class LevelConfig;
}
class Level;
class Stage;

class LevelBuilder : public Vantrel::Objects::BaseGameBehaviour {
public:
    Stage* CreateLevelStage(Level& level, const std::shared_ptr<Storage::LevelConfig>& config,
                            bool isRestart);
};

}  // namespace Vantrel::Levels

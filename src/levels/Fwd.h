// Forward declarations of the level, stage, catalogue and progress classes, for headers that only point to
// them. Owns nothing; each type is defined by its own header in src/levels/.
#pragma once

namespace Pellomar::Saves {
class LevelsGameSave;
}  // namespace Pellomar::Saves

namespace Vantrel::Levels {
class Level;
class LevelBuilder;
class Stage;
}  // namespace Vantrel::Levels

namespace Vantrel::Levels::Storage {
class LevelConfig;
class LevelsStorage;
}  // namespace Vantrel::Levels::Storage

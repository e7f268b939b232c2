// Forward declarations of the component bases, the game's shared types and its configuration, for headers
// that only point to them. Owns nothing; each type is defined by its own header in src/core/.
#pragma once

namespace Configs {
class CharacterFieldMovementConfig;
class ComboConfig;
}  // namespace Configs

namespace Vantrel {
class GameContext;
}  // namespace Vantrel

namespace Vantrel::Configs {
class GameConfig;
}  // namespace Vantrel::Configs

namespace Vantrel::Objects {
class GameTime;
}  // namespace Vantrel::Objects

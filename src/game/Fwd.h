// Forward declarations of the game, its composition root and factories, for headers that only point to them.
// Owns nothing; each type is defined by its own header in src/game/.
#pragma once

namespace Vantrel {
class Game;
}  // namespace Vantrel

namespace Vantrel::Objects {
class GameTemplates;
}  // namespace Vantrel::Objects

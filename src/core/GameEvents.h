// The seven game-wide notifications of the level cycle. Game inherits them, so they are raised and
// subscribed as Game::LevelLoaded and so on; this header exists so the component bases need not see Game.
#pragma once
#include "platform/events/Event.h"

namespace Vantrel {
namespace Levels {
class Stage;
}

struct GameEvents {
    static inline Platform::Event<> LevelLoaded;
    static inline Platform::Event<> LevelStarted;
    static inline Platform::Event<> LevelCleared;
    static inline Platform::Event<> LevelFailed;
    static inline Platform::Event<> LevelReset;
    static inline Platform::Event<Levels::Stage*> StageStarted;
    static inline Platform::Event<Levels::Stage*> StageCleared;

    // Drops every subscriber (tests that build several games in one process).
    static void ClearAll() {
        LevelLoaded.Clear();
        LevelStarted.Clear();
        LevelCleared.Clear();
        LevelFailed.Clear();
        LevelReset.Clear();
        StageStarted.Clear();
        StageCleared.Clear();
    }
};

}  // namespace Vantrel

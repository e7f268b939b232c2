// The seven game-wide notifications of the level cycle, and three more at moments they do not mark
// (the choice of a level, the level ready for its tap, the result decided), which the features beside
// the level cycle listen to. Game inherits them, so they are raised and subscribed as
// Game::LevelLoaded and so on; this header exists so the component bases need not see Game.
#pragma once
#include <memory>

#include "platform/events/Event.h"

namespace Vantrel {
namespace Levels {
class Stage;
}
namespace Levels::Storage {
class LevelConfig;
}

// What a load is about to build, offered to LevelChoosing's handlers before the catalogue is asked.
struct LevelChoice {
    // A restart of the level on the field: `Config` is that level, and it is built again.
    bool Repeat = false;
    // The level to build; a handler that leaves it empty lets the game take the catalogue's.
    std::shared_ptr<Levels::Storage::LevelConfig> Config;
    // The stored index the level counts as (its label and reports): the record's level unless a
    // handler says otherwise.
    int LevelIndex = 0;
    // Played beside the progression (a replay, the day's level): its win never moves the record.
    bool BesideProgression = false;
};

enum class LevelResult { Win, Lose };

struct GameEvents {
    static inline Platform::Event<> LevelLoaded;
    static inline Platform::Event<> LevelStarted;
    static inline Platform::Event<> LevelCleared;
    static inline Platform::Event<> LevelFailed;
    static inline Platform::Event<> LevelReset;
    static inline Platform::Event<Levels::Stage*> StageStarted;
    static inline Platform::Event<Levels::Stage*> StageCleared;
    // In a load's second step, before the catalogue is asked; the state is Reset.
    static inline Platform::Event<LevelChoice&> LevelChoosing;
    // The load's last step: the level waits for its tap (WaitingForStart).
    static inline Platform::Event<> LevelReady;
    // The result is decided and the state says so; for a win, before the win is stored and before
    // LevelCleared, for a loss once the lose panel shows and before LevelFailed.
    static inline Platform::Event<LevelResult> LevelDecided;

    // Drops every subscriber (tests that build several games in one process).
    static void ClearAll() {
        LevelLoaded.Clear();
        LevelStarted.Clear();
        LevelCleared.Clear();
        LevelFailed.Clear();
        LevelReset.Clear();
        StageStarted.Clear();
        StageCleared.Clear();
        LevelChoosing.Clear();
        LevelReady.Clear();
        LevelDecided.Clear();
    }
};

}  // namespace Vantrel

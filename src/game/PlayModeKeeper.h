// How the level on the field came (from the ordered levels, from the pool, as a replay or as the
// day's level), and the levels played beside the progression: a replay of a cleared level or the
// day's level is handed to the game's next load, counts as its own stored index (the day's level as
// the record's) and never moves the record; a restart keeps how the level came. Placed on the game
// object; it listens to the game's choice of a level and owns the level waiting to be played apart.
#pragma once
#include <memory>

#include "core/GameEvents.h"
#include "core/PlayMode.h"
#include "levels/Fwd.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Configs {
class GameConfig;
}

namespace Vantrel {

class Game;

class PlayModeKeeper : public Platform::Component {
public:
    // The keeper on the game's object (none in a scene without one).
    static PlayModeKeeper* Of(const Game& game);
    // The mode's name for the level on the field ("ordered" in a scene without a keeper).
    static const char* ModeNameOf(const Game& game);

    // Plays `config` once beside the progression: a replay of a cleared level (`index`, its stored
    // index) or the day's level (`index` -1), reported as `mode`. Continue after it goes back to the
    // level the record points at, as does a call without a config. Nothing happens while the game
    // refuses a new level (a load, a fade or a restart under way).
    void PlayApart(std::shared_ptr<Levels::Storage::LevelConfig> config, int index, PlayMode mode);
    bool IsApartOnField() const { return _onField; }
    PlayMode Mode() const;
    const char* ModeName() const { return PlayModeName(Mode()); }

    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void OnLevelChoosing(LevelChoice& choice);
    void Apply(LevelChoice& choice) const;

    Platform::Ref<Game> _game;
    std::shared_ptr<Configs::GameConfig> _gameConfig;
    std::shared_ptr<Levels::Storage::LevelConfig> _pending;
    int _pendingIndex = -1;
    PlayMode _pendingMode = PlayMode::Replay;
    bool _onField = false;
    int _index = -1;
    PlayMode _mode = PlayMode::Ordered;
    bool _subscribed = false;
};

}  // namespace Vantrel

#include "game/PlayModeKeeper.h"

#include <utility>

#include "core/config/GameConfig.h"
#include "game/Game.h"
#include "levels/LevelConfig.h"
#include "levels/LevelDaily.h"
#include "levels/LevelsStorage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel {

PLATFORM_COMPONENT(PlayModeKeeper);

void PlayModeKeeper::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_gameConfig);
}

PlayModeKeeper* PlayModeKeeper::Of(const Game& game) {
    return game.GetObject().GetComponent<PlayModeKeeper>();
}

const char* PlayModeKeeper::ModeNameOf(const Game& game) {
    const PlayModeKeeper* keeper = Of(game);
    return keeper ? keeper->ModeName() : PlayModeName(PlayMode::Ordered);
}

void PlayModeKeeper::OnStart() {
    GameEvents::LevelChoosing.Subscribe(Platform::EventKey(this),
                                        [this](LevelChoice& choice) { OnLevelChoosing(choice); });
    _subscribed = true;
}

void PlayModeKeeper::OnDestroy() {
    if (_subscribed) GameEvents::LevelChoosing.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

void PlayModeKeeper::PlayApart(std::shared_ptr<Levels::Storage::LevelConfig> config, int index,
                               PlayMode mode) {
    if (!_game) return;
    _pending = std::move(config);
    _pendingIndex = index;
    _pendingMode = mode;
    if (!_game->PlayOtherLevel()) _pending = nullptr;
}

void PlayModeKeeper::OnLevelChoosing(LevelChoice& choice) {
    // A restart plays the same level as it came.
    if (choice.Repeat) {
        if (_onField) Apply(choice);
        return;
    }
    _onField = _pending != nullptr;
    if (_onField) {
        choice.Config = std::exchange(_pending, nullptr);
        _index = _pendingIndex;
        _mode = _pendingMode;
    } else if (_gameConfig && _gameConfig->IsTesting && _gameConfig->TestLevel &&
               Levels::DateOfDailyFile(_gameConfig->TestLevel->StagePath())) {
        // The day's level is always played beside the progression, however it came (the DAY button,
        // --daily, which plays it as the test level).
        _onField = true;
        _index = -1;
        _mode = PlayMode::Daily;
    }
    if (_onField) Apply(choice);
}

void PlayModeKeeper::Apply(LevelChoice& choice) const {
    choice.BesideProgression = true;
    if (_index >= 0) choice.LevelIndex = _index;
}

PlayMode PlayModeKeeper::Mode() const {
    if (_onField) return _mode;
    // A level from the catalogue is ordered while it is the ordered level of its index; the test
    // level always counts as ordered.
    const auto* config = _game ? _game->CurrentLevelConfig() : nullptr;
    auto storage = Levels::Storage::LevelsStorage::Instance();
    if (!config || !storage || (_gameConfig && _gameConfig->IsTesting && _gameConfig->TestLevel))
        return PlayMode::Ordered;
    const bool isOrdered = storage->OrderedLevel(_game->LevelIndex()).get() == config;
    return isOrdered ? PlayMode::Ordered : PlayMode::Pool;
}

}  // namespace Vantrel

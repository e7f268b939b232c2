#include "game/GameInstaller.h"

#include "core/config/GameConfig.h"
#include "field/Character.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/CharacterFactory.h"
#include "game/Game.h"
#include "game/GameServices.h"
#include "game/GameTemplates.h"
#include "game/LevelFactory.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelsStorage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Tools {

PLATFORM_COMPONENT(GameInstaller);

void GameInstaller::Reflect(Platform::Reflector& r) {
    SceneInstaller::Reflect(r);
    r.Ref("_game", _game);
    r.Ref("_gameScores", _gameScores);
    r.Ref("_levelBuilder", _levelBuilder);
    r.Ref("_gameTemplates", _gameTemplates);
    r.Ref("_fieldMover", _fieldMover);
    r.Asset("_gameConfig", _gameConfig);
    r.Asset("_levels", _levels);
    GameServices::ReflectInstaller(r, _gameUI, _gameCameras, _tutorial, _gameTime, _gameInput, _colorsChanger,
                                   _gameSound);
}

void GameInstaller::InstallBindings(Platform::Container& container) {
    using Characters::Character;
    using Levels::Level;
    container.Bind<Game>().FromInstance(_game);
    // The layers below the game see it, and the mover, through the interfaces they declare.
    container.Bind<GameContext>().FromInstance(Platform::Ref<GameContext>(_game));
    container.Bind<Pellomar::Saves::LevelsGameSave>().AsSingle();
    GameServices::BindUi(container, _gameUI);
    container.Bind<Scores::GameScores>().FromInstance(_gameScores);
    GameServices::BindCamerasAndTutorial(container, _gameCameras, _tutorial);
    container.Bind<Levels::LevelBuilder>().FromInstance(_levelBuilder);
    GameServices::BindTimeAndInput(container, _gameTime, _gameInput);
    container.Bind<Objects::GameTemplates>().FromInstance(_gameTemplates);
    container.Bind<Objects::FieldMover>().FromInstance(_fieldMover);
    container.Bind<Objects::SwipeGate>().FromInstance(Platform::Ref<Objects::SwipeGate>(_fieldMover));
    GameServices::BindColorsAndSound(container, _colorsChanger, _gameSound);
    if (_gameConfig) container.Bind<Configs::GameConfig>().FromInstance(_gameConfig);

    Level* levelBase = _gameTemplates ? _gameTemplates->LevelBase() : nullptr;
    container.Bind<Level>().FromInstance(Platform::Ref<Level>(levelBase));
    container.Bind<Factories::LevelFactory>().AsSingle();
    Platform::Container* c = &container;
    container.BindFactory<Level::Factory>(
        [c](std::shared_ptr<Levels::Storage::LevelConfig> config, Platform::Transform* root, bool isRestart) {
            auto factory = c->Resolve<Factories::LevelFactory>();
            return factory ? factory->Create(config, root, isRestart) : Platform::Ref<Level>();
        });

    Character* characterTemplate = _gameTemplates ? _gameTemplates->Character() : nullptr;
    container.Bind<Character>().FromInstance(Platform::Ref<Character>(characterTemplate));
    container.Bind<Factories::CharacterFactory>().AsSingle();
    container.BindFactory<Character::Factory>([c](Character* characterTemplate) {
        auto factory = c->Resolve<Factories::CharacterFactory>();
        return factory ? factory->Create(characterTemplate) : Platform::Ref<Character>();
    });

    if (_levels) container.Bind<Levels::Storage::LevelsStorage>().FromInstance(_levels);
    GameServices::BindToolkitSingles(container);
}

}  // namespace Vantrel::Tools

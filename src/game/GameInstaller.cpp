/*
 * Fills the scene's dependency container. References and assets that scene data assigned are bound
 * as ready instances, while the progress record, the concrete factories and the toolkit helpers
 * are made by the container. Reflect exposes the fields to scene data and InstallBindings reads
 * them, so the fields must be filled before the bindings are installed. Levels and characters are
 * created through bound callables that look up their concrete factory at the moment of the call.
 */
#include "game/GameInstaller.h"

#include "core/GameTime.h"
#include "core/config/GameConfig.h"
#include "field/Character.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/CharacterFactory.h"
#include "game/Game.h"
#include "game/GameTemplates.h"
#include "game/LevelFactory.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelsStorage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/colours/ColorsChanger.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/ui/GameUI.h"
#include "toolkit/TemplateFactory.h"
#include "toolkit/TouchInput.h"

namespace Vantrel::Tools {

PLATFORM_COMPONENT(GameInstaller);

// The quoted keys are independent of the member names: a member can be renamed freely, but a
// changed key no longer matches data stored under the old one.
void GameInstaller::Reflect(Platform::Reflector& r) {
    SceneInstaller::Reflect(r);
    r.Ref("Game", _game);
    r.Ref("GameScores", _gameScores);
    r.Ref("LevelBuilder", _levelBuilder);
    r.Ref("GameTemplates", _gameTemplates);
    r.Ref("FieldMover", _fieldMover);
    r.Asset("GameConfig", _gameConfig);
    r.Asset("Levels", _levels);
    r.Ref("GameUI", _gameUI);
    r.Ref("GameCameras", _gameCameras);
    r.Ref("Tutorial", _tutorial);
    r.Ref("GameTime", _gameTime);
    r.Ref("GameInput", _gameInput);
    r.Ref("ColorsChanger", _colorsChanger);
    r.Ref("GameSound", _gameSound);
}

void GameInstaller::InstallBindings(Platform::Container& container) {
    using Characters::Character;
    using Levels::Level;
    // GameUIButtons and PauseMenu need the concrete type, because the button entry points they
    // call are declared on Game itself.
    container.Bind<Game>().FromInstance(_game);
    // The layers below the game see it, and the mover, through the interfaces they declare.
    container.Bind<GameContext>().FromInstance(Platform::Ref<GameContext>(_game));
    container.Bind<Pellomar::Saves::LevelsGameSave>().AsSingle();
    container.Bind<Pellomar::UI::GameUI>().FromInstance(_gameUI);
    container.Bind<Scores::GameScores>().FromInstance(_gameScores);
    container.Bind<Cameras::GameCameras>().FromInstance(_gameCameras);
    container.Bind<Tutorials::Tutorial>().FromInstance(_tutorial);
    container.Bind<Levels::LevelBuilder>().FromInstance(_levelBuilder);
    container.Bind<Objects::GameTime>().FromInstance(_gameTime);
    container.Bind<Objects::GameInput>().FromInstance(_gameInput);
    container.Bind<Objects::GameTemplates>().FromInstance(_gameTemplates);
    container.Bind<Objects::FieldMover>().FromInstance(_fieldMover);
    container.Bind<Objects::SwipeGate>().FromInstance(Platform::Ref<Objects::SwipeGate>(_fieldMover));
    container.Bind<Objects::ColorsChanger>().FromInstance(_colorsChanger);
    container.Bind<Sounds::GameSound>().FromInstance(_gameSound);
    // An unset asset leaves its type unbound instead of bound to a null pointer.
    if (_gameConfig) container.Bind<Configs::GameConfig>().FromInstance(_gameConfig);

    // Without a templates component the binding holds an empty reference. LevelFactory::Create
    // moves the Level binding on to each clone it makes, so the template is only the starting
    // value.
    Level* levelBase = _gameTemplates ? _gameTemplates->LevelBase() : nullptr;
    container.Bind<Level>().FromInstance(Platform::Ref<Level>(levelBase));
    container.Bind<Factories::LevelFactory>().AsSingle();
    // The factory callables keep this address, not a copy, so the container must outlive them.
    Platform::Container* c = &container;
    container.BindFactory<Level::Factory>(
        [c](std::shared_ptr<Levels::Storage::LevelConfig> config, Platform::Transform* root, bool isRestart) {
            // Resolved per call, not during installation. A missing factory gives an empty
            // reference, the same result as a failed clone.
            auto factory = c->Resolve<Factories::LevelFactory>();
            return factory ? factory->Create(config, root, isRestart) : Platform::Ref<Level>();
        });

    Character* characterTemplate = _gameTemplates ? _gameTemplates->Character() : nullptr;
    container.Bind<Character>().FromInstance(Platform::Ref<Character>(characterTemplate));
    container.Bind<Factories::CharacterFactory>().AsSingle();
    // The parameter hides the local of the same name: the callable clones the template its caller
    // passes, not the one bound above.
    container.BindFactory<Character::Factory>([c](Character* characterTemplate) {
        auto factory = c->Resolve<Factories::CharacterFactory>();
        return factory ? factory->Create(characterTemplate) : Platform::Ref<Character>();
    });

    if (_levels) container.Bind<Levels::Storage::LevelsStorage>().FromInstance(_levels);
    // One touch tracker and one template factory for the scene, each made by the container on first
    // request. No component of the game injects the tracker; it is there for scene data that does.
    // The factory takes whatever templates BindTemplatesToFactory bound before it was first resolved.
    container.Bind<Pellomar::Inputs::TouchInput>().AsSingle();
    container.Bind<Pellomar::Tools::TemplateFactory>().AsSingle();
}

}  // namespace Vantrel::Tools

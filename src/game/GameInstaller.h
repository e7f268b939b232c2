// The composition root of the game scene: binds the scene's services, the configuration and catalogue
// assets, the level and character factories and three container-made singles. It owns only the
// references scene data gives it; the container owns what it makes.
#pragma once
#include <memory>

#include "core/Fwd.h"
#include "field/Fwd.h"
#include "game/Fwd.h"
#include "input/Fwd.h"
#include "levels/Fwd.h"
#include "platform/di/SceneInstaller.h"
#include "platform/scene/Ref.h"
#include "presentation/Fwd.h"

namespace Vantrel::Tools {

class GameInstaller : public Platform::SceneInstaller {
public:
    void InstallBindings(Platform::Container& container) override;
    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Game> _game;
    Platform::Ref<Pellomar::UI::GameUI> _gameUI;
    Platform::Ref<Scores::GameScores> _gameScores;
    Platform::Ref<Cameras::GameCameras> _gameCameras;
    Platform::Ref<Tutorials::Tutorial> _tutorial;
    Platform::Ref<Levels::LevelBuilder> _levelBuilder;
    Platform::Ref<Objects::GameTime> _gameTime;
    Platform::Ref<Objects::GameInput> _gameInput;
    Platform::Ref<Objects::GameTemplates> _gameTemplates;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    Platform::Ref<Objects::ColorsChanger> _colorsChanger;
    std::shared_ptr<Configs::GameConfig> _gameConfig;
    std::shared_ptr<Levels::Storage::LevelsStorage> _levels;
    Platform::Ref<Sounds::GameSound> _gameSound;
};

}  // namespace Vantrel::Tools

// The composition root of the game scene: binds the scene's services, the configuration and catalogue
// assets, the level and character factories and three container-made singles. It owns only the
// references scene data gives it; the container owns what it makes.
#pragma once
#include <memory>

#include "platform/di/SceneInstaller.h"
#include "platform/scene/Ref.h"

namespace Vantrel {
class Game;
}
namespace Pellomar::UI {
class GameUI;
}
namespace Vantrel::Scores {
class GameScores;
}
namespace Vantrel::Cameras {
class GameCameras;
}
namespace Vantrel::Tutorials {
class Tutorial;
}
namespace Vantrel::Levels {
class LevelBuilder;
}
namespace Vantrel::Objects {
class GameTime;
class GameInput;
class GameTemplates;
class FieldMover;
class ColorsChanger;
}  // namespace Vantrel::Objects
namespace Vantrel::Sounds {
class GameSound;
}
namespace Vantrel::Configs {
class GameConfig;
}
namespace Vantrel::Levels::Storage {
class LevelsStorage;
}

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

// The game component: the state machine of the level cycle, start-up order of the services, level
// loading, win/loss presentation and progress. Raises the game events it inherits; it does not listen
// to them. The services, factories and assets it drives are injected. What is played beside the level
// cycle (analytics, stars, hints, replays, the day's level, the win moment) listens to those events.
#pragma once
#include <functional>
#include <memory>

#include "core/Fwd.h"
#include "core/GameContext.h"
#include "core/GameEvents.h"
#include "core/GameState.h"
#include "field/Character.h"
#include "field/Fwd.h"
#include "game/Fwd.h"
#include "input/Fwd.h"
#include "levels/Fwd.h"
#include "levels/Level.h"
#include "platform/routines/Routine.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Ref.h"
#include "presentation/Fwd.h"
#include "presentation/colours/ColorsTarget.h"
#include "toolkit/Fwd.h"

namespace Vantrel {

class Game : public GameContext, public GameEvents, public Objects::ColorsTarget {
public:
    GameState State() const override { return _state; }
    Levels::Level* CurrentLevel() const override { return _currentLevel.Get(); }
    Characters::Character* Character() const override { return _character.Get(); }
    // The stored index of the level on the field (the record already points past it once it is won).
    int LevelIndex() const { return _levelIndex; }

    bool IsPlaying() const { return _state == GameState::Playing; }
    bool IsWin() const { return _state == GameState::ShowingWinResult; }
    bool IsFail() const { return _state == GameState::ShowingFailResult; }
    bool IsShowingResult() const { return IsWin() || IsFail(); }
    // The level on the field is played beside the progression: its win does not move the record.
    bool IsBesideProgression() const { return _besideProgression; }
    // A level load is under way (between its start and its last step).
    bool IsLoading() const { return static_cast<bool>(_loadNewLevelRoutine); }

    void OnLevelStarted() override;
    void OnLevelCleared() override;
    void OnLevelFailed() override;
    void ShowLevelWin();
    void LoadNextLevel();
    void OnPressedContinue();
    void OnPressedRestart();
    // Leaves the level on the field for a new one, with the fade and the click of a restart: the level
    // a LevelChoosing handler picks, else the one the record points at. Refused (false, nothing
    // happens) while a load or Continue's fade is under way or a restart is pending.
    bool PlayOtherLevel();
    void Reset() override;
    void OnStageStarted(Levels::Stage* stage) override;
    void OnStageCleared(Levels::Stage* stage) override;
    // The preset the colour changer chose goes to the current level's field, then to the character.
    void SetupColors(const std::shared_ptr<Objects::ColorsPreset>& preset) override;

    const Platform::Ref<Pellomar::UI::GameUI>& Ui() const { return _ui; }
    // The configuration of the level loaded last (none before the first load).
    Levels::Storage::LevelConfig* CurrentLevelConfig() const { return _previousLevelConfig.get(); }
    // The progress record in use (created at start).
    Pellomar::Saves::LevelsGameSave* Save() const { return _save.get(); }

    void OnCreate() override;
    void OnStart() override;
    void Reflect(Platform::Reflector& r) override;

private:
    // Game is never initialised, so its every-frame check runs as a routine of its own, after input.
    void OnGameFrame();
    Platform::Routine FrameRoutine();

    using Pellomar::BaseBehaviour::OnStageCleared;
    using Pellomar::BaseBehaviour::OnStageStarted;

    void ShowLevelFail();
    // Fades the screen in; completion runs once it has (at once when there is no fade panel).
    void FadeIn(std::function<void()> completion);
    void FadeOut();
    void StartLoading(bool isRestart);
    Platform::Routine LoadNewLevel(bool isRestart);
    // The load's choice of a level: a restart's, a LevelChoosing handler's, the test level or the
    // catalogue's; none when there is nothing to build.
    std::shared_ptr<Levels::Storage::LevelConfig> ChooseLevel(bool isRestart);

    std::shared_ptr<Configs::GameConfig> _config;
    std::shared_ptr<Levels::Level::Factory> _levelFactory;
    std::shared_ptr<Levels::Storage::LevelsStorage> _levelsStorage;
    std::shared_ptr<Pellomar::Saves::LevelsGameSave> _save;
    std::shared_ptr<Characters::Character::Factory> _characterFactory;
    std::shared_ptr<Pellomar::Tools::TemplateFactory> _templateFactory;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::Ref<Tutorials::Tutorial> _tutorial;
    Platform::Ref<Cameras::GameCameras> _cameras;
    Platform::Ref<Scores::GameScores> _scores;
    Platform::Ref<Objects::GameTime> _gameTime;
    Platform::Ref<Objects::GameInput> _gameInput;
    Platform::Ref<Objects::GameTemplates> _gameTemplates;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    Platform::Ref<Objects::ColorsChanger> _colorsChanger;
    Platform::Ref<Sounds::GameSound> _sound;

    GameState _state = GameState::None;
    Platform::Ref<Levels::Level> _currentLevel;
    Platform::Ref<Characters::Character> _character;
    Platform::RoutineHandle _loadNewLevelRoutine;
    std::shared_ptr<Levels::Storage::LevelConfig> _previousLevelConfig;
    Platform::RoutineHandle _frameRoutine;
    bool _continueFadePending = false;
    int _levelIndex = 0;
    bool _besideProgression = false;
};

}  // namespace Vantrel

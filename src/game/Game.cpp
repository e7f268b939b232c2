#include "game/Game.h"

#include "core/BaseGameBehaviour.h"
#include "core/ExtensionMethods.h"
#include "core/config/GameConfig.h"
#include "field/Character.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/GameServices.h"
#include "game/GameTemplates.h"
#include "game/LevelDelayedCalls.h"
#include "game/WinSummary.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

namespace Vantrel {

PLATFORM_COMPONENT(Game);

namespace Utils = Vantrel::Tools::Utils;
using Levels::Storage::LevelsStorage;

void Game::Reflect(Platform::Reflector& r) {
    GameBase::Reflect(r);
    r.Inject(_config);
    r.Inject(_levelFactory);
    r.Inject(_levelsStorage);
    r.Inject(_save);
    r.Inject(_characterFactory);
    GameServices::InjectPresentation(r, _ui, _tutorial, _cameras, _gameTime, _gameInput, _colorsChanger,
                                     _sound, _templateFactory);
    r.Inject(_scores);
    r.Inject(_gameTemplates);
    r.Inject(_fieldMover);
}

void Game::OnCreate() {
    // Whatever the authored scene left under the game is not a level of this run.
    for (auto* stage : GetObject().GetComponentsInChildren<Levels::Stage>(true))
        Pellomar::ExtensionMethods::DestroySceneObject(stage, 0.0f);
    for (auto* level : GetObject().GetComponentsInChildren<Levels::Level>(true))
        Pellomar::ExtensionMethods::DestroySceneObject(level, 0.0f);
    if (_gameTemplates) Pellomar::ExtensionMethods::Deactivate(_gameTemplates->Character());
    Platform::Time::SetTargetFrameRate(60);
}

void Game::OnStart() {
    _save = std::make_shared<GameSave>();
    if (!_config || !_config->IsSavesDisabled) _save->Load();
    if (_config && _config->IsStartFromLevel) _save->SetCurrentLevel(_config->StartFromLevelNum);
    if (auto storage = LevelsStorage::Instance()) storage->InitLevelsDeck();

    GameServices::InitCameras(_cameras);
    GameServices::InitTutorial(_tutorial);
    if (_scores) _scores->Init();
    GameServices::InitGameTime(_gameTime);
    GameServices::InitGameInput(_gameInput);
    if (_gameTemplates) _gameTemplates->Init();
    if (_fieldMover) _fieldMover->Init();
    GameServices::InitColorsChanger(_colorsChanger);
    GameServices::InitSound(_sound);

    if (auto* engine = Platform::Engine::Current())
        Platform::PhysicsWorld::For(*engine).SetGravity({0.0f, -20.0f, 0.0f});
    _frameRoutine = Platform::StartRoutine(*this, FrameRoutine());
    StartLoading(false);
}

Platform::Routine Game::FrameRoutine() {
    for (;;) {
        OnGameFrame();
        co_await Platform::NextFrame{};
    }
}

void Game::OnGameFrame() {
    if (_state == GameState::WaitingForStart && Platform::Input::PointerDown()) OnLevelStarted();
}

void Game::StartLoading(bool isRestart) {
    _loadNewLevelRoutine = Platform::StartRoutine(*this, LoadNewLevel(isRestart));
}

Platform::Routine Game::LoadNewLevel(bool isRestart) {
    Reset();
    co_await Platform::NextFrame{};

    auto storage = LevelsStorage::Instance();
    _levelIndex = _save->Level();
    std::shared_ptr<Levels::Storage::LevelConfig> configuration;
    // A restart before any level was loaded has nothing to repeat: it loads as a first start does.
    if (isRestart && _previousLevelConfig)
        configuration = _previousLevelConfig;
    else if (_config && _config->IsTesting && _config->TestLevel)
        configuration = _config->TestLevel;
    else if (storage)
        configuration = storage->GetLevelConfig(_levelIndex, _previousLevelConfig);
    if (!configuration || !configuration->Stage()) {
        // Nothing to build: the state stays Reset and the run goes on without a level.
        Platform::Log::Error("no level to load for level index " + std::to_string(_levelIndex));
        _loadNewLevelRoutine = {};
        co_return;
    }
    _previousLevelConfig = configuration;

    _character = _characterFactory
                     ? _characterFactory->Create(_gameTemplates ? _gameTemplates->Character() : nullptr)
                     : Platform::Ref<Characters::Character>();
    _currentLevel = _levelFactory ? _levelFactory->Create(configuration, &GetTransform(), isRestart)
                                  : Platform::Ref<Levels::Level>();
    if (_currentLevel)
        Utils::levelDelayedCallsPack = std::make_shared<Tools::CancellableMethodsPack>(*_currentLevel);
    if (_character) _character->Init();
    if (_currentLevel) _currentLevel->Init();
    GameServices::SetupColors(_colorsChanger, isRestart);
    if (!LevelLoaded.IsEmpty()) LevelLoaded.Raise();
    GameServices::ShowGameplay(_ui);
    GameServices::SetCurrentLevel(_ui, _levelIndex + 1);
    GameServices::InitLevelProgress(_ui);
    GameServices::TutorialLevelLoaded(_tutorial, storage && storage->IsFirstLevel(configuration));
    _loadNewLevelRoutine = {};
    _state = GameState::WaitingForStart;
    ReportLevelEvent("level_start", nullptr);
}

void Game::OnLevelStarted() {
    _state = GameState::Playing;
    if (!LevelStarted.IsEmpty()) LevelStarted.Raise();
}

void Game::OnLevelCleared() {
    GameBase::OnLevelCleared();
    if (_state != GameState::Playing) return;
    ShowLevelWin();
    if (!LevelCleared.IsEmpty()) LevelCleared.Raise();
}

void Game::ShowLevelWin() {
    _state = GameState::ShowingWinResult;
    // The win is stored now, not when Continue's fade ends: a game closed on the win panel starts at
    // the next level. The record keeps its meaning (the level to play next).
    if (_save->Level() == _levelIndex) _save->IncreaseLevel();
    WinSummary::Record(*this);
    Platform::Ref<Game> self(this);
    Utils::LevelDelayedCall(_config ? _config->ShowLevelWinDelay : 0.0f, [self] {
        if (!self) return;
        GameServices::HideGameplay(self->_ui);
        GameServices::ShowWin(self->_ui);
    });
    ReportLevelEvent("level_finish", "win");
}

void Game::OnLevelFailed() {
    GameBase::OnLevelFailed();
    if (_state != GameState::Playing) return;
    ShowLevelFail();
    if (!LevelFailed.IsEmpty()) LevelFailed.Raise();
}

void Game::ShowLevelFail() {
    _state = GameState::ShowingFailResult;
    GameServices::HideGameplay(_ui);
    GameServices::ShowLose(_ui);
    ReportLevelEvent("level_finish", "lose");
}

void Game::OnPressedContinue() {
    if (_loadNewLevelRoutine) return;
    // A second press during the fade-in would advance the stored level twice and skip a level.
    if (_continueFadePending) return;
    _continueFadePending = true;
    GameServices::HideWin(_ui);
    Platform::Ref<Game> self(this);
    GameServices::FadeIn(_ui, [self] {
        if (!self) return;
        self->_continueFadePending = false;
        self->LoadNextLevel();
        GameServices::FadeOut(self->_ui);
    });
    GameServices::PlayButtonClick(_sound);
}

void Game::LoadNextLevel() {
    // Normally the win has already moved the record on; advance only a record that still points here.
    if (_save->Level() == _levelIndex) _save->IncreaseLevel();
    StartLoading(false);
}

void Game::OnPressedRestart() {
    if (_loadNewLevelRoutine) return;
    if (_state == GameState::ShowingWinResult || _state == GameState::Reset) return;
    GameServices::PlayButtonClick(_sound);
    _state = GameState::Reset;
    GameServices::HideAll(_ui);
    Platform::Ref<Game> self(this);
    GameServices::FadeIn(_ui, [self] {
        if (!self) return;
        self->StartLoading(true);
        GameServices::FadeOut(self->_ui);
    });
}

void Game::Reset() {
    _state = GameState::Reset;
    if (!LevelReset.IsEmpty()) LevelReset.Raise();
    if (_character) {
        Utils::BeforeDestroyBaseBehaviourWithChildren(_character.Get());
        Pellomar::ExtensionMethods::DestroySceneObject(_character.Get(), 0.0f);
        _character = nullptr;
    }
    if (_currentLevel) {
        Utils::CancelLevelDelayedCalls();
        _currentLevel->GetTransform().SetPosition({-10000.0f, 0.0f, 0.0f});
        Utils::BeforeDestroyBaseBehaviourWithChildren(_currentLevel.Get());
        Pellomar::ExtensionMethods::DestroySceneObject(_currentLevel.Get(), 0.0f);
        _currentLevel = nullptr;
    }
}

void Game::SetupColors(const std::shared_ptr<Objects::ColorsPreset>& preset) {
    if (auto* level = CurrentLevel())
        if (auto* stage = level->Stage())
            if (auto* field = stage->Field()) field->SetupColors(preset);
    if (auto* character = Character()) character->SetupColors(preset);
}

void Game::OnStageStarted(Levels::Stage* stage) {
    if (!StageStarted.IsEmpty()) StageStarted.Raise(stage);
}

void Game::OnStageCleared(Levels::Stage* stage) {
    if (!StageCleared.IsEmpty()) StageCleared.Raise(stage);
}

void Game::ReportLevelEvent(const char* name, const char* result) {
    Platform::AnalyticsParams params{{"level_number", Platform::AnalyticsValue(_levelIndex + 1)}};
    if (result) params.push_back({"result", Platform::AnalyticsValue(result)});
    auto& client = Platform::AnalyticsClient::Current();
    client.Report(name, std::move(params));
    client.SendBuffered();
}

}  // namespace Vantrel

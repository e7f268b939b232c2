#include "game/Game.h"

#include <utility>

#include "core/ExtensionMethods.h"
#include "core/GameTime.h"
#include "core/config/GameConfig.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/GameTemplates.h"
#include "game/LevelDelayedCalls.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "levels/GameSave.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "levels/PlayerRecords.h"
#include "levels/Stage.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Moments.h"
#include "platform/time/Time.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/colours/ColorsChanger.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "toolkit/TemplateFactory.h"

namespace Vantrel {

PLATFORM_COMPONENT(Game);

namespace Utils = Vantrel::Tools::Utils;
using Levels::Storage::LevelsStorage;
using Pellomar::UI::Panels::FadePanel;
using Pellomar::UI::Panels::GameplayPanel;
using Pellomar::UI::Panels::LosePanel;
using Pellomar::UI::Panels::WinPanel;

namespace {
// A service the installer binds: a scene without it is wired wrongly, which is said once; the game
// goes on without what the service does.
template <class T>
T* Service(const Platform::Ref<T>& service, const char* name) {
    if (!service) Platform::Log::ErrorOnce(std::string("Game: no ") + name + " injected");
    return service.Get();
}
}  // namespace

void Game::Reflect(Platform::Reflector& r) {
    GameBase::Reflect(r);
    r.Inject(_config);
    r.Inject(_levelFactory);
    r.Inject(_levelsStorage);
    r.Inject(_save);
    r.Inject(_characterFactory);
    r.Inject(_ui);
    r.Inject(_tutorial);
    r.Inject(_cameras);
    r.Inject(_gameTime);
    r.Inject(_gameInput);
    r.Inject(_colorsChanger);
    r.Inject(_sound);
    r.Inject(_templateFactory);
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
    if (auto* templates = Service(_gameTemplates, "GameTemplates"))
        Pellomar::ExtensionMethods::Deactivate(templates->Character());
    Platform::Time::SetTargetFrameRate(Configs::GameConfig::TARGET_FRAME_RATE);
}

void Game::OnStart() {
    // Before anything reads a record: the stars and bests of a level that was renamed follow it.
    Records::RenamedLevels::ApplyShipped(Platform::PreferenceStore::Current());
    _save = std::make_shared<GameSave>();
    if (!_config || !_config->IsSavesDisabled) _save->Load();
    if (_config && _config->IsStartFromLevel) _save->SetCurrentLevel(_config->StartFromLevelNum);
    if (auto storage = LevelsStorage::Instance()) storage->InitLevelsDeck();

    if (auto* s = Service(_cameras, "GameCameras")) s->Init();
    if (auto* s = Service(_tutorial, "Tutorial")) s->Init();
    if (auto* s = Service(_scores, "GameScores")) s->Init();
    if (auto* s = Service(_gameTime, "GameTime")) s->Init();
    if (auto* s = Service(_gameInput, "GameInput")) s->Init();
    if (auto* s = Service(_gameTemplates, "GameTemplates")) s->Init();
    if (auto* s = Service(_fieldMover, "FieldMover")) s->Init();
    if (auto* s = Service(_colorsChanger, "ColorsChanger")) s->Init();
    if (auto* s = Service(_sound, "GameSound")) s->Init();

    if (auto* engine = Platform::Engine::Current())
        Platform::PhysicsWorld::For(*engine).SetGravity(Configs::GameConfig::GRAVITY);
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
    // Polled once per frame by FrameRoutine. Only a touch in WaitingForStart begins play, so
    // touches during a load or on a result panel do not.
    if (_state == GameState::WaitingForStart && Platform::Input::PointerDown()) OnLevelStarted();
}

void Game::StartLoading(bool isRestart) {
    _loadNewLevelRoutine = Platform::StartRoutine(*this, LoadNewLevel(isRestart));
}

Platform::Routine Game::LoadNewLevel(bool isRestart) {
    Reset();
    co_await Platform::NextFrame{};

    auto configuration = ChooseLevel(isRestart);
    if (!configuration) {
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
    if (auto* colours = Service(_colorsChanger, "ColorsChanger")) colours->SetupColors(isRestart);
    if (!LevelLoaded.IsEmpty()) LevelLoaded.Raise();
    if (auto* ui = Service(_ui, "GameUI")) {
        ui->Show<GameplayPanel>(false);
        ui->SetCurrentLevel(_levelIndex + 1);
        ui->InitLevelProgress();
    }
    if (auto* tutorial = Service(_tutorial, "Tutorial")) {
        auto storage = LevelsStorage::Instance();
        tutorial->OnLevelLoaded(storage && storage->IsFirstLevel(configuration));
    }
    _loadNewLevelRoutine = {};
    _state = GameState::WaitingForStart;
    // From here a touch starts the level (a fade still clearing lets it through).
    Platform::Moments::Mark("level-ready");
    if (!LevelReady.IsEmpty()) LevelReady.Raise();
}

std::shared_ptr<Levels::Storage::LevelConfig> Game::ChooseLevel(bool isRestart) {
    // A restart before any level was loaded has nothing to repeat: it loads as a first start does.
    LevelChoice choice;
    choice.Repeat = isRestart && _previousLevelConfig;
    if (choice.Repeat) choice.Config = _previousLevelConfig;
    choice.LevelIndex = _save->Level();
    if (!LevelChoosing.IsEmpty()) LevelChoosing.Raise(choice);
    _levelIndex = choice.LevelIndex;
    _besideProgression = choice.BesideProgression;
    if (!choice.Config && _config && _config->IsTesting && _config->TestLevel)
        choice.Config = _config->TestLevel;
    if (!choice.Config)
        if (auto storage = LevelsStorage::Instance())
            choice.Config = storage->GetLevelConfig(_levelIndex, _previousLevelConfig);
    if (!choice.Config || !choice.Config->Stage()) return nullptr;
    return choice.Config;
}

void Game::OnLevelStarted() {
    _state = GameState::Playing;
    if (!LevelStarted.IsEmpty()) LevelStarted.Raise();
}

void Game::OnLevelCleared() {
    GameBase::OnLevelCleared();
    // The first result moves the state out of Playing, so a level gets one outcome and later
    // reports are ignored. The state has already changed when the LevelCleared listeners run.
    if (_state != GameState::Playing) return;
    ShowLevelWin();
    if (!LevelCleared.IsEmpty()) LevelCleared.Raise();
}

void Game::ShowLevelWin() {
    _state = GameState::ShowingWinResult;
    // Its handlers report the win, and the report is in the durable queue before the win is stored: a
    // game killed between the two has an event for a level it will play again, never a stored win
    // without its event.
    if (!LevelDecided.IsEmpty()) LevelDecided.Raise(LevelResult::Win);
    // The win is stored now, not when Continue's fade ends: a game closed on the win panel starts at
    // the next level. The record keeps its meaning (the level to play next).
    if (!_besideProgression && _save->Level() == _levelIndex) _save->IncreaseLevel();
    Platform::Ref<Game> self(this);
    Utils::LevelDelayedCall(_config ? _config->ShowLevelWinDelay : 0.0f, [self] {
        if (!self || !self->_ui) return;
        self->_ui->Hide<GameplayPanel>();
        self->_ui->Show<WinPanel>(false);
    });
}

void Game::OnLevelFailed() {
    GameBase::OnLevelFailed();
    if (_state != GameState::Playing) return;
    ShowLevelFail();
    if (!LevelFailed.IsEmpty()) LevelFailed.Raise();
}

void Game::ShowLevelFail() {
    _state = GameState::ShowingFailResult;
    if (auto* ui = Service(_ui, "GameUI")) {
        ui->Hide<GameplayPanel>();
        ui->Show<LosePanel>(false);
    }
    if (!LevelDecided.IsEmpty()) LevelDecided.Raise(LevelResult::Lose);
}

void Game::OnPressedContinue() {
    if (_loadNewLevelRoutine) return;
    // A second press during the fade-in would advance the stored level twice and skip a level.
    if (_continueFadePending) return;
    _continueFadePending = true;
    if (auto* ui = Service(_ui, "GameUI")) ui->Hide<WinPanel>();
    Platform::Ref<Game> self(this);
    FadeIn([self] {
        if (!self) return;
        self->_continueFadePending = false;
        self->LoadNextLevel();
        self->FadeOut();
    });
    if (auto* sound = Service(_sound, "GameSound")) sound->PlayButtonClick();
}

// The completion may run inside this call, when there is no panel, or later from the panel, so
// callers must have their state set before calling.
void Game::FadeIn(std::function<void()> completion) {
    FadePanel* fade = _ui ? _ui->Get<FadePanel>() : nullptr;
    if (!fade) {
        // Without a fade panel the screen simply does not fade; the load must still happen.
        if (completion) completion();
        return;
    }
    fade->ShowAnimated(std::move(completion));
}

void Game::FadeOut() {
    if (FadePanel* fade = _ui ? _ui->Get<FadePanel>() : nullptr) fade->HideAnimated({});
}

void Game::LoadNextLevel() {
    // Normally the win has already moved the record on; advance only a record that still points here.
    if (!_besideProgression && _save->Level() == _levelIndex) _save->IncreaseLevel();
    StartLoading(false);
}

void Game::OnPressedRestart() {
    if (_loadNewLevelRoutine) return;
    if (_state == GameState::ShowingWinResult || _state == GameState::Reset) return;
    if (auto* sound = Service(_sound, "GameSound")) sound->PlayButtonClick();
    Platform::Moments::Mark("restart");
    _state = GameState::Reset;
    if (auto* ui = Service(_ui, "GameUI")) ui->HideAll(std::nullopt);
    Platform::Ref<Game> self(this);
    FadeIn([self] {
        if (!self) return;
        self->StartLoading(true);
        self->FadeOut();
    });
}

bool Game::PlayOtherLevel() {
    if (_loadNewLevelRoutine || _continueFadePending || _state == GameState::Reset) return false;
    if (auto* sound = Service(_sound, "GameSound")) sound->PlayButtonClick();
    _state = GameState::Reset;
    if (auto* ui = Service(_ui, "GameUI")) ui->HideAll(std::nullopt);
    Platform::Ref<Game> self(this);
    FadeIn([self] {
        if (!self) return;
        self->StartLoading(false);
        self->FadeOut();
    });
    return true;
}

// Tears down in a fixed order: listeners hear LevelReset while the old objects still exist, the
// objects get their before-destroy call, and only then are they destroyed and the references
// emptied. With nothing loaded it just sets the state and raises the event.
void Game::Reset() {
    _state = GameState::Reset;
    if (!LevelReset.IsEmpty()) LevelReset.Raise();
    if (_character) {
        Utils::BeforeDestroyBaseBehaviourWithChildren(_character.Get());
        Pellomar::ExtensionMethods::DestroySceneObject(_character.Get(), 0.0f);
        _character = nullptr;
    }
    if (_currentLevel) {
        // Delayed calls run on the level as their owner, so they are stopped before it is taken
        // apart.
        Utils::CancelLevelDelayedCalls();
        // Moved far aside so that whatever remains until the destroy takes effect cannot overlap
        // the next level.
        _currentLevel->GetTransform().SetPosition({-10000.0f, 0.0f, 0.0f});
        Utils::BeforeDestroyBaseBehaviourWithChildren(_currentLevel.Get());
        Pellomar::ExtensionMethods::DestroySceneObject(_currentLevel.Get(), 0.0f);
        _currentLevel = nullptr;
    }
}

// The field is skipped when the level, stage or field is missing; the character is coloured
// independently of that.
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

}  // namespace Vantrel

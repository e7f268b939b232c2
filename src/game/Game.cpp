#include "game/Game.h"

#include <cmath>
#include <utility>

#include "core/BaseGameBehaviour.h"
#include "core/ExtensionMethods.h"
#include "core/GameTime.h"
#include "core/config/GameConfig.h"
#include "field/Character.h"
#include "field/Combo.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/DailyKeeper.h"
#include "game/GameTemplates.h"
#include "game/HintGiver.h"
#include "game/LevelDelayedCalls.h"
#include "game/StarsKeeper.h"
#include "game/WinSummary.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Moments.h"
#include "platform/time/Time.h"
#include "platform/ui/Screen.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/colours/ColorsChanger.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/WinCelebration.h"
#include "toolkit/TemplateFactory.h"

namespace Vantrel {

PLATFORM_COMPONENT(Game);

namespace Utils = Vantrel::Tools::Utils;
using Levels::Storage::LevelsStorage;
using Pellomar::UI::Panels::FadePanel;
using Pellomar::UI::Panels::GameplayPanel;
using Pellomar::UI::Panels::LosePanel;
using Pellomar::UI::Panels::WinPanel;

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
    if (_gameTemplates) Pellomar::ExtensionMethods::Deactivate(_gameTemplates->Character());
    Platform::Time::SetTargetFrameRate(Configs::GameConfig::TARGET_FRAME_RATE);
}

void Game::OnStart() {
    _save = std::make_shared<GameSave>();
    if (!_config || !_config->IsSavesDisabled) _save->Load();
    if (_config && _config->IsStartFromLevel) _save->SetCurrentLevel(_config->StartFromLevelNum);
    if (auto storage = LevelsStorage::Instance()) storage->InitLevelsDeck();

    if (_cameras) _cameras->Init();
    if (_tutorial) _tutorial->Init();
    if (_scores) _scores->Init();
    if (_gameTime) _gameTime->Init();
    if (_gameInput) _gameInput->Init();
    if (_gameTemplates) _gameTemplates->Init();
    if (_fieldMover) _fieldMover->Init();
    if (_colorsChanger) _colorsChanger->Init();
    if (_sound) _sound->Init();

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
    else if ((_apartOnField = _apart != nullptr))
        configuration = std::exchange(_apart, nullptr);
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
    if (!isRestart || configuration != _previousLevelConfig) {
        const bool pool = storage && !(_config && _config->IsTesting && _config->TestLevel) &&
                          !storage->IsOrderedLevel(_levelIndex, configuration);
        _playMode = _nextPlayMode.value_or(pool ? PlayMode::Pool : PlayMode::Ordered);
    }
    _nextPlayMode.reset();
    _previousLevelConfig = configuration;
    // The day's level is always played beside the progression, however it came (the DAY button, --daily).
    if (!_apartOnField && DailyKeeper::DateOfLevelFile(configuration->StagePath())) {
        _apartOnField = true;
        _apartIndex = -1;
        _apartMode = "daily";
    }
    if (_apartOnField && _apartIndex >= 0) _levelIndex = _apartIndex;

    _character = _characterFactory
                     ? _characterFactory->Create(_gameTemplates ? _gameTemplates->Character() : nullptr)
                     : Platform::Ref<Characters::Character>();
    _currentLevel = _levelFactory ? _levelFactory->Create(configuration, &GetTransform(), isRestart)
                                  : Platform::Ref<Levels::Level>();
    if (_currentLevel)
        Utils::levelDelayedCallsPack = std::make_shared<Tools::CancellableMethodsPack>(*_currentLevel);
    if (_character) _character->Init();
    if (_currentLevel) _currentLevel->Init();
    if (_colorsChanger) _colorsChanger->SetupColors(isRestart);
    if (!LevelLoaded.IsEmpty()) LevelLoaded.Raise();
    if (_ui) {
        _ui->Show<GameplayPanel>(false);
        _ui->SetCurrentLevel(_levelIndex + 1);
        _ui->InitLevelProgress();
    }
    if (_tutorial) _tutorial->OnLevelLoaded(storage && storage->IsFirstLevel(configuration));
    _loadNewLevelRoutine = {};
    _state = GameState::WaitingForStart;
    // From here a touch starts the level (a fade still clearing lets it through).
    Platform::Moments::Mark("level-ready");
    _playStartedAt = -1.0f;
    ReportLevelEvent("level_start", nullptr);
}

void Game::OnLevelStarted() {
    _state = GameState::Playing;
    _playStartedAt = Platform::Time::UnscaledTimeSinceStart();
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
    // The event is in the durable queue before the win is stored: a game killed between the two has
    // an event for a level it will play again, never a stored win without its event.
    ReportLevelEvent("level_finish", "win");
    // The win is stored now, not when Continue's fade ends: a game closed on the win panel starts at
    // the next level. The record keeps its meaning (the level to play next).
    if (!_apartOnField && _save->Level() == _levelIndex) _save->IncreaseLevel();
    WinSummary::Record(*this);
    Celebrate();
    Platform::Ref<Game> self(this);
    Utils::LevelDelayedCall(_config ? _config->ShowLevelWinDelay : 0.0f, [self] {
        if (!self || !self->_ui) return;
        self->_ui->Hide<GameplayPanel>();
        self->_ui->Show<WinPanel>(false);
    });
}

void Game::Celebrate() {
    // Where the character stands, so the burst of confetti comes from the last move; the card waits
    // for the win delay, so the burst and the last block's pieces are seen first.
    auto* celebration =
        _ui ? _ui->GetObject().GetComponentInChildren<Pellomar::UI::WinCelebration>(true) : nullptr;
    Platform::RenderCamera* camera = Platform::RenderCamera::Main();
    if (!celebration) return;
    glm::vec2 point = Platform::Screen::Size() * 0.5f;
    if (camera && Character()) {
        const glm::vec3 p = camera->WorldToScreenPoint(Character()->Position());
        if (p.z > 0.0f) point = Platform::Screen::FromTopLeft({p.x, p.y});
    }
    celebration->Play(point);
}

void Game::OnLevelFailed() {
    GameBase::OnLevelFailed();
    if (_state != GameState::Playing) return;
    ShowLevelFail();
    if (!LevelFailed.IsEmpty()) LevelFailed.Raise();
}

void Game::ShowLevelFail() {
    _state = GameState::ShowingFailResult;
    if (_ui) {
        _ui->Hide<GameplayPanel>();
        _ui->Show<LosePanel>(false);
    }
    ReportLevelEvent("level_finish", "lose");
}

void Game::OnPressedContinue() {
    if (_loadNewLevelRoutine) return;
    // A second press during the fade-in would advance the stored level twice and skip a level.
    if (_continueFadePending) return;
    _continueFadePending = true;
    if (_ui) _ui->Hide<WinPanel>();
    Platform::Ref<Game> self(this);
    FadeIn([self] {
        if (!self) return;
        self->_continueFadePending = false;
        self->LoadNextLevel();
        self->FadeOut();
    });
    if (_sound) _sound->PlayButtonClick();
}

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
    if (!_apartOnField && _save->Level() == _levelIndex) _save->IncreaseLevel();
    StartLoading(false);
}

void Game::OnPressedRestart() {
    if (_loadNewLevelRoutine) return;
    if (_state == GameState::ShowingWinResult || _state == GameState::Reset) return;
    if (_sound) _sound->PlayButtonClick();
    Platform::Moments::Mark("restart");
    _state = GameState::Reset;
    if (_ui) _ui->HideAll(std::nullopt);
    Platform::Ref<Game> self(this);
    FadeIn([self] {
        if (!self) return;
        self->StartLoading(true);
        self->FadeOut();
    });
}

void Game::PlayApart(std::shared_ptr<Levels::Storage::LevelConfig> config, int index, std::string mode) {
    // No config: back to the level the record points at.
    if (_loadNewLevelRoutine || _continueFadePending || _state == GameState::Reset) return;
    _apart = std::move(config);
    _apartIndex = index;
    _apartMode = std::move(mode);
    if (_sound) _sound->PlayButtonClick();
    _state = GameState::Reset;
    if (_ui) _ui->HideAll(std::nullopt);
    Platform::Ref<Game> self(this);
    FadeIn([self] {
        if (!self) return;
        self->StartLoading(false);
        self->FadeOut();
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

const char* Game::ModeName() const {
    // A replay or the day's level is played beside the progression; otherwise the mode the load chose.
    if (_apartOnField) return _apartMode.c_str();
    return PlayModeName(_playMode);
}

void Game::ReportLevelEvent(const char* name, const char* result) {
    Platform::AnalyticsParams params{{"level_number", Platform::AnalyticsValue(_levelIndex + 1)}};
    if (result) params.push_back({"result", Platform::AnalyticsValue(result)});
    // What a designer needs to judge the level: which file, how it went, how far the player got.
    const Levels::Level* level = _currentLevel.Get();
    const std::string path = level && level->Config() ? level->Config()->StagePath() : std::string();
    const Levels::Objects::Field* field = level && level->Stage() ? level->Stage()->Field() : nullptr;
    const Scores::Combo* combo = _scores ? _scores->Combo() : nullptr;
    const bool started = result != nullptr && _playStartedAt >= 0.0f;
    const float played = started ? Platform::Time::UnscaledTimeSinceStart() - _playStartedAt : 0.0f;
    // Which catalogue and how the level was chosen: a level's number alone means another level in
    // another catalogue, in the pool or in a replay.
    if (auto storage = LevelsStorage::Instance())
        params.push_back({"catalogue_version", Platform::AnalyticsValue(storage->CatalogueVersion())});
    params.push_back({"mode", Platform::AnalyticsValue(ModeName())});
    params.push_back({"level_file", Platform::AnalyticsValue(path.substr(path.find_last_of('/') + 1))});
    params.push_back({"swipes", Platform::AnalyticsValue(result && _fieldMover ? _fieldMover->Moves() : 0)});
    params.push_back(
        {"duration_ms", Platform::AnalyticsValue(static_cast<int>(std::lround(played * 1000.0f)))});
    params.push_back(
        {"blocks_left", Platform::AnalyticsValue(field ? static_cast<int>(field->AliveBlocks().size()) : 0)});
    params.push_back(
        {"highest_combo", Platform::AnalyticsValue(result && combo ? combo->HighestLevel() : 0)});
    auto* stars = GetObject().GetComponent<StarsKeeper>();
    auto* hints = GetObject().GetComponent<HintGiver>();
    params.push_back({"stars", Platform::AnalyticsValue(stars && result && std::string_view(result) == "win"
                                                            ? stars->SettleWin()
                                                            : 0)});
    params.push_back({"hints_used", Platform::AnalyticsValue(result && hints ? hints->UsedThisLevel() : 0)});
    auto& client = Platform::AnalyticsClient::Current();
    client.Report(name, std::move(params));
    client.SendBuffered();
}

}  // namespace Vantrel

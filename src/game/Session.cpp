/*
 * Builds one run of the game, drives it with simulated frames and a scripted finger, and clears
 * its global traces afterwards. Start makes the preference store and the analytics client first
 * and publishes them as current, swaps an adjusted configuration into the asset database if
 * needed, and only then builds the engine and loads the scene, whose components look these up. Tap
 * and Hold queue finger events and step the engine until the queue is idle. The current stores,
 * the game events and the configuration asset are process-wide, so the destructor resets them for
 * the next run.
 */
#include "game/Session.h"

#include <cmath>
#include <filesystem>

#include "core/GameEvents.h"
#include "core/ShownLanguage.h"
#include "core/config/GameConfig.h"
#include "core/config/SingletonAsset.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/LevelDelayedCalls.h"
#include "game/PlayerSettings.h"
#include "levels/LevelConfig.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/di/SceneInstaller.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Screen.h"

namespace Vantrel {

namespace {
constexpr const char* SCENE_PATH = "scenes/game.json";
constexpr const char* CONFIG_PATH = "config/GameConfig.json";
}  // namespace

// The analytics client is given a raw pointer to the store; declared after it, it is destroyed
// before it.
struct Session::State {
    SessionOptions options;
    std::unique_ptr<Platform::PreferenceStore> store;
    std::unique_ptr<Platform::TrackerClient> analytics;
    std::unique_ptr<Platform::Engine> engine;
    std::unique_ptr<Platform::ScriptedInput> input;
    std::shared_ptr<Configs::GameConfig> originalConfig;
    Platform::Ref<Game> game;
    Platform::Ref<Objects::FieldMover> mover;
    glm::vec2 centre{SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.5f};

    // Steps one frame at a time, so the game gets no frames beyond those the queued input needs.
    void Flush(Session& session) {
        while (!input->Idle()) session.Frames(1);
    }
};

Session::Session(SessionOptions options) : _state(std::make_unique<State>()) {
    _state->options = std::move(options);
}

Session::~Session() {
    auto& s = *_state;
    // The scene goes first: its components may still report or save while they are torn down.
    s.input.reset();
    // After the input, which was constructed on a reference to this engine, and before the stores,
    // which live until the state itself is freed.
    s.engine.reset();
    GameEvents::ClearAll();
    Tools::Utils::levelDelayedCallsPack = nullptr;
    // The asset database outlives the session, so the configuration replaced by Start is put back;
    // null means nothing was kept to restore.
    if (s.originalConfig) Platform::AssetDatabase::Put<Configs::GameConfig>(CONFIG_PATH, s.originalConfig);
    Platform::AnalyticsClient::SetCurrent(nullptr);
    Platform::PreferenceStore::SetCurrent(nullptr);
}

void Session::PrepareAssets() { Pellomar::detail::FindAssetFilesOfType(Configs::GameConfig::ASSET_TYPE); }

AssetPreparation::AssetPreparation() {
#ifndef __EMSCRIPTEN__
    _thread = std::thread(&Session::PrepareAssets);
#endif
}

AssetPreparation::~AssetPreparation() { Wait(); }

void AssetPreparation::Wait() {
    // A joined thread is no longer joinable, so the destructor may call this again after the
    // caller did. With no thread started it returns at once.
    if (_thread.joinable()) _thread.join();
}

bool Session::Start(std::string& error, bool waitForFirstLevel) {
    auto& s = *_state;
    // What the preparation parsed and the start did not take goes when the start is over.
    struct ForgetKept {
        // A destructor does this so that each early return below is covered too.
        ~ForgetKept() { Platform::AssetDatabase::ForgetKept(); }
    } forgetKept;
    PrepareAssets();
    Platform::Time::Reset();
    GameEvents::ClearAll();
    Tools::Utils::levelDelayedCallsPack = nullptr;

    std::filesystem::path dataDir = s.options.dataDir;
    if (dataDir.empty()) dataDir = Platform::PreferenceStore::DefaultDataDirectory();
    s.store = dataDir.empty() ? std::make_unique<Platform::PreferenceStore>()
                              : std::make_unique<Platform::PreferenceStore>(dataDir);
    Platform::PreferenceStore::SetCurrent(s.store.get());
    // The collector: the command line, then the environment, then the game configuration.
    Platform::TrackerOptions analytics;
    analytics.Directory = dataDir;
    analytics.Store = s.store.get();
    analytics.Language = ShownLanguage;
    analytics.Screen = [] {
        return Platform::TrackerOptions::Sizes{Platform::Screen::DisplayWidth(),
                                               Platform::Screen::DisplayHeight(), Platform::Screen::Width(),
                                               Platform::Screen::Height()};
    };
    // The configuration as this run will have it (the run's own adjustments included).
    auto config = Platform::AssetDatabase::Load<Configs::GameConfig>(CONFIG_PATH);
    // The run's callback is called here on a copy, for the analytics values, and again further
    // down on the configuration the scene gets, so it must give the same result when run twice.
    if (s.options.configure) {
        config =
            config ? std::make_shared<Configs::GameConfig>(*config) : std::make_shared<Configs::GameConfig>();
        s.options.configure(*config);
    }
    if (!s.options.collector.empty()) {
        analytics.Collector = s.options.collector;
    } else if (auto fromEnvironment = Platform::TrackerOptions::CollectorFromEnvironment()) {
        analytics.Collector = *fromEnvironment;
    } else if (config) {
        analytics.Collector = config->AnalyticsCollector;
    }
    // The player's "Analytics" switch and answer; the scene's settings apply them again when they load.
    PlayerSettings settings;
    // Only the analytics values are read from this local copy, so the motion preference passed
    // here has no effect.
    settings.Load(*s.store, false);
    const std::string consent = config ? config->AnalyticsConsent : std::string("ask");
    if (consent != "ask" && consent != "on" && consent != "off")
        Platform::Log::Error("GameConfig: AnalyticsConsent '" + consent +
                             "' is none of ask, on, off; asking");
    analytics.Allowed = consent != "off";
    // The question is put only if there is a collector to send to, a player to answer and no
    // stored answer. An unknown consent value counts as "ask", as does a missing configuration.
    analytics.AskFirst = consent != "on" && consent != "off" && !analytics.Collector.empty() &&
                         !settings.AnalyticsAnswered && s.options.playerPresent;
    // Copied out first, because the options are moved into the client on the next line.
    const bool asking = analytics.AskFirst;
    s.analytics = std::make_unique<Platform::TrackerClient>(std::move(analytics));
    // While the question is open the stored switch is held back: its default is on and would pass
    // for an answer. PlayerSettings::Apply keeps the same rule.
    if (!asking) s.analytics->SetSendingEnabled(settings.Analytics);
    Platform::AnalyticsClient::SetCurrent(s.analytics.get());

    std::shared_ptr<Levels::Storage::LevelConfig> level;
    if (!s.options.levelFile.empty()) {
        level = Levels::Storage::LevelConfig::FromLevelFile(s.options.levelFile);
        if (!level) {
            // The level reader has already written the one line naming the file, line and column.
            error.clear();
            return false;
        }
    }
    if (level || s.options.configure) {
        // The scene binds the configuration by its asset path: a copy under that path serves this run.
        s.originalConfig = Platform::AssetDatabase::Load<Configs::GameConfig>(CONFIG_PATH);
        auto runConfig = s.originalConfig ? std::make_shared<Configs::GameConfig>(*s.originalConfig)
                                          : std::make_shared<Configs::GameConfig>();
        if (level) {
            runConfig->IsTesting = true;
            runConfig->TestLevel = level;
        }
        // Runs after the test level is set, so the callback sees it and can override it.
        if (s.options.configure) s.options.configure(*runConfig);
        Platform::AssetDatabase::Put<Configs::GameConfig>(CONFIG_PATH, runConfig);
    }

    s.engine = std::make_unique<Platform::Engine>();
    s.input = std::make_unique<Platform::ScriptedInput>(*s.engine);
    s.input->SetScreen(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DPI);
    auto roots = Platform::SceneContext::LoadScene(SCENE_PATH, s.engine->GetScene());
    // The first match in root order wins. A scene without a mover still starts; one without a game
    // fails below.
    for (auto* root : roots) {
        if (!s.game)
            if (auto* g = root->GetComponentInChildren<Game>(true)) s.game = Platform::Ref<Game>(g);
        if (!s.mover)
            if (auto* m = root->GetComponentInChildren<Objects::FieldMover>(true))
                s.mover = Platform::Ref<Objects::FieldMover>(m);
    }
    if (!s.game) {
        error = "the game scene '" + std::string(SCENE_PATH) + "' has no Game";
        return false;
    }
    if (s.options.onStep) s.options.onStep("scene");
    if (!waitForFirstLevel) return true;
    // At the fixed step the limit of 10 simulated seconds is 600 frames.
    if (!Until([&s] { return s.game && s.game->State() == GameState::WaitingForStart; }, WAIT_LIMIT)) {
        error = "the first level did not load";
        return false;
    }
    return true;
}

void Session::Frames(int n) { _state->engine->Step(n, FRAME); }

// Rounds to the nearest whole frame: 0.5 s gives 30 frames, 0.02 s (1.2 frames) gives 1, and less
// than half a frame gives none.
void Session::StepSeconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / FRAME))); }

bool Session::Until(const std::function<bool()>& predicate, float seconds) {
    return _state->engine->StepUntil(predicate, seconds, FRAME);
}

void Session::Tap() {
    auto& s = *_state;
    s.input->FingerDown(0, s.centre);
    // Puts the release in a later frame than the press.
    s.input->NextFrame();
    s.input->FingerUp(0);
    s.Flush(*this);
}

// The deltas add up along one path: from the centre (540, 960), swipes of (100, 0) and (0, -200)
// lead to (640, 960) and then (640, 760). An empty list is a plain press and release.
void Session::Hold(const std::vector<glm::vec2>& deltas) {
    auto& s = *_state;
    glm::vec2 at = s.centre;
    s.input->FingerDown(0, at);
    s.Flush(*this);
    for (size_t i = 0; i < deltas.size(); ++i) {
        // The first swipe does not wait, so the caller must start from a settled field.
        if (i > 0) Until([this] { return Settled(); }, WAIT_LIMIT);
        // The whole swipe in one frame: a hold keeps swiping while its finger travels, so a flick spread
        // over frames could count twice once a short move has ended.
        at += deltas[i];
        s.input->FingerMove(0, at);
        s.input->NextFrame();
        s.Flush(*this);
    }
    s.input->FingerUp(0);
    s.Flush(*this);
}

bool Session::Settled() const {
    const auto& s = *_state;
    // Without a mover only a shown result counts as settled.
    const bool moverWaiting = s.mover && s.mover->State() == Objects::FieldMoverState::WaitingForUserInput;
    return moverWaiting || (s.game && s.game->IsShowingResult());
}

bool Session::HasStores() const { return _state->store && _state->analytics; }
// Null until Start has found the game in the scene; the same goes for the mover.
Game* Session::GetGame() const { return _state->game.Get(); }
Objects::FieldMover* Session::Mover() const { return _state->mover.Get(); }
// The reference getters dereference without a check: the engine and input exist only once Start
// has got past reading the level file, the stores once HasStores is true.
Platform::Engine& Session::GetEngine() const { return *_state->engine; }
Platform::ScriptedInput& Session::Input() const { return *_state->input; }
Platform::PreferenceStore& Session::Store() const { return *_state->store; }
Platform::TrackerClient& Session::Analytics() const { return *_state->analytics; }

}  // namespace Vantrel

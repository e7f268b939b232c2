/*
 * Runs the real game scene without a window, playing it with scripted finger input in fixed time
 * steps. RunCommandLine takes the steps in order: ParseArguments, then Start, then either Autoplay
 * or RunScript, and at the end a report. Autoplay solves each level and passes the moves to
 * RunScript as text, so both ways of playing use the same finger gestures. Waiting means stepping
 * frames until a condition holds or a limit passes. Start replaces the process-wide store,
 * analytics client and, when needed, the configuration asset; the destructor undoes this.
 */
#include "game/driver/HeadlessDriver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "core/config/GameConfig.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/GameServices.h"
#include "game/LevelDelayedCalls.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelImporter.h"
#include "levels/LevelSolver.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/analytics/FileAnalyticsClient.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/di/SceneInstaller.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"

namespace Vantrel::Driver {

namespace {
constexpr const char* SCENE_PATH = "scenes/game.json";
constexpr const char* CONFIG_PATH = "config/GameConfig.json";
// Every step has this length, so a run does not depend on the speed of the machine.
constexpr float FRAME = 1.0f / 60.0f;
constexpr int SCREEN_WIDTH = 1080;
constexpr int SCREEN_HEIGHT = 1920;
constexpr float SCREEN_DPI = 400.0f;
// Far beyond the swipe threshold, in one frame: a hold keeps swiping while its finger travels, so a
// flick spread over frames could count twice once a short move has ended.
constexpr float SWIPE_DISTANCE = 240.0f;
constexpr int SWIPE_STEPS = 1;
constexpr float WAIT_LIMIT = 10.0f;
constexpr float SETTLE_AFTER_SCRIPT = 2.0f;

std::vector<std::string> SplitWhitespace(const std::string& text) {
    std::vector<std::string> tokens;
    std::istringstream in(text);
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// Empty parts are kept: "R+U" gives "R" and "U", while "R+" gives "R" and an empty part, which
// SwipeDelta refuses, so the typo gets reported. Without a further plus, the length passed to
// substr is huge and takes the rest of the text.
std::vector<std::string> SplitPlus(const std::string& token) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t plus = token.find('+', start);
        parts.push_back(token.substr(start, plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return parts;
}

// Doubles as the check for script tokens: an empty result means the part is not a swipe letter.
std::optional<glm::vec2> SwipeDelta(const std::string& part) {
    if (part == "R") return glm::vec2(SWIPE_DISTANCE, 0.0f);
    if (part == "L") return glm::vec2(-SWIPE_DISTANCE, 0.0f);
    // Screen pixels grow upwards: a swipe up is the field's Top.
    if (part == "U") return glm::vec2(0.0f, SWIPE_DISTANCE);
    if (part == "D") return glm::vec2(0.0f, -SWIPE_DISTANCE);
    return std::nullopt;
}

// The walk starts at the parent, so the object's own name does not count, and a partial match is
// enough: "Win" also finds "WinPanel".
bool HasAncestorNamed(const Platform::SceneObject& obj, std::string_view part) {
    for (const Platform::Transform* t = obj.GetTransform().Parent(); t; t = t->Parent())
        if (t->ObjectPtr() && t->ObjectPtr()->Name().find(part) != std::string::npos) return true;
    return false;
}

// "Block_<col>_<row>", as the level importer names the blocks.
std::optional<std::pair<int, int>> CellOfBlock(const Platform::SceneObject& obj) {
    const std::string& name = obj.Name();
    int col = 0, row = 0;
    // Searching backwards from position 0 can match only at the start, which makes this a plain
    // prefix test.
    if (name.rfind("Block_", 0) != 0) return std::nullopt;
    const char* p = name.data() + 6;
    const char* end = name.data() + name.size();
    auto r1 = std::from_chars(p, end, col);
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != '_') return std::nullopt;
    auto r2 = std::from_chars(r1.ptr + 1, end, row);
    // The number must reach the end of the name: "Block_3_12" gives column 3 and row 12, while
    // "Block_3" and "Block_3_1x" give nothing.
    if (r2.ec != std::errc() || r2.ptr != end) return std::nullopt;
    return std::make_pair(col, row);
}

// Visiting the variant passes on the value in its own type, so numbers stay numbers in the JSON
// and are not turned into text.
Platform::Json AnalyticsValueToJson(const Platform::AnalyticsValue& value) {
    return std::visit([](const auto& v) { return Platform::Json(v); }, value.Value);
}

}  // namespace

std::string UsageLine() {
    return "usage: vantrel [--headless [--data-dir DIR] [--level FILE] [--script \"TOKENS\"] [--json] "
           "[--autoplay N]]";
}

// Reads flags from left to right, a repeated one replacing the earlier value, and checks the
// combinations only after the loop, so the order of the flags does not matter. On failure the
// result is empty and `error` holds the reason.
std::optional<DriverOptions> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    DriverOptions o;
    // Moves the caller's index onto the value, so the loop does not then read it as a flag. The
    // next argument is taken whatever it looks like, even when it starts with dashes.
    auto needValue = [&](size_t& i, std::string& into) {
        if (i + 1 >= args.size()) {
            error = "flag '" + args[i] + "' needs a value";
            return false;
        }
        into = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--data-dir") {
            if (!needValue(i, o.dataDir)) return std::nullopt;
            // The comma operator sets the message first and then yields the empty result, which
            // keeps both on one line.
            if (o.dataDir.empty()) return error = "flag '--data-dir' needs a directory", std::nullopt;
        } else if (a == "--level") {
            if (!needValue(i, o.levelFile)) return std::nullopt;
            if (o.levelFile.empty()) return error = "flag '--level' needs a file", std::nullopt;
        } else if (a == "--script") {
            if (!needValue(i, o.script)) return std::nullopt;
            // Recorded apart from the text, because an empty script is allowed and must still
            // count as given in the checks below.
            o.hasScript = true;
        } else if (a == "--autoplay") {
            std::string n;
            if (!needValue(i, n)) return std::nullopt;
            int value = -1;
            auto r = std::from_chars(n.data(), n.data() + n.size(), value);
            // The pointer check turns down trailing characters such as "3x". Negative numbers are
            // refused because a negative `autoplay` means that the mode is off; 0 is accepted and
            // plays no level.
            if (r.ec != std::errc() || r.ptr != n.data() + n.size() || value < 0)
                return error = "flag '--autoplay' needs a number of levels, not '" + n + "'", std::nullopt;
            o.autoplay = value;
        } else {
            error = "unknown flag '" + a + "'";
            return std::nullopt;
        }
    }
    if (!o.headless &&
        (o.hasScript || o.json || !o.levelFile.empty() || !o.dataDir.empty() || o.autoplay >= 0)) {
        error = "these flags need --headless";
        return std::nullopt;
    }
    if (o.autoplay >= 0 && (o.hasScript || !o.levelFile.empty())) {
        error = "--autoplay plays the catalogue; it takes no --script or --level";
        return std::nullopt;
    }
    return o;
}

// Holds all that one run owns. The current store and analytics client are set as raw pointers to
// the objects in here, so these must stay alive for as long as they are set.
struct HeadlessDriver::State {
    DriverOptions options;
    std::unique_ptr<Platform::PreferenceStore> store;
    std::unique_ptr<Platform::FileAnalyticsClient> analytics;
    std::unique_ptr<Platform::Engine> engine;
    std::unique_ptr<Platform::ScriptedInput> input;
    std::shared_ptr<Configs::GameConfig> originalConfig;
    Platform::Ref<Game> game;
    Platform::Ref<Objects::FieldMover> mover;
    glm::vec2 centre{SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.5f};

    void Frames(int n) { engine->Step(n, FRAME); }
    bool Until(const std::function<bool()>& predicate, float seconds) {
        return engine->StepUntil(predicate, seconds, FRAME);
    }
    // Steps frames until the queued input has been used up; queued finger events take effect only
    // as the engine steps.
    void Flush() {
        while (!input->Idle()) Frames(1);
    }
    bool MoverWaiting() const {
        return mover && mover->State() == Objects::FieldMoverState::WaitingForUserInput;
    }
    bool Decided() const { return game && game->IsShowingResult(); }
    // A swipe that wins or loses the level may leave the mover without a further wait for input,
    // so a result on show also counts as settled. Otherwise such a swipe could use up the whole
    // time limit.
    bool Settled() const { return MoverWaiting() || Decided(); }

    void Tap() {
        input->FingerDown(0, centre);
        // Puts the press and the release into separate frames, so the game sees the finger down
        // before it goes up.
        input->NextFrame();
        input->FingerUp(0);
        Flush();
    }

    // One finger hold making every swipe of the group, each once the mover waits for input again.
    void Hold(const std::vector<glm::vec2>& deltas) {
        glm::vec2 at = centre;
        input->FingerDown(0, at);
        Flush();
        for (size_t i = 0; i < deltas.size(); ++i) {
            // The first swipe needs no wait here, since RunScript has let the field settle before
            // it calls Hold.
            if (i > 0) Until([this] { return Settled(); }, WAIT_LIMIT);
            const glm::vec2 from = at;
            for (int s = 1; s <= SWIPE_STEPS; ++s) {
                input->FingerMove(0, from + deltas[i] * (static_cast<float>(s) / SWIPE_STEPS));
                input->NextFrame();
            }
            // The next swipe sets out from where the finger is now, not from the centre. "R+U"
            // goes from (540, 960) to (780, 960) and then to (780, 1200); going back to the centre
            // would itself be a swipe.
            at = from + deltas[i];
            Flush();
        }
        input->FingerUp(0);
        Flush();
    }

    // Returns the first usable button of that name below an ancestor matching `preferUnder`, or
    // failing that the first one found anywhere. Buttons that cannot be pressed yet are skipped,
    // so null can also mean "not ready", and a caller may ask again on later frames.
    Platform::Button* FindButton(const std::string& name, std::string_view preferUnder) const {
        Platform::Button* fallback = nullptr;
        for (auto& root : engine->GetScene().Roots())
            for (auto* button : root->GetComponentsInChildren<Platform::Button>(false)) {
                auto& obj = button->GetObject();
                if (obj.Name() != name || !button->IsInteractable()) continue;
                if (preferUnder.empty() || HasAncestorNamed(obj, preferUnder)) return button;
                if (!fallback) fallback = button;
            }
        return fallback;
    }

    // After a continue or restart: the next level waits for its tap; tap it and let the character land.
    void NextLevelAndTap() {
        Frames(1);
        if (!Until([this] { return game && game->State() == GameState::WaitingForStart; }, WAIT_LIMIT))
            return;
        Tap();
        Until([this] { return Settled(); }, WAIT_LIMIT);
    }
};

// Only stores the options; the engine, store and input do not exist until Start has run.
HeadlessDriver::HeadlessDriver(DriverOptions options) : _state(std::make_unique<State>()) {
    _state->options = std::move(options);
}

// The order matters: the input was built on the engine and goes before it, and the engine goes
// while the store and analytics client are still current. Both are unset last, before the state
// that owns them is freed.
HeadlessDriver::~HeadlessDriver() {
    auto& s = *_state;
    // The scene goes first: its components may still report or save while they are torn down.
    s.input.reset();
    s.engine.reset();
    GameEvents::ClearAll();
    Tools::Utils::levelDelayedCallsPack = nullptr;
    // Puts the untouched configuration back under its path, so a later run in the same process
    // does not inherit this run's test level.
    if (s.originalConfig) Platform::AssetDatabase::Put<Configs::GameConfig>(CONFIG_PATH, s.originalConfig);
    Platform::AnalyticsClient::SetCurrent(nullptr);
    Platform::PreferenceStore::SetCurrent(nullptr);
}

// Clears time, events and the delayed-call pointer first, because they are process-wide and may
// hold leftovers from an earlier run. The store, analytics and configuration come next, and the
// scene is loaded last, since its components may use them as soon as they exist.
bool HeadlessDriver::Start(std::string& error, bool waitForFirstLevel) {
    auto& s = *_state;
    Platform::Time::Reset();
    GameEvents::ClearAll();
    Tools::Utils::levelDelayedCallsPack = nullptr;

    std::filesystem::path dataDir = s.options.dataDir;
    // Without a chosen directory the default one is used; if that is empty too, the store is
    // created without any directory.
    if (dataDir.empty()) dataDir = Platform::PreferenceStore::DefaultDataDirectory();
    s.store = dataDir.empty() ? std::make_unique<Platform::PreferenceStore>()
                              : std::make_unique<Platform::PreferenceStore>(dataDir);
    Platform::PreferenceStore::SetCurrent(s.store.get());
    s.analytics = std::make_unique<Platform::FileAnalyticsClient>(dataDir);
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
        // The copy keeps this run's changes out of the loaded asset. If the asset cannot be
        // loaded, a configuration with default values takes its place.
        auto runConfig = s.originalConfig ? std::make_shared<Configs::GameConfig>(*s.originalConfig)
                                          : std::make_shared<Configs::GameConfig>();
        if (level) {
            runConfig->IsTesting = true;
            runConfig->TestLevel = level;
        }
        // The callback runs after the test level is set, so it can override that as well.
        if (s.options.configure) s.options.configure(*runConfig);
        // Must happen before LoadScene, or the scene would bind the original configuration.
        Platform::AssetDatabase::Put<Configs::GameConfig>(CONFIG_PATH, runConfig);
    }

    s.engine = std::make_unique<Platform::Engine>();
    s.input = std::make_unique<Platform::ScriptedInput>(*s.engine);
    s.input->SetScreen(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DPI);
    auto roots = Platform::SceneContext::LoadScene(SCENE_PATH, s.engine->GetScene());
    for (auto* root : roots) {
        // The search stops at the first match among the roots. A scene without a Game is an error,
        // while a missing mover is tolerated, and later code tests for it.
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
    // A caller that does not wait gets the scene as loaded, before this function has stepped a
    // single frame, and can watch the loading itself.
    if (!waitForFirstLevel) return true;
    if (!s.Until([&s] { return s.game && s.game->State() == GameState::WaitingForStart; }, WAIT_LIMIT)) {
        error = "the first level did not load";
        return false;
    }
    return true;
}

// Expects a level that waits for its starting tap, makes that tap, and then plays the tokens one
// after another, letting the field settle after each group of swipes. An empty script therefore
// just starts the level.
bool HeadlessDriver::RunScript(const std::string& script, std::string& error) {
    auto& s = *_state;
    auto tokens = SplitWhitespace(script);
    // Every token is checked before anything runs, so a typo does not leave half a run behind.
    for (const auto& token : tokens) {
        if (token == "continue" || token == "restart") continue;
        for (const auto& part : SplitPlus(token))
            if (!SwipeDelta(part)) {
                error = "unknown script token '" + token + "' (use R, L, U, D, R+U, continue, restart)";
                return false;
            }
    }
    s.Tap();
    s.Until([&s] { return s.Settled(); }, WAIT_LIMIT);
    for (const auto& token : tokens) {
        if (token == "continue") {
            Platform::Button* button = nullptr;
            // The condition stores what it finds, so the wait ends with the button in hand.
            // Waiting is needed because the win panel may appear some time after the last swipe.
            s.Until([&] { return (button = s.FindButton("ContinueButton", "Win")) != nullptr; }, WAIT_LIMIT);
            if (!button) {
                error = "no continue button appeared within " + std::to_string(static_cast<int>(WAIT_LIMIT)) +
                        " s";
                return false;
            }
            button->Press();
            if (!s.options.levelFile.empty())
                Platform::Log::Info("continue: a --level run plays " + s.options.levelFile +
                                    " again as the next level");
            s.NextLevelAndTap();
        } else if (token == "restart") {
            Platform::Button* button = s.FindButton("RestartButton", "Lose");
            if (!button) {
                error = "no restart button on screen";
                return false;
            }
            button->Press();
            s.NextLevelAndTap();
        } else {
            std::vector<glm::vec2> deltas;
            // Every part passed the check at the top, so the optional holds a value here.
            for (const auto& part : SplitPlus(token)) deltas.push_back(*SwipeDelta(part));
            s.Hold(deltas);
            s.Until([&s] { return s.Settled(); }, WAIT_LIMIT);
        }
    }
    // Gives whatever the last token set off two more seconds, or 120 frames, before anyone reads
    // the result.
    StepSeconds(SETTLE_AFTER_SCRIPT);
    return true;
}

// Plays the given number of levels from the current one on. Each pass reads the level file afresh
// and solves it from its starting layout, so the level must not have been played yet. Lines of
// finished levels stay in `lines` even if a later level fails.
bool HeadlessDriver::Autoplay(int levels, std::vector<std::string>& lines, std::string& error) {
    auto& s = *_state;
    for (int i = 0; i < levels; ++i) {
        Levels::Level* level = s.game ? s.game->CurrentLevel() : nullptr;
        if (!level || !level->Config()) {
            error = "no level is loaded";
            return false;
        }
        // Read before playing, because a win moves the saved record on to the next level. The
        // record counts from zero, so a saved 4 is reported as level 5; without a save the number
        // is 0.
        const int number = s.game->Save() ? s.game->Save()->Level() + 1 : 0;
        const std::string& path = level->Config()->StagePath();
        auto grid = Levels::LevelImporter::ReadFile(path);
        if (!grid) {
            error = "cannot read level file '" + path + "'";
            return false;
        }
        auto solution = Levels::SolveLevel(*grid);
        if (solution.status != Levels::SolveStatus::Solved) {
            error = "level " + std::to_string(number) + " (" + path + ") has no solution";
            return false;
        }
        const std::string moves = Levels::MovesToString(solution.moves);
        // The last level of the run stays on its win panel; the others continue to the next.
        std::string script = moves + (i + 1 < levels ? " continue" : "");
        if (!RunScript(script, error)) return false;
        // For all but the last level the script ended in "continue", which fails when no continue
        // button turns up, so getting here counts as a win. The last level has no such step, and
        // the game is asked directly.
        const bool won = i + 1 < levels ? true : s.game->IsWin();
        lines.push_back("level " + std::to_string(number) + " (" + path + "): " + (won ? "win" : "not won") +
                        " in " + std::to_string(solution.moves.size()) + " swipes");
    }
    return true;
}

void HeadlessDriver::StepSeconds(float seconds) {
    // Rounds to the nearest whole frame, so a quotient that comes out just under a whole number
    // does not lose a frame: 0.1 seconds gives 6.
    _state->Frames(static_cast<int>(std::lround(seconds / FRAME)));
}

void HeadlessDriver::Tap() { _state->Tap(); }
Game* HeadlessDriver::GetGame() const { return _state->game.Get(); }
// This and the three accessors below dereference objects that Start creates, so they must not be
// called before it.
Platform::Engine& HeadlessDriver::GetEngine() const { return *_state->engine; }
Platform::ScriptedInput& HeadlessDriver::Input() const { return *_state->input; }
Platform::PreferenceStore& HeadlessDriver::Store() const { return *_state->store; }
Platform::FileAnalyticsClient& HeadlessDriver::Analytics() const { return *_state->analytics; }

// Reads the state without stepping the game. Parts that are absent get plain defaults such as 0,
// null or an empty list, so it can also be called after a script that stopped halfway.
Platform::Json HeadlessDriver::Report() const {
    const auto& s = *_state;
    Platform::Json j = Platform::Json::object();
    const Game* game = s.game.Get();
    const char* result = "playing";
    if (game && game->IsWin()) result = "win";
    // Tested after the win, so a fail takes precedence if both should hold.
    if (game && game->IsFail()) result = "lose";
    j["result"] = result;
    j["state"] = GameStateName(game ? game->State() : GameState::None);
    j["level_number"] =
        game ? GameServices::LevelLabelNumber(game->Ui(), game->Save() ? game->Save()->Level() + 1 : 0) : 0;
    j["swipes"] = s.mover ? s.mover->AcceptedSwipes() : 0;

    Levels::Objects::Field* field = nullptr;
    if (game && game->CurrentLevel() && game->CurrentLevel()->Stage())
        field = game->CurrentLevel()->Stage()->Field();
    j["alive"] = field ? static_cast<int>(field->AliveBlocks().size()) : 0;

    // Stays null when the character is dead, stands on no block, or stands on one whose name holds
    // no cell; otherwise it becomes a pair such as [3, 12], column first.
    Platform::Json character = nullptr;
    const Characters::Character* ch = game ? game->Character() : nullptr;
    if (ch && ch->State() != Characters::CharacterState::Dead && s.mover && s.mover->CurrentBlock())
        if (auto cell = CellOfBlock(s.mover->CurrentBlock()->GetObject()))
            character = {cell->first, cell->second};
    j["character"] = character;

    Platform::Json blocks = Platform::Json::array();
    if (field)
        for (const auto& block : field->Blocks()) {
            if (!block) continue;
            auto cell = CellOfBlock(block->GetObject());
            // Dead blocks are listed too, with their flag set, unlike in the "alive" count. A
            // block whose name holds no cell gets -1 for both column and row.
            blocks.push_back({{"col", cell ? cell->first : -1},
                              {"row", cell ? cell->second : -1},
                              {"hp", block->Hp()},
                              {"dead", block->IsDead()},
                              {"type", block->Type() == Levels::Objects::BlockType::Hard ? "Hard" : "Base"}});
        }
    j["blocks"] = blocks;

    Platform::Json events = Platform::Json::array();
    if (s.analytics)
        for (const auto& e : s.analytics->Events()) {
            Platform::Json params = Platform::Json::object();
            // Parameters become an object, so if an event carries the same key twice, the later
            // value remains.
            for (const auto& p : e.Params) params[p.Key] = AnalyticsValueToJson(p.Value);
            events.push_back({{"name", e.Name}, {"params", params}});
        }
    j["events"] = events;
    // The record is passed on as the stored text, not parsed, so a reader of the report has to
    // parse this string itself.
    j["save"] = s.store && s.store->HasKey("save") ? Platform::Json(s.store->GetString("save"))
                                                   : Platform::Json(nullptr);
    return j;
}

// Built from Report, so the line and the JSON are drawn from the same figures.
std::string HeadlessDriver::Summary() const {
    const Platform::Json j = Report();
    std::ostringstream out;
    out << "level " << j["level_number"].get<int>() << ": " << j["result"].get<std::string>() << " (state "
        << j["state"].get<std::string>() << "), " << j["swipes"].get<int>() << " swipes, "
        << j["alive"].get<int>() << " breakable blocks left";
    return out.str();
}

// Returns 2 when the arguments are wrong or the game cannot start, 1 when a script or autoplay run
// breaks off, and 0 otherwise. A level that is played to the end and lost still gives 0.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    auto options = ParseArguments(args, error);
    if (!options) {
        err << "error: " << error << "\n" << UsageLine() << "\n";
        return 2;
    }
    if (!options->headless) {
        out << "The window build is not there yet: playing one level headless instead." << std::endl;
        options->headless = true;
        options->autoplay = 1;
    }
    // Done before the driver exists, so that messages from loading are covered too.
    if (options->json) Platform::Log::SetQuiet(true);
    HeadlessDriver driver(*options);
    if (!driver.Start(error)) {
        // Start leaves the message empty when the cause has already been written elsewhere, and a
        // bare "error:" line would add nothing.
        if (!error.empty()) err << "error: " << error << "\n";
        return 2;
    }
    if (options->autoplay >= 0) {
        std::vector<std::string> lines;
        const bool ok = driver.Autoplay(options->autoplay, lines, error);
        // Printed before the error is looked at, so the levels that were completed show up even if
        // the run broke off.
        for (const auto& line : lines) out << line << "\n";
        if (!ok) {
            err << "error: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (!driver.RunScript(options->script, error)) {
        err << "error: " << error << "\n";
        // The report follows a failed script as well, showing how far the game got before the
        // failing token.
        if (options->json) out << driver.Report().dump() << "\n";
        return 1;
    }
    if (options->json)
        out << driver.Report().dump() << "\n";
    else
        out << driver.Summary() << "\n";
    return 0;
}

}  // namespace Vantrel::Driver

// The game in process, for long: many levels autoplayed with the memory measured at start and end,
// and random fingers with the rules of the game checked on every frame. Short forms run in the suite;
// VANTREL_SOAK_LEVELS=10000 and VANTREL_FINGER_FRAMES=1200000 run the long ones.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "app/HeadlessDriver.h"
#include "core/GameState.h"
#include "core/config/GameConfig.h"
#include "field/BaseBlock.h"
#include "field/Field.h"
#include "game/Game.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace fs = std::filesystem;
using Vantrel::Game;
using Vantrel::GameState;

namespace {

int EnvNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// Heap bytes in use, and the resident size in KB.
std::size_t HeapBytes() { return mallinfo2().uordblks; }
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Counts events and keeps none: the soak measures the game and the driver, not a client's buffer.
struct CountingAnalytics : Platform::AnalyticsClient {
    long reports = 0, sends = 0;
    void Report(std::string_view, Platform::AnalyticsParams) override { ++reports; }
    void SendBuffered() override { ++sends; }
};

struct GameRunIn {
    fs::path dir;
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    explicit GameRunIn(const std::string& name,
                       std::function<void(Vantrel::Configs::GameConfig&)> configure = {}) {
        dir = fs::temp_directory_path() / ("vantrel-proof-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        Vantrel::Driver::DriverOptions options;
        options.headless = true;
        options.dataDir = dir.string();
        options.configure = std::move(configure);
        driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
        std::string error;
        EXPECT_TRUE(driver->Start(error)) << error;
    }
    ~GameRunIn() {
        driver.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

// Memory stays flat over a long autoplay. The heap is sampled as each level is won; what is in use
// then varies with the level and the pieces still flying, so the least sample of the first third of
// the run is compared with the least of the last third: a kept line or event per level raises the
// floor, a level that happens to be large does not.
TEST(Proofs, ASoakOfManyLevelsKeepsMemoryFlat) {
    const int levels = EnvNumber("VANTREL_SOAK_LEVELS", 24);
    // The run starts past the ordered levels, where play goes on for ever. Every level is read the first
    // time it is played: the warm-up is one full pass of the pool (the deck deals each pool level once
    // a pass) before anything is measured.
    auto catalogue = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_NE(catalogue, nullptr);
    const int ordered = catalogue->OrderedCount();
    const int warmUp = static_cast<int>(catalogue->PoolLevels().size()) + 2;
    Platform::Log::SetQuiet(true);
    GameRunIn run("soak", [ordered](Vantrel::Configs::GameConfig& c) {
        c.IsStartFromLevel = true;
        c.StartFromLevelNum = ordered;
    });
    CountingAnalytics analytics;
    Platform::AnalyticsClient::SetCurrent(&analytics);
    std::string error;
    int played = 0;
    std::size_t firstFloor = SIZE_MAX, lastFloor = SIZE_MAX, heapStart = 0;
    long rssStart = 0;
    auto sample = [&](const std::string&) {
        const int n = ++played - warmUp;
        if (n < 0) return;
        const std::size_t heap = HeapBytes();
        if (n == 0) {
            heapStart = heap;
            rssStart = ResidentKb();
        }
        if (n < levels / 3) firstFloor = std::min(firstFloor, heap);
        if (n >= levels - levels / 3) lastFloor = std::min(lastFloor, heap);
    };
    ASSERT_TRUE(run.driver->Autoplay(warmUp + levels, sample, error)) << error;
    const std::size_t heapEnd = HeapBytes();
    const long rssEnd = ResidentKb();
    Platform::AnalyticsClient::SetCurrent(nullptr);
    Platform::Log::SetQuiet(false);
    const double grown = static_cast<double>(lastFloor) - static_cast<double>(firstFloor);
    const double perLevel = grown / (levels - levels / 3);
    std::printf(
        "soak: %d levels after %d to warm up; heap %zu -> %zu bytes (floor %zu -> %zu, %.1f a level); "
        "resident %.1f -> %.1f MB; %ld reports\n",
        levels, warmUp, heapStart, heapEnd, firstFloor, lastFloor, perLevel, rssStart / 1024.0,
        rssEnd / 1024.0, analytics.reports);
    EXPECT_EQ(played, warmUp + levels);
    EXPECT_EQ(run.driver->GetGame()->LevelIndex(), ordered + warmUp + levels - 1);
    // The short form only measures: a few dozen levels cannot tell a cache still filling from a leak.
    // The long form (1,000 levels and more) holds the floor within 64 KB of allocator noise.
    if (levels >= 1000) {
        EXPECT_LT(grown, 64.0 * 1024.0)
            << "memory grows with the levels played (" << perLevel << " bytes a level)";
    }
}

// Random fingers on the real game: taps, holds, swipes of any length and direction, at any moment,
// with the buttons pressed now and then. Every frame the rules must hold.
TEST(Proofs, RandomFingersNeverBreakTheRulesOfPlay) {
    const int frames = EnvNumber("VANTREL_FINGER_FRAMES", 20000);
    const unsigned seed = static_cast<unsigned>(EnvNumber("VANTREL_FINGER_SEED", 424242));
    Platform::Log::SetQuiet(true);
    GameRunIn run("fingers");
    Game& game = *run.driver->GetGame();
    auto& input = run.driver->Input();
    auto& engine = run.driver->GetEngine();
    std::mt19937 rng(seed);
    auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
    std::uniform_real_distribution<float> x(0.0f, 1080.0f), y(0.0f, 1920.0f), step(-300.0f, 300.0f);

    const Vantrel::Levels::Level* level = nullptr;
    std::map<const Vantrel::Levels::Objects::BaseBlock*, int> hp;
    std::size_t alive = 0;
    int stored = 0, levelsWon = 0, levelsLost = 0, finishesThisLoad = 0;
    std::size_t eventsSeen = 0;
    GameState previous = game.State();
    bool down = false;
    glm::vec2 at{540.0f, 960.0f};
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f) + " (seed " + std::to_string(seed) + ")");
        if (!down && chance(6)) {
            at = {x(rng), y(rng)};
            input.FingerDown(0, at);
            down = true;
        } else if (down && chance(25)) {
            at += glm::vec2(step(rng), step(rng));
            input.FingerMove(0, at);
        } else if (down && chance(10)) {
            input.FingerUp(0);
            down = false;
        }
        // The buttons a player can reach: continue on the win panel, restart in play and on the lose panel.
        if (game.State() == GameState::ShowingWinResult && chance(2)) game.OnPressedContinue();
        if ((game.State() == GameState::Playing || game.State() == GameState::ShowingFailResult) && chance(1))
            game.OnPressedRestart();
        input.NextFrame();
        engine.Step(1, 1.0f / 60.0f);

        const GameState state = game.State();
        // The level changes only through Reset, and a decided level stays decided until then.
        if (previous == GameState::ShowingWinResult || previous == GameState::ShowingFailResult) {
            ASSERT_TRUE(state == previous || state == GameState::Reset);
        }
        if (state == GameState::Playing) {
            ASSERT_TRUE(previous == GameState::Playing || previous == GameState::WaitingForStart);
        }
        if (state == GameState::ShowingWinResult && previous != state) ++levelsWon;
        if (state == GameState::ShowingFailResult && previous != state) ++levelsLost;
        previous = state;

        // One result per level load: a late or repeated report sends no second "level_finish".
        const auto& events = run.driver->Analytics().RecentEvents();
        for (; eventsSeen < events.size(); ++eventsSeen) {
            if (events[eventsSeen].Name == "level_start") finishesThisLoad = 0;
            if (events[eventsSeen].Name == "level_finish") {
                ASSERT_LE(++finishesThisLoad, 1);
            }
        }

        const int now = game.Save()->Level();
        ASSERT_GE(now, stored) << "the stored level never goes back";
        stored = now;
        if (state == GameState::ShowingWinResult) {
            ASSERT_EQ(now, game.LevelIndex() + 1) << "a win is stored at once";
        }

        auto* current = game.CurrentLevel();
        if (!current || !current->Stage() || !current->Stage()->Field()) continue;
        auto* field = current->Stage()->Field();
        if (current != level) {
            level = current;
            hp.clear();
            alive = field->AliveBlocks().size();
        }
        ASSERT_LE(field->AliveBlocks().size(), alive) << "a block came back to life";
        alive = field->AliveBlocks().size();
        if (state == GameState::ShowingWinResult) {
            ASSERT_LE(alive, 1u) << "a win leaves at most one breakable block";
        }
        for (const auto& block : field->Blocks()) {
            if (!block) continue;
            ASSERT_GE(block->Hp(), 0);
            auto [it, fresh] = hp.emplace(block.Get(), block->Hp());
            if (!fresh) {
                ASSERT_LE(block->Hp(), it->second) << "hit points never grow";
            }
            it->second = block->Hp();
        }
    }
    Platform::Log::SetQuiet(false);
    std::printf("fingers: %d frames, %d levels won, %d lost, stored level %d\n", frames, levelsWon,
                levelsLost, stored);
    EXPECT_GT(levelsWon + levelsLost, 0) << "the fingers must reach some ends";
}

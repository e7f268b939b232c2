/*
 * Drives the whole game headlessly, from start through win, fail, restart and continue, and checks
 * its state, panels, stored record, analytics and event order. A test first adjusts the options or
 * stores a record, then calls Start, which builds the driver from those options. After that it
 * taps, swipes by script or reports a result straight to the game, and steps time so that delays
 * and fades can pass. The game, its store and its analytics are reached through the driver, so
 * they can be used only while it lives, and a test that starts two games resets the driver between
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/HeadlessDriver.h"
#include "core/GameEvents.h"
#include "core/GameTime.h"
#include "core/config/GameConfig.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Combo.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/Game.h"
#include "game/GameTemplates.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelGrid.h"
#include "levels/LevelImporter.h"
#include "levels/Stage.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/colours/ColorsChanger.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

using Vantrel::Game;
using Vantrel::GameState;
using Vantrel::Driver::DriverOptions;
using Vantrel::Driver::HeadlessDriver;
using namespace Pellomar::UI::Panels;
namespace fs = std::filesystem;

namespace {

// Gives each test its own data directory and a one-row level, and owns the driver. Nothing starts
// in SetUp, so a test can still change the options or store a record first.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter separates the tests of one process and the process id separates processes
        // running at the same time, so no two tests share a stored record.
        static int n = 0;
        _dir = fs::temp_directory_path() /
               ("vantrel-flow-game-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        // A process id can come round again, so a directory left by an earlier run is emptied
        // first; an old record would change the starting level.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The start block and two more in a row: one swipe to the right wins this level.
        std::ofstream(_dir / "row.level") << "S 1 1\n";
        options.dataDir = _dir.string();
        options.levelFile = (_dir / "row.level").string();
    }
    void TearDown() override {
        // The driver goes first, so that no running game still has its store in the directory
        // being removed.
        driver.reset();
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Stores a record before the game starts, as an earlier session would have.
    void StoreRecord(const std::string& text) {
        // This store lives only inside the helper and is saved before the driver opens the same
        // directory, so the game reads the record from disk.
        Platform::PreferenceStore store(_dir);
        store.SetString("save", text);
        // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
        // as failed but runs on.
        ASSERT_TRUE(store.Save());
    }

    // With waitForLevel true the game comes back with its level built and waiting for the tap.
    // With false no frame has run yet, so a test can subscribe to events or watch the build frame
    // by frame.
    Game& Start(bool waitForLevel = true) {
        driver = std::make_unique<HeadlessDriver>(options);
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(driver->Start(error, waitForLevel)) << error;
        return *driver->GetGame();
    }
    Pellomar::UI::GameUI& Ui() { return *driver->GetGame()->Ui(); }
    template <class P>
    bool Open() {
        // A panel that the UI does not have counts as closed, so a false result alone does not
        // prove that the panel exists.
        auto* panel = Ui().Get<P>();
        return panel && panel->IsOpened();
    }
    int CountEvents(const std::string& name) {
        int n = 0;
        // The comparison adds one for a match and zero otherwise.
        for (const auto& e : driver->Analytics().RecentEvents()) n += e.Name == name;
        return n;
    }
    std::string StoredSave() {
        return driver->Store().HasKey("save") ? driver->Store().GetString("save") : "<none>";
    }

    DriverOptions options;
    std::unique_ptr<HeadlessDriver> driver;

private:
    fs::path _dir;
};

}  // namespace

TEST_F(GameFlow, StartsInResetAndIgnoresATapBeforeTheLevelIsBuilt) {
    Game& game = Start(false);
    // Start(false) runs no frame, so the first step below is also the game's first.
    EXPECT_EQ(game.State(), GameState::None);
    driver->Input().FingerDown(0, {540, 960});
    // The finger goes down in the frame that enters Reset, before there is a level, and is lifted
    // in the frame that builds it. That puts the whole tap before the first moment at which a tap
    // counts.
    driver->StepSeconds(1.0f / 60.0f);
    EXPECT_EQ(game.State(), GameState::Reset);
    EXPECT_EQ(game.CurrentLevel(), nullptr);
    driver->Input().FingerUp(0);
    driver->StepSeconds(1.0f / 60.0f);
    EXPECT_EQ(game.State(), GameState::WaitingForStart);
    ASSERT_NE(game.CurrentLevel(), nullptr);
    // Half a second is ample for a tap that had been kept and acted on late to show itself.
    driver->StepSeconds(0.5f);
    EXPECT_EQ(game.State(), GameState::WaitingForStart) << "the early tap must not start the level";

    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1");
    EXPECT_TRUE(Open<GameplayPanel>());
    // Exactly one event: neither the early tap nor the wait reported anything beyond the level's
    // start.
    ASSERT_EQ(driver->Analytics().RecentEvents().size(), 1u);
    EXPECT_EQ(driver->Analytics().RecentEvents()[0].Name, "level_start");
    EXPECT_EQ(driver->Analytics().RecentEvents()[0].Params.front(),
              (Platform::AnalyticsParam{"level_number", Platform::AnalyticsValue(1)}));

    driver->Tap();
    EXPECT_EQ(game.State(), GameState::Playing);
}

TEST_F(GameFlow, FirstResultDecidesAndLaterReportsChangeNothing) {
    Game& game = Start();
    game.OnLevelCleared();
    EXPECT_EQ(game.State(), GameState::WaitingForStart) << "a win before play starts is ignored";
    driver->Tap();
    // The result is reported straight to the game, with no swipe, so only the game's own state
    // decides what is accepted.
    game.OnLevelFailed();
    EXPECT_EQ(game.State(), GameState::ShowingFailResult);
    EXPECT_TRUE(Open<LosePanel>());
    EXPECT_FALSE(Open<GameplayPanel>());
    game.OnLevelCleared();
    game.OnLevelFailed();
    // Two seconds leave room for a delayed win panel to open, had the late win been accepted.
    driver->StepSeconds(2.0f);
    EXPECT_EQ(game.State(), GameState::ShowingFailResult);
    EXPECT_EQ(CountEvents("level_finish"), 1);
    EXPECT_FALSE(Open<WinPanel>());
}

TEST_F(GameFlow, WinReportsAtOnceAndShowsThePanelAfterTheDelayUnlessTheLevelIsReset) {
    // The delay is pinned at one second so the steps can fall on both sides of it: 0.8 s is too
    // early, 0.8 + 0.4 = 1.2 s is past it.
    options.configure = [](Vantrel::Configs::GameConfig& c) { c.ShowLevelWinDelay = 1.0f; };
    Game& game = Start();
    driver->Tap();
    game.OnLevelCleared();
    // The state and the report change inside the call itself; only the panel waits for the delay.
    EXPECT_EQ(game.State(), GameState::ShowingWinResult);
    EXPECT_EQ(CountEvents("level_finish"), 1);
    driver->StepSeconds(0.8f);
    EXPECT_FALSE(Open<WinPanel>());
    EXPECT_TRUE(Open<GameplayPanel>());
    driver->StepSeconds(0.4f);
    EXPECT_TRUE(Open<WinPanel>());
    EXPECT_FALSE(Open<GameplayPanel>());

    // A second win that is reset half-way never shows its panel.
    game.OnPressedRestart();
    EXPECT_EQ(game.State(), GameState::ShowingWinResult) << "restart is refused while the win shows";
    // Closed by hand, so that the last check would notice a win panel that opened again after the
    // reset.
    Ui().Hide<WinPanel>();
    // The Ref turns false once its object is destroyed, so the test can ask about the old level
    // after its end; a plain pointer would dangle by then.
    Platform::Ref<Vantrel::Levels::Level> old(game.CurrentLevel());
    game.Reset();
    ASSERT_TRUE(old) << "the torn-down level lives until the end of the frame";
    // For the rest of the frame the old level still exists, but it is moved far aside and no
    // longer counts as inited.
    EXPECT_EQ(old->GetTransform().Position().x, -10000.0f);
    EXPECT_FALSE(old->IsInited());
    // Long enough for the frame to end, which destroys the old level, and for the one-second win
    // delay to run out.
    driver->StepSeconds(2.0f);
    EXPECT_FALSE(old);
    EXPECT_FALSE(Open<WinPanel>());
}

TEST_F(GameFlow, RestartReloadsTheSameLevelAndKeepsTheStoredIndex) {
    Game& game = Start();
    // Kept for comparison: the level object is rebuilt by a restart, but its config has to be the
    // same one.
    auto config = game.CurrentLevel()->Config();
    driver->Tap();
    game.OnLevelFailed();
    game.OnPressedRestart();
    EXPECT_EQ(game.State(), GameState::Reset);
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    EXPECT_EQ(game.CurrentLevel()->Config(), config);
    // One start for the first load and one for the reload; both carry number 1, since a restart
    // makes no progress.
    EXPECT_EQ(CountEvents("level_start"), 2);
    EXPECT_EQ(driver->Analytics().RecentEvents().back().Params.front(),
              (Platform::AnalyticsParam{"level_number", Platform::AnalyticsValue(1)}));
    // Neither the fail nor the restart writes a record, so a new player who loses still has none.
    EXPECT_EQ(StoredSave(), "<none>");
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1");
}

// The win is stored at once, so a game closed on the win panel starts at the next level; Continue
// then loads that level without moving the record on a second time.
TEST_F(GameFlow, AWinIsStoredAtOnceAndContinueDoesNotAdvanceItTwice) {
    Game& game = Start();
    driver->Tap();
    game.OnLevelCleared();
    // The stored index counts from zero and already names the next level: winning LEVEL 1 stores
    // 1, which is shown as LEVEL 2 after Continue.
    EXPECT_EQ(StoredSave(), R"({"_level":1,"_allLevelsCleared":false})") << "closing now keeps the win";
    driver->StepSeconds(2.0f);
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1") << "the win panel still belongs to the level just won";
    game.OnPressedContinue();
    // A tenth of a second puts the second press inside the switch to the next level, before that
    // level is ready.
    driver->StepSeconds(0.1f);
    game.OnPressedContinue();  // a second press during the fade must not skip a level
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    EXPECT_EQ(StoredSave(), R"({"_level":1,"_allLevelsCleared":false})");
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 2");
    EXPECT_TRUE(game.CurrentLevel()->Config()->StagePath().find("row.level") != std::string::npos)
        << "test mode keeps playing the test level";
}

// A win decided by a real swipe: LevelCleared's handlers run once the win is settled, so they see the
// win state, the progress already stored for the next level and the finish already reported.
TEST_F(GameFlow, LevelClearedHandlersSeeTheWinShownStoredAndReported) {
    Game& game = Start();
    // The handler copies what it sees at the moment of the raise. Reading the same values after
    // the script would pass even if they had been set after the handlers ran.
    struct Seen {
        int raises = 0;
        GameState state = GameState::None;
        std::string save;
        std::vector<Platform::AnalyticsParam> finish;
    } seen;
    Vantrel::GameEvents::LevelCleared.Subscribe(Platform::EventKey(this, 2), [&] {
        ++seen.raises;
        seen.state = game.State();
        seen.save = StoredSave();
        for (const auto& e : driver->Analytics().RecentEvents())
            if (e.Name == "level_finish") seen.finish = e.Params;
    });
    std::string error;
    // No tap comes first: running the script takes the level from waiting for its start to the
    // win.
    ASSERT_TRUE(driver->RunScript("R", error)) << error;
    ASSERT_EQ(game.State(), GameState::ShowingWinResult);
    EXPECT_EQ(seen.raises, 1);
    EXPECT_EQ(seen.state, GameState::ShowingWinResult);
    EXPECT_EQ(seen.save, R"({"_level":1,"_allLevelsCleared":false})");
    // Looked up as a whole key and value pair, so the order of the event's parameters does not
    // matter.
    const Platform::AnalyticsParam win{"result", Platform::AnalyticsValue("win")};
    EXPECT_NE(std::find(seen.finish.begin(), seen.finish.end(), win), seen.finish.end())
        << "level_finish with the win was reported before the handlers ran";
}

TEST_F(GameFlow, StartFromLevelOverridesTheRecordAndSavesDisabledIgnoresIt) {
    StoreRecord(R"({"_level":5,"_allLevelsCleared":false})");
    // The start number is an index from zero and replaces the stored 5: index 3 is shown as LEVEL
    // 4 and is written back as 3 by the start itself.
    options.configure = [](Vantrel::Configs::GameConfig& c) {
        c.IsStartFromLevel = true;
        c.StartFromLevelNum = 3;
    };
    Start();
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 4");
    EXPECT_EQ(StoredSave(), R"({"_level":3,"_allLevelsCleared":false})");
    // The first game is closed before the record is rewritten, so that two stores never work on
    // one directory.
    driver.reset();

    StoreRecord(R"({"_level":5,"_allLevelsCleared":false})");
    options.configure = [](Vantrel::Configs::GameConfig& c) { c.IsSavesDisabled = true; };
    Game& game = Start();
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1");
    driver->Tap();
    game.OnLevelCleared();
    driver->StepSeconds(2.0f);
    game.OnPressedContinue();
    driver->StepSeconds(2.0f);
    // Disabling saves affects what is read, not what is written: the start ignored the stored 5,
    // yet the win on LEVEL 1 still replaced it with 1.
    EXPECT_EQ(StoredSave(), R"({"_level":1,"_allLevelsCleared":false})");
}

// A stored index at the very top can make no later start misbehave: the number shown and reported
// stays positive, and a win keeps the record at its bound.
TEST_F(GameFlow, AStoredIndexAtTheTopIsBoundedAndNeverOverflows) {
    // The largest 32-bit integer. The number shown is the index plus one, which would overflow
    // here, so the record is dropped and the game starts at the first level.
    StoreRecord(R"({"_level":2147483647,"_allLevelsCleared":false})");
    Start();
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1") << "an index past the bound is damage, not progress";
    driver.reset();

    // The highest index accepted: plus one it is shown as 1,000,000,000, and the win below leaves
    // it where it is instead of moving to the next.
    StoreRecord(R"({"_level":999999999,"_allLevelsCleared":false})");
    Game& top = Start();
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1,000,000,000");
    driver->Tap();
    top.OnLevelCleared();
    EXPECT_EQ(StoredSave(), R"({"_level":999999999,"_allLevelsCleared":false})");
    for (const auto& e : driver->Analytics().RecentEvents())
        for (const auto& p : e.Params)
            if (p.Key == "level_number") {
                // std::get throws if the number was reported as another type, so this also holds
                // the parameter to a 32-bit integer.
                EXPECT_GT(std::get<std::int32_t>(p.Value.Value), 0);
            }
}

// A field with one breakable block is clear as soon as the character lands; the win waits for the
// tap, however late it comes, instead of being dropped while the level waits to start.
TEST_F(GameFlow, AFieldClearFromTheStartIsWonWhenTheTapComesLate) {
    auto grid = Vantrel::Levels::ParseFieldText("S X\n", "one.level");
    ASSERT_TRUE(grid);
    // The level is built in memory and handed over through the config, not read from a file.
    auto config = std::make_shared<Vantrel::Levels::Storage::LevelConfig>();
    config->SetStageTemplate(Vantrel::Levels::LevelImporter::BuildStage(*grid));
    // SetUp named row.level here; cleared, it cannot take the place of the level put in the
    // config.
    options.levelFile.clear();
    // Captured by value, the shared pointer keeps the level alive for as long as the options hold
    // this function.
    options.configure = [config](Vantrel::Configs::GameConfig& c) {
        c.IsTesting = true;
        c.TestLevel = config;
    };
    Game& game = Start();
    driver->StepSeconds(3.0f);  // long after the drop
    EXPECT_EQ(game.State(), GameState::WaitingForStart);
    // No test code reports the win; it has to come from the field once the tap has started play.
    driver->Tap();
    EXPECT_TRUE(driver->GetEngine().StepUntil([&] { return game.IsWin(); }, 2.0f)) << "the level ends as won";
}

// The nine services start in a fixed order, which is also the order their handlers of every game
// event run in: cameras, tutorial, scores (which then starts its combo), time, input, templates, field
// mover, colours, sound; each once.
TEST_F(GameFlow, ServicesStartInTheirFixedOrder) {
    Start();
    Platform::Scene& scene = driver->GetEngine().GetScene();
    // The null pointer argument only carries the type to look for. Inactive objects are searched
    // too. Addresses are compared as void pointers, so each service is first converted to
    // BaseBehaviour: a base part may lie at another address than the whole object.
    auto find = [&scene]<class T>(T*) -> const void* {
        for (auto& root : scene.Roots())
            if (auto* c = root->template GetComponentInChildren<T>(true))
                return static_cast<const Pellomar::BaseBehaviour*>(c);
        return nullptr;
    };
    const std::vector<std::pair<const char*, const void*>> services = {
        {"GameCameras", find(static_cast<Vantrel::Cameras::GameCameras*>(nullptr))},
        {"Tutorial", find(static_cast<Vantrel::Tutorials::Tutorial*>(nullptr))},
        {"GameScores", find(static_cast<Vantrel::Scores::GameScores*>(nullptr))},
        {"Combo", find(static_cast<Vantrel::Scores::Combo*>(nullptr))},
        {"GameTime", find(static_cast<Vantrel::Objects::GameTime*>(nullptr))},
        {"GameInput", find(static_cast<Vantrel::Objects::GameInput*>(nullptr))},
        {"GameTemplates", find(static_cast<Vantrel::Objects::GameTemplates*>(nullptr))},
        {"FieldMover", find(static_cast<Vantrel::Objects::FieldMover*>(nullptr))},
        {"ColorsChanger", find(static_cast<Vantrel::Objects::ColorsChanger*>(nullptr))},
        {"GameSound", find(static_cast<Vantrel::Sounds::GameSound*>(nullptr))}};
    // A service that was not found would only look like a wrong order below; this names it.
    for (const auto& [name, address] : services) ASSERT_NE(address, nullptr) << name;
    const auto targets = Vantrel::GameEvents::LevelLoaded.Targets();
    std::vector<std::string> order;
    // Walks the targets in the order they are called and skips those that are not services. A
    // service subscribed twice appears twice and fails the comparison.
    for (const void* target : targets)
        for (const auto& [name, address] : services)
            if (target == address) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"GameCameras", "Tutorial", "GameScores", "Combo", "GameTime",
                                               "GameInput", "GameTemplates", "FieldMover", "ColorsChanger",
                                               "GameSound"}));
}

// Every report is followed at once by a request to send: no event waits in a buffer for a later one.
TEST_F(GameFlow, EveryReportIsSentAtOnce) {
    // Puts reports and send requests into one list, so their order relative to each other can be
    // checked.
    struct Recorder : Platform::AnalyticsClient {
        std::vector<std::string> calls;
        void Report(std::string_view name, Platform::AnalyticsParams) override { calls.emplace_back(name); }
        void SendBuffered() override { calls.emplace_back("send"); }
    } recorder;
    Game& game = Start();
    // Swapped in after the start, so the first level_start is not in the list.
    Platform::AnalyticsClient::SetCurrent(&recorder);
    driver->Tap();
    game.OnLevelFailed();
    game.OnPressedRestart();
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    driver->Tap();
    game.OnLevelCleared();
    driver->StepSeconds(0.5f);
    // The recorder is local to this test while the driver lives on until TearDown, so the driver's
    // own client must be current again before the test returns.
    Platform::AnalyticsClient::SetCurrent(&driver->Analytics());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"level_finish", "send", "level_start", "send",
                                                        "level_finish", "send"}));
}

// The level reports its stage while LevelLoaded is being raised: after the raise began, before the
// HUD is shown, and only once per load.
TEST_F(GameFlow, StageStartedIsRaisedOnceDuringLevelLoaded) {
    Game& game = Start(false);  // the scene is up; no level is built yet
    ASSERT_EQ(game.CurrentLevel(), nullptr);
    int stageStarts = 0, loadedRaises = 0;
    bool inTheRaise = true;
    Vantrel::GameEvents::LevelLoaded.Subscribe(Platform::EventKey(this, 1), [&] { ++loadedRaises; });
    Vantrel::GameEvents::StageStarted.Subscribe(
        Platform::EventKey(this, 2), [&](Vantrel::Levels::Stage* stage) {
            ++stageStarts;
            // At the n-th stage start this test's LevelLoaded handler must have run n times, which
            // shows the raise has begun; the closed panel and the Reset state show the load is not
            // over. One bad raise keeps the flag false for good.
            inTheRaise = inTheRaise && loadedRaises == stageStarts && stage != nullptr &&
                         !Open<GameplayPanel>() && driver->GetGame()->State() == GameState::Reset;
        });
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    EXPECT_EQ(stageStarts, 1);
    driver->Tap();
    game.OnLevelFailed();
    game.OnPressedRestart();
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    // The restart adds exactly one: a second load, a second stage start.
    EXPECT_EQ(stageStarts, 2);
    EXPECT_TRUE(inTheRaise);
}

// The character drops onto its start block: it starts above it, lands on it with the drop, and the
// field takes swipes only once it has landed.
TEST_F(GameFlow, TheCharacterDropsOntoItsStartBlock) {
    Game& game = Start(false);
    auto& engine = driver->GetEngine();
    ASSERT_TRUE(engine.StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    auto* mover = [&]() -> Vantrel::Objects::FieldMover* {
        for (auto& root : engine.GetScene().Roots())
            if (auto* m = root->GetComponentInChildren<Vantrel::Objects::FieldMover>()) return m;
        return nullptr;
    }();
    ASSERT_NE(mover, nullptr);
    auto* character = game.Character();
    auto* start = game.CurrentLevel()->Stage()->Field()->StartBlock();
    // The mover already counts the start block as current while the character is in the air, so
    // the current block alone does not mean it has landed.
    ASSERT_TRUE(character && start && mover->CurrentBlock() == start);
    // The height is read from the visual root where there is one, and from the character itself
    // otherwise.
    Platform::Transform& look = character->VisualRoot ? *character->VisualRoot : character->GetTransform();
    engine.Step(1, 1.0f / 60.0f);
    const float heightEarly = look.Position().y;
    EXPECT_NE(mover->State(), Vantrel::Objects::FieldMoverState::WaitingForUserInput) << "still dropping";
    // A tenth of a second beyond the drop, so the check does not hang on the exact last frame.
    driver->StepSeconds(Vantrel::Objects::FieldMover::DROP_DURATION + 0.1f);
    EXPECT_EQ(mover->State(), Vantrel::Objects::FieldMoverState::WaitingForUserInput);
    const glm::vec3 rest = look.Position();
    EXPECT_GT(heightEarly, rest.y + 1.0f) << "it came from above";
    EXPECT_NEAR(character->Position().x, start->Position().x, 1e-4f);
    EXPECT_NEAR(character->Position().z, start->Position().z, 1e-4f);
    EXPECT_GT(character->Position().y, start->Position().y) << "standing on the block, not in it";
}

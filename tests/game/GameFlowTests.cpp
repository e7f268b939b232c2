/*
 * Plays the whole game without a screen, from the first load through a win, a loss, a restart and
 * a continue, and checks the state, the open panels, the analytics events and the stored record
 * along the way. The fixture gives each test its own temporary folder, which holds a one-row level
 * and the saved progress. A test stores a record and sets its options first, because Start builds
 * the driver from them. After that it calls the game's own entry points and steps the engine to
 * cross delays and fades.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "game/Game.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "platform/analytics/FileAnalyticsClient.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

using Vantrel::Game;
using Vantrel::GameState;
using Vantrel::Driver::DriverOptions;
using Vantrel::Driver::HeadlessDriver;
using namespace Pellomar::UI::Panels;
namespace fs = std::filesystem;

namespace {

class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for the tests within one program.
        _dir = fs::temp_directory_path() /
               ("vantrel-flow-game-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        // Process ids get reused, so a folder left by a run that never reached TearDown could
        // otherwise bring an old record into this test.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The unnamed stream closes at the end of the statement, so the level is complete on disk
        // before the driver reads it. It holds a start and two blocks, as the level reader wants
        // at least two breakable ones.
        std::ofstream(_dir / "row.level") << "S 1 1\n";
        options.dataDir = _dir.string();
        options.levelFile = (_dir / "row.level").string();
    }
    void TearDown() override {
        // The driver works on this folder, so it has to go before the folder does. Removal takes
        // an error code, so a failure there does not throw out of the teardown.
        driver.reset();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Stores a record before the game starts, as an earlier session would have.
    void StoreRecord(const std::string& text) {
        // The local store closes when the helper returns, before a driver opens the same folder. A
        // failed ASSERT leaves only this helper, not the test that called it.
        Platform::PreferenceStore store(_dir);
        store.SetString("save", text);
        ASSERT_TRUE(store.Save());
    }

    Game& Start(bool waitForLevel = true) {
        driver = std::make_unique<HeadlessDriver>(options);
        std::string error;
        // ASSERT needs a function that returns void, so a failed start is recorded here with the
        // driver's own error text.
        EXPECT_TRUE(driver->Start(error, waitForLevel)) << error;
        return *driver->GetGame();
    }
    Pellomar::UI::GameUI& Ui() { return *driver->GetGame()->Ui(); }
    template <class P>
    bool Open() {
        // A panel the UI does not have counts as closed, so a check that it is not open also
        // passes when it was never made.
        auto* panel = Ui().Get<P>();
        return panel && panel->IsOpened();
    }
    int CountEvents(const std::string& name) {
        int n = 0;
        for (const auto& e : driver->Analytics().Events()) n += e.Name == name;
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
    EXPECT_EQ(game.State(), GameState::None);
    // The finger goes down before the first frame and comes up before the second, the one that
    // leaves the level ready. The tap thus spans the whole change from None through Reset to
    // WaitingForStart.
    driver->Input().FingerDown(0, {540, 960});
    driver->StepSeconds(1.0f / 60.0f);
    EXPECT_EQ(game.State(), GameState::Reset);
    EXPECT_EQ(game.CurrentLevel(), nullptr);
    driver->Input().FingerUp(0);
    driver->StepSeconds(1.0f / 60.0f);
    EXPECT_EQ(game.State(), GameState::WaitingForStart);
    ASSERT_NE(game.CurrentLevel(), nullptr);
    driver->StepSeconds(0.5f);
    EXPECT_EQ(game.State(), GameState::WaitingForStart) << "the early tap must not start the level";

    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1");
    EXPECT_TRUE(Open<GameplayPanel>());
    ASSERT_EQ(driver->Analytics().Events().size(), 1u);
    EXPECT_EQ(driver->Analytics().Events()[0].Name, "level_start");
    EXPECT_EQ(driver->Analytics().Events()[0].Params,
              (Platform::AnalyticsParams{{"level_number", Platform::AnalyticsValue(1)}}));

    driver->Tap();
    EXPECT_EQ(game.State(), GameState::Playing);
}

TEST_F(GameFlow, FirstResultDecidesAndLaterReportsChangeNothing) {
    Game& game = Start();
    game.OnLevelCleared();
    EXPECT_EQ(game.State(), GameState::WaitingForStart) << "a win before play starts is ignored";
    driver->Tap();
    game.OnLevelFailed();
    EXPECT_EQ(game.State(), GameState::ShowingFailResult);
    EXPECT_TRUE(Open<LosePanel>());
    EXPECT_FALSE(Open<GameplayPanel>());
    game.OnLevelCleared();
    game.OnLevelFailed();
    // Two seconds give a win panel wrongly queued by the late report time to appear.
    driver->StepSeconds(2.0f);
    EXPECT_EQ(game.State(), GameState::ShowingFailResult);
    EXPECT_EQ(CountEvents("level_finish"), 1);
    EXPECT_FALSE(Open<WinPanel>());
}

TEST_F(GameFlow, WinReportsAtOnceAndShowsThePanelAfterTheDelayUnlessTheLevelIsReset) {
    options.configure = [](Vantrel::Configs::GameConfig& c) { c.ShowLevelWinDelay = 1.0f; };
    Game& game = Start();
    driver->Tap();
    game.OnLevelCleared();
    EXPECT_EQ(game.State(), GameState::ShowingWinResult);
    EXPECT_EQ(CountEvents("level_finish"), 1);
    // The state and the event change at once; only the panel waits. 0.8 s is short of the 1 s
    // delay, and the next 0.4 s brings the total to 1.2 s.
    driver->StepSeconds(0.8f);
    EXPECT_FALSE(Open<WinPanel>());
    EXPECT_TRUE(Open<GameplayPanel>());
    driver->StepSeconds(0.4f);
    EXPECT_TRUE(Open<WinPanel>());
    EXPECT_FALSE(Open<GameplayPanel>());

    // A second win that is reset half-way never shows its panel.
    game.OnPressedRestart();
    EXPECT_EQ(game.State(), GameState::ShowingWinResult) << "restart is refused while the win shows";
    // Hidden by hand, so that a win panel found open at the end can only have opened after this
    // point.
    Ui().Hide<WinPanel>();
    // This handle does not keep the level alive: it turns false once the level is destroyed, which
    // the checks below rely on.
    Platform::Ref<Vantrel::Levels::Level> old(game.CurrentLevel());
    game.Reset();
    ASSERT_TRUE(old) << "the torn-down level lives until the end of the frame";
    EXPECT_EQ(old->GetTransform().Position().x, -10000.0f);
    EXPECT_FALSE(old->IsInited());
    driver->StepSeconds(2.0f);
    EXPECT_FALSE(old);
    EXPECT_FALSE(Open<WinPanel>());
}

TEST_F(GameFlow, RestartReloadsTheSameLevelAndKeepsTheStoredIndex) {
    Game& game = Start();
    auto config = game.CurrentLevel()->Config();
    driver->Tap();
    game.OnLevelFailed();
    game.OnPressedRestart();
    EXPECT_EQ(game.State(), GameState::Reset);
    // The reload takes several frames, so the test steps until the state returns. The 5 s limit
    // turns a reload that never ends into a failure instead of a hang.
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    EXPECT_EQ(game.CurrentLevel()->Config(), config);
    EXPECT_EQ(CountEvents("level_start"), 2);
    EXPECT_EQ(driver->Analytics().Events().back().Params,
              (Platform::AnalyticsParams{{"level_number", Platform::AnalyticsValue(1)}}));
    EXPECT_EQ(StoredSave(), "<none>");
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1");
}

TEST_F(GameFlow, ContinueAdvancesAndWritesTheIndexOnlyWhenTheFadeCompletes) {
    Game& game = Start();
    driver->Tap();
    game.OnLevelCleared();
    driver->StepSeconds(2.0f);
    EXPECT_EQ(StoredSave(), "<none>") << "leaving now would replay the same level";
    game.OnPressedContinue();
    driver->StepSeconds(0.1f);
    // If this press counted, the index would go from 0 to 2 and the label would read LEVEL 3.
    game.OnPressedContinue();  // a second press during the fade must not skip a level
    ASSERT_TRUE(
        driver->GetEngine().StepUntil([&] { return game.State() == GameState::WaitingForStart; }, 5.0f));
    // The stored index counts from zero and the label from one, so index 1 is shown as LEVEL 2.
    EXPECT_EQ(StoredSave(), R"({"_level":1,"_allLevelsCleared":false})");
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 2");
    EXPECT_TRUE(game.CurrentLevel()->Config()->StagePath().find("row.level") != std::string::npos)
        << "test mode keeps playing the test level";
}

TEST_F(GameFlow, StartFromLevelOverridesTheRecordAndSavesDisabledIgnoresIt) {
    StoreRecord(R"({"_level":5,"_allLevelsCleared":false})");
    options.configure = [](Vantrel::Configs::GameConfig& c) {
        c.IsStartFromLevel = true;
        c.StartFromLevelNum = 3;
    };
    Start();
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 4");
    // The override is written at start: the stored 5 has become 3 before anything is played.
    EXPECT_EQ(StoredSave(), R"({"_level":3,"_allLevelsCleared":false})");
    // The first game must close its store before the next record is written into the same folder.
    driver.reset();

    StoreRecord(R"({"_level":5,"_allLevelsCleared":false})");
    // Replaces the earlier callback, so the start level is no longer forced. Only reading is off:
    // the game starts at index 0 despite the stored 5, and the continue below still writes 1 over
    // it.
    options.configure = [](Vantrel::Configs::GameConfig& c) { c.IsSavesDisabled = true; };
    Game& game = Start();
    EXPECT_EQ(Ui().LevelLabelText(), "LEVEL 1");
    driver->Tap();
    game.OnLevelCleared();
    driver->StepSeconds(2.0f);
    game.OnPressedContinue();
    driver->StepSeconds(2.0f);
    EXPECT_EQ(StoredSave(), R"({"_level":1,"_allLevelsCleared":false})");
}

// The day's level in the real game: played beside the progression (the record's level never moves),
// a win starts the streak once per day, and Continue goes back to the level the record points at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/HeadlessDriver.h"
#include "game/DailyKeeper.h"
#include "game/Game.h"
#include "game/LevelMap.h"
#include "game/PlayModeKeeper.h"
#include "game/Session.h"
#include "levels/LevelConfig.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/PlayerRecords.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Json.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"

namespace fs = std::filesystem;
using namespace Vantrel;

namespace {

// Plays levels in a headless driver with moves taken from the solver, and judges the outcome by
// the driver's JSON report and its preference store. Each test owns a data directory. Start may be
// called again within a test: it replaces the driver but keeps the directory, so a second run
// meets what the first one saved. Start has to come before Solution's moves are played or
// StreakEvents is read, since both go through the current driver.
class DailyInGame : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's data.
        _dir = fs::temp_directory_path() / ("vantrel-daily-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id would bring its old streak into
        // this test.
        fs::remove_all(_dir);
    }
    void TearDown() override {
        // The driver goes before its directory, so it is no longer there to use files that are
        // being removed.
        _driver.reset();
        fs::remove_all(_dir);
    }
    void Start(const std::string& levelFile) {
        // Destroys the old driver first; the assignment below alone would build the new one on the
        // same data directory while the old one still existed.
        _driver.reset();
        Driver::DriverOptions o;
        o.headless = true;
        o.dataDir = (_dir / "data").string();
        o.levelFile = levelFile;
        _driver = std::make_unique<Driver::HeadlessDriver>(o);
        std::string error;
        ASSERT_TRUE(_driver->Start(error)) << error;
    }
    std::string Solution(const std::string& file) {
        const auto grid = Levels::LoadLevelFile(file);
        // A file that does not load gives an empty script, so the caller fails on the missing win
        // instead of dereferencing an absent grid.
        return grid ? Levels::MovesToString(Levels::SolveLevel(*grid).moves) : std::string();
    }
    int StreakEvents() {
        int n = 0;
        const Platform::Json report = _driver->Report();
        for (const auto& e : report["events"]) n += e["name"] == "streak_changed" ? 1 : 0;
        return n;
    }

    fs::path _dir;
    std::unique_ptr<Driver::HeadlessDriver> _driver;
};

TEST_F(DailyInGame, AWinCountsTheDayOnceAndLeavesTheProgressAlone) {
    const auto date = *Levels::ParseDate("2027-01-05");
    const std::string file = DailyKeeper::WriteLevelFile(date);
    ASSERT_FALSE(file.empty());
    // Both runs play the same file on the same data directory, so the second is a repeat win of an
    // already counted day.
    for (int run = 0; run < 2; ++run) {
        Start(file);
        std::string error;
        ASSERT_TRUE(_driver->RunScript(Solution(file), error)) << error;
        const auto j = _driver->Report();
        EXPECT_EQ(j["result"], "win");
        EXPECT_EQ(j["stars"], 3);
        EXPECT_EQ(j["save"], nullptr) << "the day's level is not a step of the progression";
        // Run 0 takes the streak to 1 and reports the change; run 1 wins again but changes
        // nothing, so its report holds no such event.
        EXPECT_EQ(StreakEvents(), run == 0 ? 1 : 0) << "run " << run;
        for (const auto& e : j["events"])
            if (e["name"] == "level_finish") {
                EXPECT_EQ(e["params"]["mode"], "daily");
            }
        // Read back from the store rather than the report, which shows that the streak was
        // recorded and still stands at 1 after the repeat.
        const auto streak = Records::StreakRecord::Load(_driver->Store());
        EXPECT_EQ(streak.streak, 1);
        EXPECT_EQ(streak.lastDay, Levels::DayNumber(date));
    }
}

TEST_F(DailyInGame, TheMapPlaysTodayAndContinueGoesBack) {
    ::setenv("VANTREL_TODAY", "2027-01-07", 1);
    // With no level file the game opens on the progression, which is where Continue has to return.
    Start("");
    ::unsetenv("VANTREL_TODAY");
    Session& session = _driver->Session();
    Platform::Button* day = nullptr;
    for (auto& root : _driver->GetEngine().GetScene().Roots())
        root->ForEachInHierarchy([&](Platform::SceneObject& o) {
            if (o.Name() == "DailyButton") day = o.GetComponent<Platform::Button>();
        });
    ASSERT_NE(day, nullptr);
    // It is on the map, a tap away from the HUD's map button.
    EXPECT_FALSE(day->IsInteractable());
    _driver->GetGame()->GetObject().GetComponent<LevelMap>()->Open();
    ASSERT_TRUE(day->IsInteractable());
    ::setenv("VANTREL_TODAY", "2027-01-07", 1);
    // The date is set again just for the press and cleared after it, so it does not leak into
    // other tests of this process.
    day->Press();
    ::unsetenv("VANTREL_TODAY");
    Game* game = _driver->GetGame();
    // The press alone does not promise a ready level, so the mode and the path are read only once
    // the game waits for a start.
    ASSERT_TRUE(
        session.Until([&] { return game->State() == GameState::WaitingForStart; }, Session::WAIT_LIMIT));
    EXPECT_STREQ(Vantrel::PlayModeKeeper::ModeNameOf(*game), "daily");
    const std::string file = game->CurrentLevelConfig()->StagePath();
    EXPECT_NE(file.find("daily-2027-01-07.level"), std::string::npos) << file;
    std::string error;
    // The win and the continue go in one script, so the mode and index below are those after
    // leaving the day's level.
    ASSERT_TRUE(_driver->RunScript(Solution(file) + " continue", error)) << error;
    EXPECT_STREQ(Vantrel::PlayModeKeeper::ModeNameOf(*game), "ordered");
    EXPECT_EQ(game->LevelIndex(), 0) << "back to the first level, which is still to play";
    EXPECT_FALSE(_driver->Store().HasKey("save"));
}

}  // namespace

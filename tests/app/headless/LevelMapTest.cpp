// The level map: which tiles it shows (ordered levels to the next one, then the pool rounds as
// played), a replay that leaves the record's level where it is, and scrolling a long map by keys,
// wheel and drag with only the tiles in view made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "game/Game.h"
#include "game/LevelMap.h"
#include "game/PlayModeKeeper.h"
#include "game/Session.h"
#include "levels/GameSave.h"
#include "levels/LevelConfig.h"
#include "levels/LevelSolver.h"
#include "levels/LevelsStorage.h"
#include "levels/PlayerRecords.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Json.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

namespace fs = std::filesystem;
using namespace Vantrel;

namespace {

TEST(LevelMapEntries, OrderedLevelsThenPoolRoundsAsPlayed) {
    Platform::PreferenceStore store;
    // Round 4 was played before rounds were kept; "x" is no index.
    store.SetString("stars",
                    R"({"b.level":2,"p7.level":3,"$pool":{"3":"p7.level","x":"p1.level","5":"p2.level"}})");
    const auto entries =
        LevelMap::Entries({"a.level", "b.level", "c.level"}, LevelMap::PoolRounds(store), 5, store);
    struct Expect {
        int index;
        const char* file;
        int stars;
        bool pool, next;
    };
    const Expect expect[] = {{0, "a.level", 0, false, false},
                             {1, "b.level", 2, false, false},
                             {2, "c.level", 0, false, false},
                             {3, "p7.level", 3, true, false},
                             {5, "p2.level", 0, true, true}};
    ASSERT_EQ(entries.size(), std::size(expect));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].index, expect[i].index) << i;
        EXPECT_EQ(entries[i].file, expect[i].file) << i;
        EXPECT_EQ(entries[i].stars, expect[i].stars) << i;
        EXPECT_EQ(entries[i].pool, expect[i].pool) << i;
        EXPECT_EQ(entries[i].next, expect[i].next) << i;
    }
    // A new player's map is the first level alone, marked next; a record far along stays small.
    const auto first = LevelMap::Entries({"a.level"}, {}, 0, store);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].next);
    EXPECT_EQ(LevelMap::Entries({"a.level"}, {}, 999'999'999, store).size(), 2u);
}

class LevelMapInGame : public testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("vantrel-map-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
    }
    void TearDown() override {
        _driver.reset();
        fs::remove_all(_dir);
    }
    void Start(int recordLevel) {
        Driver::DriverOptions o;
        o.headless = true;
        o.dataDir = (_dir / "data").string();
        o.configure = [recordLevel](Vantrel::Configs::GameConfig& c) {
            c.IsStartFromLevel = true;
            c.StartFromLevelNum = recordLevel;
        };
        _driver = std::make_unique<Driver::HeadlessDriver>(o);
        std::string error;
        ASSERT_TRUE(_driver->Start(error)) << error;
    }
    Vantrel::Game& Game() { return *_driver->GetGame(); }
    LevelMap& Map() { return *Game().GetObject().GetComponent<LevelMap>(); }
    Platform::Button* TileOf(int entry) {
        Platform::Button* found = nullptr;
        for (auto& root : _driver->GetEngine().GetScene().Roots())
            root->ForEachInHierarchy([&](Platform::SceneObject& o) {
                if (o.Name().starts_with("Tile") && o.ActiveInHierarchy() &&
                    o.GetComponent<Platform::Button>()) {
                    // The tile shows the level number, one more than the entry.
                    for (auto* label : o.GetComponentsInChildren<Platform::TextLabel>())
                        if (label->Text() == std::to_string(entry + 1))
                            found = o.GetComponent<Platform::Button>();
                }
            });
        return found;
    }
    bool WaitForLevel() {
        return _driver->Session().Until(
            [&] { return Game().State() == GameState::WaitingForStart && !Game().IsLoading(); },
            Session::WAIT_LIMIT);
    }
    void Key(const char* name) {
        _driver->Input().KeyDown(name);
        _driver->StepSeconds(1.0f / 60.0f);
        _driver->Input().KeyUp(name);
        _driver->StepSeconds(1.0f / 60.0f);
    }

    fs::path _dir;
    std::unique_ptr<Driver::HeadlessDriver> _driver;
};

TEST_F(LevelMapInGame, StarsOfALevelKeptUnderANewNameShowOnItsTile) {
    {
        // Stars from before the level set was rebuilt: the old third level is the new second's
        // puzzle, the old fourth the new third's; a level that is gone keeps its record.
        Platform::PreferenceStore store(_dir / "data");
        store.SetString("stars", R"({"003-corner.level":3,"004-pale-wharf.level":2,"009-gone.level":1})");
        ASSERT_TRUE(store.Save());
    }
    Start(3);
    Map().Open();
    ASSERT_TRUE(Map().IsOpen());
    ASSERT_GE(Map().Shown().size(), 3u);
    EXPECT_EQ(Map().Shown()[1].file, "002-up-and-over.level");
    EXPECT_EQ(Map().Shown()[1].stars, 3);
    EXPECT_EQ(Map().Shown()[2].stars, 2);
    EXPECT_EQ(Records::StarsRecord::Best(_driver->Store(), "009-gone.level"), 1);
}

TEST_F(LevelMapInGame, AReplayLeavesTheRecordAndContinueGoesStraightOn) {
    Start(5);
    Map().Open();
    ASSERT_TRUE(Map().IsOpen());
    ASSERT_EQ(Map().Shown().size(), 6u);
    EXPECT_TRUE(Map().Shown().back().next);
    Platform::Button* third = TileOf(2);
    ASSERT_NE(third, nullptr);
    third->Press();
    ASSERT_TRUE(WaitForLevel());
    EXPECT_FALSE(Map().IsOpen());
    EXPECT_STREQ(Vantrel::PlayModeKeeper::ModeNameOf(Game()), "replay");
    EXPECT_EQ(Game().LevelIndex(), 2);
    const auto grid = Game().CurrentLevelConfig()->Grid();
    ASSERT_TRUE(grid);
    std::string error;
    ASSERT_TRUE(_driver->RunScript(Levels::MovesToString(Levels::SolveLevel(*grid).moves), error)) << error;
    EXPECT_TRUE(Game().IsWin());
    EXPECT_EQ(Game().Save()->Level(), 5) << "a replay never moves the record";
    ASSERT_TRUE(_driver->RunScript("continue", error)) << error;
    EXPECT_STREQ(Vantrel::PlayModeKeeper::ModeNameOf(Game()), "ordered");
    EXPECT_EQ(Game().LevelIndex(), 5);
    EXPECT_EQ(Game().Save()->Level(), 5);
}

// A restart repeats the level as it came: a replay stays a replay of its own index, and a win after
// it still leaves the record where it was.
TEST_F(LevelMapInGame, ARestartOfAReplayStaysAReplay) {
    Start(5);
    Map().Open();
    Platform::Button* third = TileOf(2);
    ASSERT_NE(third, nullptr);
    third->Press();
    ASSERT_TRUE(WaitForLevel());
    std::string error;
    ASSERT_TRUE(_driver->RunScript("restart", error)) << error;
    ASSERT_TRUE(Game().IsPlaying()) << "the script starts the level again after its restart";
    EXPECT_STREQ(Vantrel::PlayModeKeeper::ModeNameOf(Game()), "replay");
    EXPECT_EQ(Game().LevelIndex(), 2);
    const auto grid = Game().CurrentLevelConfig()->Grid();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(_driver->RunScript(Levels::MovesToString(Levels::SolveLevel(*grid).moves), error)) << error;
    EXPECT_TRUE(Game().IsWin());
    EXPECT_EQ(Game().Save()->Level(), 5);
}

TEST_F(LevelMapInGame, ALongMapScrollsByKeysWheelAndDragWithOnlyTheTilesInView) {
    auto storage = Levels::Storage::LevelsStorage::Instance();
    ASSERT_TRUE(storage);
    const int ordered = static_cast<int>(storage->LevelsByOrder().size());
    Start(ordered + 10);  // past the ordered levels: the first pool round is on the field
    const auto rounds = LevelMap::PoolRounds(_driver->Store());
    ASSERT_EQ(rounds.size(), 1u) << "the pool round on the field joins the map";
    EXPECT_FALSE(rounds.at(ordered + 10).empty());
    Map().Open();
    EXPECT_EQ(Map().Shown().size(), static_cast<size_t>(ordered + 1));
    const auto inView = Map().TilesInView();
    const int next = static_cast<int>(Map().Shown().size()) - 1;
    EXPECT_EQ(Map().Shown()[static_cast<size_t>(next)].index, ordered + 10);
    EXPECT_NE(std::find(inView.begin(), inView.end(), next), inView.end()) << "opens on the next level";
    EXPECT_LT(inView.size(), 48u) << "only the rows in view have tiles";
    Key("Home");
    EXPECT_EQ(Map().Scroll(), 0.0f);
    Key("PageDown");
    const float page = Map().Scroll();
    EXPECT_GT(page, LevelMap::ROW);
    Key("Down");
    EXPECT_FLOAT_EQ(Map().Scroll(), page + LevelMap::ROW);
    Key("End");
    EXPECT_FLOAT_EQ(Map().Scroll(), Map().MaxScroll());
    _driver->Input().Wheel(2.0f);
    _driver->StepSeconds(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Map().Scroll(), Map().MaxScroll() - LevelMap::ROW);
    // A drag upwards on the tiles moves the map on, and presses none of them.
    const float before = Map().Scroll();
    Key("Home");
    auto& input = _driver->Input();
    input.FingerDown(0, {540.0f, 700.0f});
    input.NextFrame();
    _driver->StepSeconds(1.0f / 60.0f);
    input.Drag(0, {540.0f, 700.0f}, {540.0f, 1100.0f}, 8);
    _driver->StepSeconds(8.0f / 60.0f);
    input.FingerUp(0);
    _driver->StepSeconds(2.0f / 60.0f);
    EXPECT_GT(Map().Scroll(), 200.0f) << "from the top, after " << before;
    EXPECT_TRUE(Map().IsOpen()) << "a drag is not a tap";
    Key("Escape");
    EXPECT_FALSE(Map().IsOpen());
}

}  // namespace

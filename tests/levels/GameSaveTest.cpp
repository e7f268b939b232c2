/*
 * Checks how the progress record is loaded, changed, bounded and repaired. GameSave reaches its
 * storage through the current PreferenceStore, so the fixture installs one on a temporary folder
 * before each test and takes it away afterwards. Tests either change progress through GameSave or
 * put raw text under its key, then compare the exact stored text. Reopen stands for a restart:
 * what is read after it comes from disk and not from the old store's memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "levels/GameSave.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Platform::LogCapture;
using Platform::PreferenceStore;
using Vantrel::GameSave;

class GameSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = StorageTest::MakeTempDir();
        Reopen();
    }
    void TearDown() override {
        // The current store is a plain pointer to an object owned here, so it is cleared before
        // that object is destroyed.
        PreferenceStore::SetCurrent(nullptr);
        _store.reset();
        fs::remove_all(_dir);
    }
    // A new store on the same directory: what the next start of the game would see.
    void Reopen() {
        PreferenceStore::SetCurrent(nullptr);
        _store.reset();  // the old one lets go of the directory first, as a closed game does
        _store = std::make_unique<PreferenceStore>(_dir);
        PreferenceStore::SetCurrent(_store.get());
    }
    std::string Stored() { return _store->GetString("save", "<none>"); }
    // Writes the text without going through GameSave, so a test can store what the game itself
    // would never write.
    void Store(const std::string& text) {
        _store->SetString("save", text);
        _store->Save();
    }

    fs::path _dir;
    std::unique_ptr<PreferenceStore> _store;
};

TEST_F(GameSaveTest, NewInstallStartsAtZeroAndStoresOnFirstContinue) {
    GameSave save;
    save.Load();
    // Loading with nothing stored leaves the defaults and creates no record; the first increase
    // does that.
    EXPECT_EQ(save.Level(), 0);
    EXPECT_FALSE(save.AllLevelsCleared());
    EXPECT_FALSE(_store->HasKey("save"));

    save.IncreaseLevel();
    Reopen();  // written through to disk at once
    EXPECT_EQ(Stored(), R"({"_level":1,"_allLevelsCleared":false})");
}

TEST_F(GameSaveTest, ProgressSurvivesARestart) {
    {
        // No explicit save is called: each increase stores its own result, so the three calls
        // leave 3 on disk.
        GameSave save;
        save.IncreaseLevel();
        save.IncreaseLevel();
        save.IncreaseLevel();
    }
    Reopen();
    EXPECT_EQ(Stored(), R"({"_level":3,"_allLevelsCleared":false})");
    GameSave next;
    next.Load();
    EXPECT_EQ(next.Level(), 3);
}

TEST_F(GameSaveTest, SetCurrentLevelOverwritesWhateverWasStored) {
    Store(R"({"_level":2,"_allLevelsCleared":true})");
    GameSave save;
    // The stored flag was never loaded, so the record is written from this object's own false and
    // the old true is lost.
    save.SetCurrentLevel(7);
    EXPECT_EQ(Stored(), R"({"_level":7,"_allLevelsCleared":false})");
}

TEST_F(GameSaveTest, AllLevelsClearedIsStored) {
    GameSave save;
    save.SetCurrentLevel(4);
    save.OnAllLevelsCleared();
    EXPECT_EQ(Stored(), R"({"_level":4,"_allLevelsCleared":true})");
    GameSave loaded;
    loaded.Load();
    EXPECT_TRUE(loaded.AllLevelsCleared());
}

TEST_F(GameSaveTest, ResetDeletesTheRecord) {
    GameSave save;
    save.SetCurrentLevel(5);
    save.OnAllLevelsCleared();
    save.Reset();
    EXPECT_EQ(save.Level(), 0);
    EXPECT_FALSE(save.AllLevelsCleared());
    Reopen();
    EXPECT_FALSE(_store->HasKey("save"));

    GameSave other;
    other.SetCurrentLevel(3);
    // Reset clears both the object and the record, while this static call removes only the record.
    // The object therefore still holds 3 when Load finds nothing.
    Pellomar::Saves::BaseGameSave::ClearSave();
    other.Load();  // nothing stored: keeps what it holds
    EXPECT_EQ(other.Level(), 3);
}

TEST_F(GameSaveTest, LoadWithOneMemberKeepsTheOther) {
    GameSave save;
    save.OnAllLevelsCleared();
    // The record names only the level, so Load changes that member and leaves the flag at the true
    // set in memory.
    Store(R"({"_level":9})");
    save.Load();
    EXPECT_EQ(save.Level(), 9);
    EXPECT_TRUE(save.AllLevelsCleared());
}

TEST_F(GameSaveTest, GetRelativeLevel) {
    struct Case {
        int Level, Count, Expected;
    };
    // The result is the remainder, which wraps the index round the list of levels: 12 with 5
    // levels gives 2, and 10 gives 0.
    for (const Case c : {Case{12, 5, 2}, Case{4, 5, 4}, Case{0, 1, 0}, Case{10, 5, 0}}) {
        GameSave save;
        save.SetCurrentLevel(c.Level);
        EXPECT_EQ(save.GetRelativeLevel(c.Count), c.Expected) << c.Level << " % " << c.Count;
    }
}

TEST_F(GameSaveTest, GetRelativeLevelWithoutLevelsIsReportedNotACrash) {
    GameSave save;
    save.SetCurrentLevel(3);
    LogCapture log;
    // A count of zero has no remainder, so zero and negative counts give index 0 and one error
    // line each.
    EXPECT_EQ(save.GetRelativeLevel(0), 0);
    EXPECT_EQ(save.GetRelativeLevel(-2), 0);
    EXPECT_EQ(log.Errors().size(), 2u);
}

// One damaged text and the index that must come out of it: 0 when the level cannot be used, the
// stored number when only the flag is bad.
struct DamagedCase {
    const char* Name;
    const char* Text;
    int ExpectedLevel;
};

class DamagedSave : public GameSaveTest, public ::testing::WithParamInterface<DamagedCase> {};

std::vector<std::string> DamagedCopyKeys(const PreferenceStore& store) {
    std::vector<std::string> keys;
    for (const auto& key : store.Keys())
        if (key.starts_with(GameSave::DAMAGED_KEY_PREFIX)) keys.push_back(key);
    return keys;
}

// Damaged progress never stops the game: one error line, every member that can still be read is
// kept, and the text as it was stays beside the record (once, however often it is loaded), so the
// next save overwrites no only copy of anything.
TEST_P(DamagedSave, LoadsWhatItCanReportsItAndKeepsACopy) {
    Store(GetParam().Text);
    {
        GameSave save;
        LogCapture log;
        save.Load();
        EXPECT_EQ(save.Level(), GetParam().ExpectedLevel);
        EXPECT_FALSE(save.AllLevelsCleared());
        EXPECT_EQ(log.Errors().size(), 1u);
        // A second load of the same text in the same session must not add a second copy; the count
        // below shows it.
        GameSave again;
        again.Load();
    }
    // Reading through a new store proves that the copy itself reached the disk, not only the
    // memory of the old one.
    Reopen();
    auto copies = DamagedCopyKeys(*_store);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(_store->GetString(copies[0]), GetParam().Text);

    GameSave save;
    save.Load();
    save.IncreaseLevel();  // the next win writes a sound record again
    Reopen();
    // The increase starts from what was rescued: BadFlagKeepsLevel goes from 5 to 6, and garbage
    // from 0 to 1.
    EXPECT_EQ(Stored(), "{\"_level\":" + std::to_string(GetParam().ExpectedLevel + 1) +
                            ",\"_allLevelsCleared\":false}");
    // The copy must outlast both another start and the new sound record, still single and
    // unchanged.
    copies = DamagedCopyKeys(*_store);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(_store->GetString(copies[0]), GetParam().Text);
}

// A level outside the range is dropped to 0 and not pulled to the nearest bound, unlike one passed
// to SetCurrentLevel. Each member is judged alone: a wrong or doubled flag falls back to false
// while the level 5 stays. The last argument names each case by its Name, which must therefore be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSave,
    ::testing::Values(DamagedCase{"NotJson", "garbage", 0},
                      DamagedCase{"Truncated", R"({"_level":5,"_all)", 0}, DamagedCase{"Empty", "", 0},
                      DamagedCase{"NotAnObject", "[5,false]", 0}, DamagedCase{"BareNumber", "7", 0},
                      DamagedCase{"BareFraction", "7.5", 0}, DamagedCase{"BareNegative", "-3", 0},
                      DamagedCase{"BareHuge", "1e400", 0},
                      DamagedCase{"LevelNotANumber", R"({"_level":"five"})", 0},
                      DamagedCase{"LevelAsString", R"({"_level":"7"})", 0},
                      DamagedCase{"LevelFraction", R"({"_level":7.5})", 0},
                      DamagedCase{"NegativeLevel", R"({"_level":-3,"_allLevelsCleared":false})", 0},
                      DamagedCase{"HugeLevel", R"({"_level":1e400})", 0},
                      DamagedCase{"LevelPastInt32", R"({"_level":4294967296})", 0},
                      DamagedCase{"LevelAtInt32Max", R"({"_level":2147483647})", 0},
                      DamagedCase{"LevelPastTheBound", R"({"_level":1000000000})", 0},
                      DamagedCase{"BadFlagKeepsLevel", R"({"_level":5,"_allLevelsCleared":"yes"})", 5},
                      // Neither of two values can be trusted over the other.
                      DamagedCase{"LevelTwice", R"({"_level":9,"_allLevelsCleared":false,"_level":4})", 0},
                      DamagedCase{"FlagTwiceKeepsLevel",
                                  R"({"_level":5,"_allLevelsCleared":true,"_allLevelsCleared":false})", 5}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every prefix of a sound record is reported and leaves the index where it was: never a crash and
// never an index that was not stored.
TEST_F(GameSaveTest, ARecordCutAtEveryByteNeverGivesAWrongIndex) {
    const std::string record = R"({"_level":42,"_allLevelsCleared":false})";
    LogCapture log;
    // Runs from the empty text up to and including the full length, so the last round is the whole
    // record and must give 42. A cut such as {"_level":4 must not pass for level 4. Each round
    // uses a fresh object, so the index left in place is 0.
    for (size_t n = 0; n <= record.size(); ++n) {
        SCOPED_TRACE(n);
        Store(record.substr(0, n));
        GameSave save;
        save.Load();
        EXPECT_EQ(save.Level(), n < record.size() ? 0 : 42) << "a cut record is not a record";
    }
}

TEST_F(GameSaveTest, TheIndexIsBoundedOnIncreaseAndWhenSet) {
    GameSave save;
    // The largest 32-bit value is cut to MAX_LEVEL, and an increase from there stays put. The
    // bound lies below the integer limit, so adding one for the number on screen cannot overflow.
    // At the other end, -5 becomes 0.
    save.SetCurrentLevel(INT32_MAX);
    EXPECT_EQ(save.Level(), GameSave::MAX_LEVEL);
    save.IncreaseLevel();
    EXPECT_EQ(save.Level(), GameSave::MAX_LEVEL);
    EXPECT_GT(save.Level() + 1, 0) << "the number shown stays positive";
    save.SetCurrentLevel(-5);
    EXPECT_EQ(save.Level(), 0);
}

}  // namespace

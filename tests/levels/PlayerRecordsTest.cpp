// Stars against the par, and the records kept beside the progress save: stars per level file, hints
// held and the daily streak, each starting afresh alone when its stored text is damaged.
#include "levels/LevelDaily.h"
#include "levels/LevelStars.h"
#include "levels/PlayerRecords.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>

using namespace Vantrel;
using Records::StreakRecord;

namespace {

TEST(Stars, CountAgainstParWithTheMarginAndAHint) {
    struct Case {
        int moves, par;
        bool hint;
        int stars;
    };
    const Case cases[] = {
        {5, 5, false, 3},   {4, 5, false, 3},    // under par can only be a par from elsewhere: still three
        {7, 5, false, 2},   {8, 5, false, 1},    // margin 2 for small pars
        {15, 12, false, 2}, {16, 12, false, 1},  // a quarter of the par once that is more than 2
        {5, 5, true, 1},    {20, 5, true, 1},    // a hint caps the win at one star
        {5, -1, false, 0},                       // no par known: no stars
    };
    for (const Case& c : cases)
        EXPECT_EQ(Levels::StarsForWin(c.moves, c.par, c.hint), c.stars)
            << c.moves << " moves, par " << c.par << (c.hint ? ", hinted" : "");
}

class RecordsTest : public testing::Test {
protected:
    void SetUp() override {
        Platform::PreferenceStore::SetCurrent(&store);
        Platform::Log::SetSink(
            [this](Platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        Platform::Log::SetSink(nullptr);
        Platform::PreferenceStore::SetCurrent(nullptr);
    }
    int DamagedCopies(const std::string& key) {
        int n = 0;
        for (const auto& k : store.Keys()) n += k.starts_with(key + ".damaged-") ? 1 : 0;
        return n;
    }
    Platform::PreferenceStore store;
    std::vector<std::string> lines;
};

TEST_F(RecordsTest, StarsKeepTheBestPerLevelFile) {
    EXPECT_EQ(Records::StarsRecord::Best(store, "010.level"), 0);
    EXPECT_EQ(Records::StarsRecord::Record(store, "010.level", 2), 0);
    EXPECT_EQ(Records::StarsRecord::Record(store, "010.level", 1), 2);
    EXPECT_EQ(Records::StarsRecord::Record(store, "011.level", 3), 0);
    EXPECT_EQ(Records::StarsRecord::Best(store, "010.level"), 2);
    EXPECT_EQ(Records::StarsRecord::Best(store, "011.level"), 3);
}

TEST_F(RecordsTest, ADamagedRecordStartsAfreshAloneAndIsKeptAsideOnce) {
    store.SetString("save", "{\"_level\":4,\"_allLevelsCleared\":false}");
    store.SetString("hints", "{\"held\":7}");
    store.SetString("stars", "{\"010.level\":3");            // cut short
    store.SetString("streak", "{\"streak\":5,\"best\":2}");  // parses, but not what the game writes
    EXPECT_EQ(Records::StarsRecord::Best(store, "010.level"), 0);
    EXPECT_EQ(Records::StarsRecord::Best(store, "010.level"), 0);
    EXPECT_EQ(StreakRecord::Load(store).streak, 0);
    EXPECT_EQ(DamagedCopies("stars"), 1);
    EXPECT_EQ(DamagedCopies("streak"), 1);
    EXPECT_EQ(Records::HintsRecord::Held(store), 7);
    EXPECT_EQ(store.GetString("save"), "{\"_level\":4,\"_allLevelsCleared\":false}");
    // Said once: the second read of the same damaged stars found its copy and stayed quiet.
    int said = 0;
    for (const auto& line : lines) said += line.find("record of stars") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1);
    // The next win writes a fresh record.
    Records::StarsRecord::Record(store, "010.level", 2);
    EXPECT_EQ(Records::StarsRecord::Best(store, "010.level"), 2);
}

TEST_F(RecordsTest, HintsStartAtThreeAndStayWithinNine) {
    EXPECT_EQ(Records::HintsRecord::Held(store), Records::HintsRecord::START);
    Records::HintsRecord::SetHeld(store, 12);
    EXPECT_EQ(Records::HintsRecord::Held(store), Records::HintsRecord::MAX);
    Records::HintsRecord::SetHeld(store, 0);
    EXPECT_EQ(Records::HintsRecord::Held(store), 0);
}

TEST(Streak, DaysInARowWithOneMissedDayAWeekForgiven) {
    const int64_t d0 = Levels::DayNumber(*Levels::ParseDate("2027-01-04"));
    struct Step {
        int64_t day;  // relative to d0
        bool changed;
        int streak, best;
    };
    const Step steps[] = {
        {0, true, 1, 1},  {1, true, 2, 2},  {1, false, 2, 2},  // the same day again counts nothing
        {3, true, 3, 3},                                       // one missed day: forgiven
        {5, true, 1, 3},                     // a second missed day within the week: a new streak
        {6, true, 2, 3},  {2, false, 2, 3},  // a clock set back: an earlier day changes nothing
        {8, true, 1, 3},                     // day 7 missed, only five days after the forgiven day 2
        {9, true, 2, 3},  {11, true, 3, 3},  // day 10 missed, more than a week after day 2: forgiven
        {20, true, 1, 3},                    // a whole week away starts again
    };
    StreakRecord r;
    for (const Step& s : steps) {
        EXPECT_EQ(r.OnDailyWin(d0 + s.day), s.changed) << "day " << s.day;
        EXPECT_EQ(r.streak, s.streak) << "day " << s.day;
        EXPECT_EQ(r.best, s.best) << "day " << s.day;
    }
    EXPECT_EQ(r.StreakOn(d0 + 21), 1);
    EXPECT_EQ(r.StreakOn(d0 + 25), 0);
    EXPECT_EQ(r.StreakOn(d0 + 10), 1);  // a clock set back does not break it either
}

TEST_F(RecordsTest, StreakRoundTripsThroughTheStore) {
    StreakRecord r;
    r.OnDailyWin(Levels::DayNumber(*Levels::ParseDate("2027-02-28")));
    r.OnDailyWin(Levels::DayNumber(*Levels::ParseDate("2027-03-02")));
    r.Save(store);
    const StreakRecord back = StreakRecord::Load(store);
    EXPECT_EQ(back.streak, 2);
    EXPECT_EQ(back.lastDay, r.lastDay);
    EXPECT_EQ(back.forgivenDay, Levels::DayNumber(*Levels::ParseDate("2027-03-01")));
    EXPECT_EQ(DamagedCopies("streak"), 0);
}

}  // namespace

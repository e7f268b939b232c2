// Stars against the par, and the records kept beside the progress save: stars per level file, hints
// held and the daily streak, each starting afresh alone when its stored text is damaged.
#include "levels/LevelDaily.h"
#include "levels/LevelStars.h"
#include "levels/PlayerRecords.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"
#include "platform/storage/PreferenceStore.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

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

TEST_F(RecordsTest, RecordsOfARenamedLevelFollowItOnce) {
    // Stars are kept by file name, bests by asset path, rounds of the map by file name inside "stars".
    const char* TABLE = R"({"renamed": {
        "ordered/004-wharf.level": "ordered/003-wharf.level",
        "pool/p17-bastion.level": "ordered/105-bastion.level",
        "ordered/009-gone.level": "ordered/010-spiral.level",
        "ordered/010-spiral.level": "ordered/011-spiral.level"}})";
    struct Case {
        const char* what;
        const char* stars;  // nullptr: no record
        const char* bests;
        const char* starsAfter;
        const char* bestsAfter;
    };
    const Case cases[] = {
        {"moved", R"({"004-wharf.level":2,"p17-bastion.level":3})", R"({"levels/ordered/004-wharf.level":9})",
         R"({"003-wharf.level":2,"105-bastion.level":3})", R"({"levels/ordered/003-wharf.level":9})"},
        {"the new name already holds a better record", R"({"004-wharf.level":1,"003-wharf.level":3})",
         R"({"levels/ordered/004-wharf.level":9,"levels/ordered/003-wharf.level":7})",
         R"({"003-wharf.level":3})", R"({"levels/ordered/003-wharf.level":7})"},
        {"the old one is better", R"({"004-wharf.level":3,"003-wharf.level":1})",
         R"({"levels/ordered/003-wharf.level":9,"levels/ordered/004-wharf.level":7})",
         R"({"003-wharf.level":3})", R"({"levels/ordered/003-wharf.level":7})"},
        {"levels the table does not name stay", R"({"001-first.level":3,"050-gone.level":2})", nullptr,
         R"({"001-first.level":3,"050-gone.level":2})", nullptr},
        {"a name handed on moves each value once: the old 010 is the new 011",
         R"({"009-gone.level":1,"010-spiral.level":3})", nullptr,
         R"({"010-spiral.level":1,"011-spiral.level":3})", nullptr},
        {"the map's rounds name the new file", R"({"$pool":{"151":"p17-bastion.level","152":"p2-x.level"}})",
         nullptr, R"({"$pool":{"151":"105-bastion.level","152":"p2-x.level"}})", nullptr},
        {"a damaged record stays as it is for its reader", R"({"004-wharf.level":3)",
         R"({"levels/ordered/004-wharf.level":9})", R"({"004-wharf.level":3)",
         R"({"levels/ordered/003-wharf.level":9})"},
    };
    Records::RenamedLevels table;
    std::string problem;
    ASSERT_TRUE(table.Parse(TABLE, problem)) << problem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& key : store.Keys()) store.DeleteKey(key);
        if (c.stars) store.SetString("stars", c.stars);
        if (c.bests) store.SetString("bests", c.bests);
        table.Apply(store);
        auto stored = [&](const char* key, const char* expected) {
            const auto json = Platform::Json::parse(expected ? expected : "", nullptr, false);
            if (!expected)
                EXPECT_FALSE(store.HasKey(key)) << key;
            else if (json.is_discarded())
                EXPECT_EQ(store.GetString(key), expected);
            else
                EXPECT_EQ(Platform::Json::parse(store.GetString(key), nullptr, false), json)
                    << store.GetString(key);
        };
        stored("stars", c.starsAfter);
        stored("bests", c.bestsAfter);
        // Once: a record the old name earns later (a name the level set gives a new puzzle) stays.
        Records::StarsRecord::Record(store, "004-wharf.level", 1);
        EXPECT_EQ(table.Apply(store), 0);
        EXPECT_EQ(Records::StarsRecord::Best(store, "004-wharf.level"), 1);
    }
}

TEST_F(RecordsTest, ADamagedTableOfRenamesIsOneErrorLineAndMovesNothing) {
    const char* damaged[] = {
        R"({"renamed": {"ordered/004-wharf.level": "ordered/003-wharf.level")",  // cut short
        R"(["ordered/004-wharf.level"])",
        R"({"renamed": ["ordered/004-wharf.level", "ordered/003-wharf.level"]})",
        R"({"renamed": {"ordered/004-wharf.level": 3}})",
        R"({"renamed": {"ordered/004-wharf.level": "ordered/"}})",
        R"({"renamed": {"a": "ordered/003-wharf.level"}})",
    };
    const auto root = std::filesystem::temp_directory_path() / ("renamed-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "levels");
    const std::string before = Platform::AssetDatabase::Root();
    Platform::AssetDatabase::SetRoot(root.string());
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        std::ofstream(root / "levels" / "renamed.json") << text;
        store.SetString("stars", R"({"004-wharf.level":2})");
        store.SetString("bests", R"({"levels/ordered/004-wharf.level":9})");
        lines.clear();
        EXPECT_EQ(Records::RenamedLevels::ApplyShipped(store), 0);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(store.GetString("stars"), R"({"004-wharf.level":2})");
        EXPECT_EQ(store.GetString("bests"), R"({"levels/ordered/004-wharf.level":9})");
        EXPECT_FALSE(store.HasKey(Records::RenamedLevels::KEY));
    }
    Platform::AssetDatabase::SetRoot(before);
    std::filesystem::remove_all(root);
}

TEST(RenamedLevels, TheShippedTableMovesRecordsOntoLevelsOfTheCatalogueOnly) {
    const char* env = std::getenv("VANTREL_ASSETS");
    const std::filesystem::path assets = env && *env ? std::filesystem::path(env) : "assets";
    auto read = [&](const char* name) {
        std::ifstream in(assets / "levels" / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Records::RenamedLevels table;
    std::string problem;
    ASSERT_TRUE(table.Parse(read("renamed.json"), problem)) << problem;
    EXPECT_FALSE(table.moves.empty());
    const auto catalogue = Platform::Json::parse(read("catalogue.json"), nullptr, false);
    ASSERT_TRUE(catalogue.is_object());
    std::set<std::string> files;
    for (const char* list : {"LevelsByOrder", "Items"})
        for (const auto& file : catalogue[list]) files.insert(file.get<std::string>());
    for (const auto& [from, to] : table.moves) {
        EXPECT_TRUE(files.contains(to)) << from << " -> " << to << ": not a level of the catalogue";
        // An old name still in the catalogue would hand a level's own records to another.
        EXPECT_FALSE(files.contains(from)) << from << " is still a level of the catalogue";
        bool nameTaken = false;
        for (const auto& file : files)
            nameTaken = nameTaken || file.ends_with("/" + from.substr(from.find('/') + 1));
        EXPECT_FALSE(nameTaken) << from << ": its file name (the stars' key) is a level's of the catalogue";
    }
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

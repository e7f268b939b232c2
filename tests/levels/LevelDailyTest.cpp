// The day's level: calendar arithmetic, one fixed level per date that grows through the week, wins,
// and is alike no shipped level; the tool writes the same bytes for a date as the rules make.
#include "levels/LevelDaily.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/LevelSymmetry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace {

// An unset or empty VANTREL_ASSETS falls back to the relative path "assets", which is resolved
// against the folder the test runs in.
fs::path AssetsDir() {
    const char* env = std::getenv("VANTREL_ASSETS");
    return env && *env ? fs::path(env) : fs::path("assets");
}

// Collects keys from both catalogue lists, in list order. A catalogue that cannot be read makes
// the JSON parse throw, while a level that fails to load is left out quietly, so callers should
// check how many keys they got.
std::vector<std::string> ShippedKeys() {
    const auto catalogue = nlohmann::json::parse(std::ifstream(AssetsDir() / "levels" / "catalogue.json"));
    std::vector<std::string> keys;
    for (const char* list : {"LevelsByOrder", "Items"})
        for (const auto& f : catalogue[list])
            if (auto grid = LoadLevelFile((AssetsDir() / "levels" / f.get<std::string>()).string()))
                keys.push_back(CanonicalKey(*grid));
    return keys;
}

// Days are counted from 1970-01-01 and weekdays from Monday as 0: 2000-02-29 is day 11016 and a
// Tuesday, 1. The refused texts cover a missing leap day, month 13, a year before 2000, a
// one-digit month, trailing text and a letter among the digits.
TEST(DailyDates, ParseFormatAndCountDays) {
    struct Case {
        const char* text;
        bool valid;
        int64_t day;
        int weekday;
    };
    const Case cases[] = {
        {"2027-01-04", true, 20822, 0}, {"2027-01-10", true, 20828, 6}, {"2000-02-29", true, 11016, 1},
        {"2024-12-31", true, 20088, 1}, {"2023-02-29", false, 0, 0},    {"2027-13-01", false, 0, 0},
        {"1999-12-31", false, 0, 0},    {"2027-1-04", false, 0, 0},     {"2027-01-04x", false, 0, 0},
        {"20a7-01-04", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto date = ParseDate(c.text);
        ASSERT_EQ(date.has_value(), c.valid) << c.text;
        // Refused rows carry zeros only as filler, and there is no date to read from the empty
        // optional.
        if (!date) continue;
        EXPECT_EQ(DayNumber(*date), c.day) << c.text;
        EXPECT_EQ(Weekday(*date), c.weekday) << c.text;
        EXPECT_EQ(FormatDate(*date), c.text);
        EXPECT_EQ(DateOfDay(c.day), *date) << c.text;
    }
}

TEST(DailyLevel, OneWinnableNewLevelPerDateGrowingThroughTheWeek) {
    const auto shipped = ShippedKeys();
    // With few or no keys the "is a shipped level" check below would pass without proving
    // anything.
    ASSERT_GT(shipped.size(), 100u);
    const std::set<std::string> shippedSet(shipped.begin(), shipped.end());
    const int64_t monday = DayNumber(*ParseDate("2027-01-04"));
    std::set<std::string> texts;
    int fewestOnMonday = 0, fewestOnSunday = 0;
    for (int week = 0; week < 3; ++week) {
        for (int d = 0; d < 7; ++d) {
            // Week 2, day 6 gives monday + 20, which is 2027-01-24; starting on a Monday is what
            // lets d serve as both weekday and index into DAILY_SIZES.
            const CalendarDate date = DateOfDay(monday + week * 7 + d);
            const auto daily = MakeDailyLevel(date, shipped);
            ASSERT_TRUE(daily) << FormatDate(date);
            EXPECT_EQ(daily->weekday, d);
            EXPECT_EQ(daily->grid.width, DAILY_SIZES[d].width);
            EXPECT_EQ(daily->grid.height, DAILY_SIZES[d].height);
            EXPECT_EQ(daily->grade.status, GradeStatus::Graded);
            EXPECT_FALSE(shippedSet.count(CanonicalKey(daily->grid)))
                << FormatDate(date) << " is a shipped level";
            // The text is a level file that reads back and wins in the graded number of swipes.
            const auto back = ParseLevelText(daily->text, "daily");
            ASSERT_TRUE(back) << daily->text;
            EXPECT_EQ(back->name, "daily-" + FormatDate(date));
            // The solver is run on the parsed text, not on the grid in memory, so a fault in
            // writing the level would show up here as well.
            const auto solved = SolveLevel(*back);
            ASSERT_EQ(solved.status, SolveStatus::Solved);
            EXPECT_EQ(static_cast<int>(solved.moves.size()), daily->grade.fewestSwipes);
            EXPECT_TRUE(texts.insert(daily->text).second) << "two days with one level";
            if (d == 0) fewestOnMonday += daily->grade.fewestSwipes;
            if (d == 6) fewestOnSunday += daily->grade.fewestSwipes;
        }
    }
    // Compares sums over three weeks, so a single Sunday may be shorter than its Monday without
    // failing the test.
    EXPECT_GT(fewestOnSunday, fewestOnMonday) << "Sundays take more swipes than Mondays";
    // The same date gives the same bytes again.
    EXPECT_EQ(MakeDailyLevel(*ParseDate("2027-01-06"), shipped)->text,
              MakeDailyLevel(*ParseDate("2027-01-06"), shipped)->text);
}

TEST(DailyLevel, TheToolWritesTheSameBytes) {
    // The suite runs in the build folder, where the tool is built first.
    if (!fs::exists("tools/vantrel-levels")) GTEST_SKIP() << "vantrel-levels is not built";
    // The process id keeps test runs going on at the same time from writing to one file.
    const fs::path out =
        fs::temp_directory_path() / ("vantrel-daily-tool-" + std::to_string(::getpid()) + ".level");
    const std::string command = fs::absolute("tools/vantrel-levels").string() +
                                " daily --date 2027-03-14 --assets " + AssetsDir().string() + " --out " +
                                out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    fs::remove(out);
    // ShippedKeys reads the same assets folder that the command line names, so both sides avoid
    // the same set of levels.
    EXPECT_EQ(text.str(), MakeDailyLevel(*ParseDate("2027-03-14"), ShippedKeys())->text);
}

}  // namespace

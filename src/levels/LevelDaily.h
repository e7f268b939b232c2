// The level of a calendar day: made by the generator from the date alone, so every device and build
// gives the same text for the same day, its field growing from Monday to Sunday, proven solvable and
// graded, and unlike every level it is told to avoid (the shipped ones). Dates are plain calendar days
// with integer arithmetic only. Pure rules: no clock, no scene, no files.
#pragma once
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Levels {

struct CalendarDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const CalendarDate&) const = default;
};

// "YYYY-MM-DD" for a real day of the years 2000 to 9999; no value otherwise.
std::optional<CalendarDate> ParseDate(std::string_view text);
std::string FormatDate(const CalendarDate& date);
// The date in a day's level file name ("daily-YYYY-MM-DD.level", any folder), if the path is one.
std::optional<CalendarDate> DateOfDailyFile(std::string_view path);
// Days since 1970-01-01 (negative before it), and back.
int64_t DayNumber(const CalendarDate& date);
CalendarDate DateOfDay(int64_t dayNumber);
// 0 = Monday ... 6 = Sunday.
int Weekday(const CalendarDate& date);

struct DailyLevel {
    CalendarDate date;
    int weekday = 0;
    LevelGrid grid;    // named "daily-YYYY-MM-DD"
    LevelGrade grade;  // graded: the fewest swipes are its par
    std::string text;  // the level file, as WriteLevelText writes it
};

// The field of each weekday, Monday first.
struct DailySize {
    int width;
    int height;
};
inline constexpr DailySize DAILY_SIZES[7] = {{4, 4}, {4, 5}, {5, 5}, {5, 6}, {6, 6}, {6, 7}, {7, 7}};

// The day's level; `avoidKeys` are CanonicalKey of the levels it must not be alike. No value only if
// the generator finds nothing in all its tries (not seen for any day; callers say so and go on).
std::optional<DailyLevel> MakeDailyLevel(const CalendarDate& date, const std::vector<std::string>& avoidKeys);

}  // namespace Vantrel::Levels

/*
 * Converts calendar dates to day counts and back, and makes one reproducible level for a date.
 * MakeDailyLevel takes the weekday and the generator seed from the day count and the field size
 * from the weekday, then names the grid and writes its text. Text dates enter through ParseDate,
 * which refuses impossible days, while the arithmetic functions take their argument as given.
 */
#include "levels/LevelDaily.h"

#include "levels/LevelGenerator.h"

#include <charconv>
#include <cstdio>

namespace Vantrel::Levels {

namespace {
constexpr uint64_t DAILY_SALT = 0xD41C7A5E0B5EEDull;
// Candidates kept small enough that a phone or a browser makes the day's level in a few frames.
constexpr size_t DAILY_MAX_STATES = 6'000;
constexpr int DAILY_ATTEMPTS = 400;
constexpr int DAILY_SEED_TRIES = 8;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : DAYS[m - 1];
}

bool ParsePart(std::string_view text, int& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

std::optional<CalendarDate> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Digits are checked one by one because from_chars accepts a leading minus, so a month of "-1"
    // would otherwise parse as a number.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    CalendarDate d;
    if (!ParsePart(text.substr(0, 4), d.year) || !ParsePart(text.substr(5, 2), d.month) ||
        !ParsePart(text.substr(8, 2), d.day))
        return std::nullopt;
    // The month is tested before DaysInMonth runs, since that indexes its table with month - 1 and
    // would read outside it for 0 or 13.
    if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

std::optional<CalendarDate> DateOfDailyFile(std::string_view path) {
    // With no slash the search gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    if (!name.starts_with("daily-") || !name.ends_with(".level")) return std::nullopt;
    return ParseDate(name.substr(6, name.size() - 6 - 6));
}

std::string FormatDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The proleptic Gregorian calendar's day count, in whole numbers only.
int64_t DayNumber(const CalendarDate& date) {
    // Years run from March, which puts the leap day last: 1970-01-01 becomes y 1969, era 4, yoe
    // 369, mp 10, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (date.month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarDate DateOfDay(int64_t dayNumber) {
    const int64_t z = dayNumber + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365: the last day of an era, doe 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CalendarDate d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
    return d;
}

int Weekday(const CalendarDate& date) {
    // 1970-01-01 was a Thursday.
    const int64_t w = (DayNumber(date) + 3) % 7;
    // A negative dividend leaves a negative remainder: day -4 gives -1, which becomes 6, a Sunday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

std::optional<DailyLevel> MakeDailyLevel(const CalendarDate& date,
                                         const std::vector<std::string>& avoidKeys) {
    DailyLevel daily;
    daily.date = date;
    daily.weekday = Weekday(date);
    const DailySize size = DAILY_SIZES[daily.weekday];
    GeneratorOptions options;
    options.width = size.width;
    options.height = size.height;
    options.count = 1;
    options.avoidKeys = avoidKeys;
    options.maxStates = DAILY_MAX_STATES;
    options.maxAttempts = DAILY_ATTEMPTS;
    // The difficulty band stays open: its score goes through log10, which two maths libraries may round
    // apart, and the day must be the same everywhere. The field's size sets the day's weight.
    for (int seedTry = 0; seedTry < DAILY_SEED_TRIES; ++seedTry) {
        // Tries 0 to 7 alter just the lowest three bits, so each retry of a day has its own seed.
        options.seed = (static_cast<uint64_t>(DayNumber(date)) * 0x9E3779B97F4A7C15ull) ^ DAILY_SALT ^
                       static_cast<uint64_t>(seedTry);
        auto levels = GenerateLevels(options);
        if (levels.empty()) continue;
        daily.grid = std::move(levels.front().grid);
        daily.grade = std::move(levels.front().grade);
        // The name goes into both the field and the header before the text is written from the
        // grid.
        daily.grid.name = "daily-" + FormatDate(date);
        daily.grid.header["name"] = daily.grid.name;
        daily.text = WriteLevelText(daily.grid);
        return daily;
    }
    return std::nullopt;
}

}  // namespace Vantrel::Levels

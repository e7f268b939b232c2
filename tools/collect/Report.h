// The studio's report from what the collector stored, as one self-contained HTML page with its
// charts drawn inline:
//  - installs and active players per day, sessions per player and their length, day-1 and day-7
//    retention by install cohort;
//  - per level, keyed by its file and the catalogue's version (so a replayed or reordered level is
//    never merged with another): starts, wins, losses, quits mid-level, attempts before the first
//    win, median moves and time, stars and hints, the players who reached it and who stopped there
//    (last played it and have not played for 7 days);
//  - the day's level: per date of the daily level played, its players and winners;
//  - the same totals split by platform and game version, and the refusals by reason.
// The store streams the events an install at a time, so memory grows with levels, days and
// sessions of one install, not with the events.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EventStore.h"

namespace Collect {

inline constexpr std::int64_t DAY_MS = 86'400'000;
// A player is gone, and "stopped" at the level they last played, after this long without an event.
inline constexpr std::int64_t INACTIVE_MS = 7 * DAY_MS;

struct LevelStats {
    int Number = 0;         // the level number most of its events carry
    std::string File;       // the level's file
    std::string Catalogue;  // the catalogue's version ("" when the events do not say)
    std::uint64_t Starts = 0, Wins = 0, Losses = 0, Quits = 0;
    double WinRate = 0.0;              // wins / (wins + losses); 0 when none finished
    double MedianAttemptsToWin = 0.0;  // starts up to and including a player's first win
    double MedianSwipes = 0.0;         // moves of finished plays
    double MedianDurationMs = 0.0;
    double MeanStars = 0.0;         // over wins
    std::uint64_t Hints = 0;        // hints used in its plays
    std::uint64_t Players = 0;      // distinct installs that started it
    std::uint64_t StoppedHere = 0;  // installs inactive 7 days whose last level it was
};

struct DayStats {
    std::int64_t Day = 0;  // days since 1970-01-01 (UTC)
    std::uint64_t Installs = 0, Active = 0;
};

// The day's level of one date (its file is daily-YYYY-MM-DD.level), whenever it was played.
struct DailyStats {
    std::string Date;           // YYYY-MM-DD
    std::uint64_t Players = 0;  // distinct installs that played it
    std::uint64_t Winners = 0;  // distinct installs that won it
    std::uint64_t Wins = 0;
};

struct CohortStats {
    std::int64_t Day = 0;
    std::uint64_t Installs = 0, Day1 = 0, Day7 = 0;
    bool Day1Known = false, Day7Known = false;  // the data reaches that far
};

struct SegmentStats {
    std::string Platform, Version;
    std::uint64_t Installs = 0, Sessions = 0, Starts = 0, Wins = 0, Losses = 0, Quits = 0;
    std::uint64_t Day1 = 0, Day1Of = 0, Day7 = 0, Day7Of = 0;  // retained of the installs that could be
};

struct ReportData {
    std::vector<LevelStats> Levels;  // by level number, then file
    std::vector<DayStats> Days;
    std::vector<CohortStats> Cohorts;
    std::vector<DailyStats> Daily;  // by date
    std::vector<SegmentStats> Segments;
    std::vector<std::pair<std::string, std::uint64_t>> Refused;  // by reason
    StoreTotals Totals;
    std::uint64_t Players = 0;
    std::uint64_t Sessions = 0;
    double MedianSessionMs = 0.0;
    std::int64_t NewestMs = 0;  // the newest event: "today" for inactivity and retention
};

ReportData BuildReport(EventStore& store);
std::string RenderReportHtml(const ReportData& data);

// Text made safe inside HTML elements and attributes.
std::string EscapeHtml(const std::string& text);

}  // namespace Collect

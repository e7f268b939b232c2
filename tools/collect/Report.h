// The studio's report from what the collector stored: per level the starts, wins, losses, win rate
// and the median swipes and duration of finished plays, and the funnel over the ordered levels
// (how many players reached each level and how many stopped there), the stars of wins and the hints
// taken per level, and the players of the day's level per date, as one self-contained HTML page
// with its charts drawn inline. It owns the numbers and the page; reading rows is the store's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "EventStore.h"

namespace Collect {

struct LevelStats {
    int Number = 0;
    std::string File;  // the level file most of its events name
    std::uint64_t Starts = 0, Wins = 0, Losses = 0;
    double WinRate = 0.0;  // wins / (wins + losses); 0 when none finished
    double MedianSwipes = 0.0;
    double MedianDurationMs = 0.0;
    std::uint64_t Players = 0;      // distinct installs that started it
    std::uint64_t StoppedHere = 0;  // installs whose furthest level is this one
    double MeanStars = 0.0;         // over the wins that report stars
    std::uint64_t ThreeStarWins = 0;
    std::uint64_t HintsUsed = 0;  // hint_used events
};

// The day's level of one date: its events are kept apart from the ordered levels' numbers.
struct DailyStats {
    std::string Date;  // YYYY-MM-DD, from the level file "daily-YYYY-MM-DD.level"
    std::uint64_t Players = 0;
    std::uint64_t Wins = 0;
};

struct ReportData {
    std::vector<LevelStats> Levels;  // by level number
    std::vector<DailyStats> Daily;   // by date
    StoreTotals Totals;
    std::uint64_t Players = 0;
    std::uint64_t Sessions = 0;
};

ReportData BuildReport(EventStore& store);
std::string RenderReportHtml(const ReportData& data);

// Text made safe inside HTML elements and attributes.
std::string EscapeHtml(const std::string& text);

}  // namespace Collect

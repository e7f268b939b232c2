#include "Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace Collect {

namespace {
using Json = nlohmann::json;

// A session with no event for this long is over: a start still open in it was left mid-level.
constexpr std::int64_t SESSION_END_MS = 30 * 60 * 1000;

template <class T>
double Median(std::vector<T> values) {
    if (values.empty()) return 0.0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = static_cast<double>(values[mid]);
    if (values.size() % 2) return upper;
    const double lower = static_cast<double>(
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid)));
    return (lower + upper) / 2.0;
}

// The buffer limits the result to 63 characters; snprintf cuts off anything longer.
std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", digits, value);
    return text;
}

std::string DayText(std::int64_t day) {
    const std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &tm);
    return text;
}

std::int64_t DayOf(std::int64_t ms) { return ms >= 0 ? ms / DAY_MS : (ms - DAY_MS + 1) / DAY_MS; }

// The date in a day's level file ("daily-2027-01-06.level"); empty when the name holds none.
std::string DailyDate(const std::string& file) {
    constexpr std::string_view PREFIX = "daily-", SUFFIX = ".level";
    if (file.size() != PREFIX.size() + 10 + SUFFIX.size() || !file.starts_with(PREFIX) ||
        !file.ends_with(SUFFIX))
        return {};
    const std::string date = file.substr(PREFIX.size(), 10);
    for (size_t i = 0; i < date.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return {};
    }
    return date;
}

struct LevelAccumulator {
    LevelStats stats;
    std::map<int, std::uint64_t> numbers;
    std::vector<float> swipes, durations;
    std::vector<std::uint32_t> attempts;
    double stars = 0;
};

struct Segment {
    SegmentStats stats;
};

// What is kept of one install after it was read, for what depends on the newest event.
struct InstallSummary {
    std::int32_t segment;
    std::int32_t lastLevel;  // -1: none started
    std::int64_t firstDay, lastMs;
    bool day1, day7;
};

struct OpenStart {
    std::int32_t level = -1;
    std::int64_t lastMs = 0;
};

class Builder {
public:
    explicit Builder(ReportData& report) : _report(report) {}

    void Visit(const ReportRow& row) {
        if (row.InstallId != _install) {
            EndInstall();
            _install = std::string(row.InstallId);
            _started = true;
            _segment = SegmentIndex(row.Platform, row.AppVersion);
            _firstMs = row.TimeMs;
        }
        _report.NewestMs = std::max(_report.NewestMs, row.TimeMs);
        _lastMs = row.TimeMs;
        const std::int64_t day = DayOf(row.TimeMs);
        if (_days.empty() || _days.back() != day) _days.push_back(day);
        auto& session = _sessions[std::string(row.SessionId)];
        if (!session.first) session = {row.TimeMs, row.TimeMs, true};
        session.last = row.TimeMs;
        // An event of another session ends the one a start was left open in.
        if (row.SessionId != _openSession) CloseOpen(true);
        _openSession = std::string(row.SessionId);
        _open.lastMs = row.TimeMs;

        const bool start = row.Name == "level_start";
        if (!start && row.Name != "level_finish") return;
        const Json data = Json::parse(row.Data, nullptr, false);
        if (!data.is_object()) return;
        // Rows stored before events were checked against their schemas may hold anything: what is out
        // of the schema's range is left out rather than drawn.
        const auto whole = [&](const char* key, std::int64_t low,
                               std::int64_t high) -> std::optional<std::int64_t> {
            if (!data.contains(key) || !data[key].is_number_integer()) return std::nullopt;
            const Json& v = data[key];
            if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
                return std::nullopt;
            const std::int64_t n = v.get<std::int64_t>();
            if (n < low || n > high) return std::nullopt;
            return n;
        };
        const auto text = [&](const char* key) {
            return data.contains(key) && data[key].is_string() ? data[key].get<std::string>() : std::string();
        };
        const auto levelNumber = whole("level_number", 1, 100000);
        if (!levelNumber) return;
        const int number = static_cast<int>(*levelNumber);
        const std::string file = data.contains("level_file") && data["level_file"].is_string()
                                     ? data["level_file"].get<std::string>()
                                     : std::string();
        const std::string catalogue =
            data.contains("catalogue_version") && data["catalogue_version"].is_string()
                ? data["catalogue_version"].get<std::string>()
                : std::string();
        const std::int32_t index =
            LevelIndex(file.empty() ? "#" + std::to_string(number) : file, catalogue, file);
        LevelAccumulator& level = _levels[static_cast<size_t>(index)];
        ++level.numbers[number];
        const std::string result = start ? std::string() : text("result");
        const auto mode = data.find("mode");
        if (mode != data.end() && mode->is_string() && mode->get_ref<const std::string&>() == "daily") {
            // Keyed by the day the level belongs to, so a late play counts for its own day; a file
            // that names no date counts on the day it was played.
            std::string date = DailyDate(file);
            if (date.empty()) date = DayText(DayOf(row.TimeMs));
            bool& won = _dailyPlayed[date];
            if (result == "win") {
                won = true;
                ++_daily[date].Wins;
            }
        }
        SegmentStats& segment = _segments[static_cast<size_t>(_segment)].stats;
        auto attempt =
            std::find_if(_attempts.begin(), _attempts.end(), [&](auto& a) { return a.first == index; });
        if (start) {
            CloseOpen(true);  // a second start with no finish between: the first was left
            _open.level = index;
            ++level.stats.Starts;
            ++segment.Starts;
            _lastLevel = index;
            if (attempt == _attempts.end()) {
                _attempts.emplace_back(index, 1);
                ++level.stats.Players;
            } else if (attempt->second > 0) {
                ++attempt->second;
            }
            return;
        }
        if (_open.level == index) _open.level = -1;
        if (const auto hints = whole("hints_used", 0, 9))
            level.stats.Hints += static_cast<std::uint64_t>(*hints);
        if (result == "quit") {
            ++level.stats.Quits;
            ++segment.Quits;
            return;
        }
        if (result == "win") {
            ++level.stats.Wins;
            ++segment.Wins;
            if (const auto stars = whole("stars", 0, 3)) level.stats.MeanStars += static_cast<double>(*stars);
            if (attempt != _attempts.end() && attempt->second > 0) {
                level.attempts.push_back(static_cast<std::uint32_t>(attempt->second));
                attempt->second = -1;  // won: later plays are not attempts at a first win
            }
        } else if (result == "lose") {
            ++level.stats.Losses;
            ++segment.Losses;
        } else {
            return;
        }
        if (const auto swipes = whole("swipes", 0, 100000))
            level.swipes.push_back(static_cast<float>(*swipes));
        if (const auto ms = whole("duration_ms", 0, 86400000))
            level.durations.push_back(static_cast<float>(*ms));
    }

    void Finish() {
        EndInstall();
        const std::int64_t newestDay = DayOf(_report.NewestMs);
        // The last session of an install left a level open: a quit once that session is over.
        for (const auto& [level, lastMs, segment] : _lastOpen) {
            if (_report.NewestMs - lastMs < SESSION_END_MS) continue;
            ++_levels[static_cast<size_t>(level)].stats.Quits;
            ++_segments[static_cast<size_t>(segment)].stats.Quits;
        }
        std::map<std::int64_t, DayStats> days;
        std::map<std::int64_t, CohortStats> cohorts;
        for (const InstallSummary& s : _summaries) {
            SegmentStats& segment = _segments[static_cast<size_t>(s.segment)].stats;
            CohortStats& cohort = cohorts[s.firstDay];
            cohort.Day = s.firstDay;
            ++cohort.Installs;
            if (s.firstDay + 1 <= newestDay) {
                cohort.Day1 += s.day1;
                ++segment.Day1Of;
                segment.Day1 += s.day1;
            }
            if (s.firstDay + 7 <= newestDay) {
                cohort.Day7 += s.day7;
                ++segment.Day7Of;
                segment.Day7 += s.day7;
            }
            if (s.lastLevel >= 0 && _report.NewestMs - s.lastMs >= INACTIVE_MS)
                ++_levels[static_cast<size_t>(s.lastLevel)].stats.StoppedHere;
        }
        for (auto& [day, cohort] : cohorts) {
            cohort.Day1Known = day + 1 <= newestDay;
            cohort.Day7Known = day + 7 <= newestDay;
            _report.Cohorts.push_back(cohort);
        }
        for (const auto& [day, count] : _active) {
            DayStats& d = days[day];
            d.Day = day;
            d.Active = count;
        }
        for (const auto& [day, cohort] : cohorts) {
            days[day].Day = day;
            days[day].Installs = cohort.Installs;
        }
        for (const auto& [day, d] : days) _report.Days.push_back(d);
        for (auto& [date, d] : _daily) {
            d.Date = date;
            _report.Daily.push_back(d);
        }
        for (LevelAccumulator& a : _levels) {
            LevelStats s = a.stats;
            std::uint64_t best = 0;
            for (const auto& [number, count] : a.numbers)
                if (count > best) best = count, s.Number = number;
            const std::uint64_t finished = s.Wins + s.Losses;
            s.WinRate = finished ? static_cast<double>(s.Wins) / static_cast<double>(finished) : 0.0;
            s.MeanStars = s.Wins ? s.MeanStars / static_cast<double>(s.Wins) : 0.0;
            s.MedianSwipes = Median(std::move(a.swipes));
            s.MedianDurationMs = Median(std::move(a.durations));
            s.MedianAttemptsToWin = Median(std::move(a.attempts));
            _report.Levels.push_back(std::move(s));
        }
        std::sort(_report.Levels.begin(), _report.Levels.end(), [](const LevelStats& a, const LevelStats& b) {
            return std::tie(a.Number, a.File, a.Catalogue) < std::tie(b.Number, b.File, b.Catalogue);
        });
        for (Segment& s : _segments) _report.Segments.push_back(s.stats);
        _report.MedianSessionMs = Median(std::move(_sessionLengths));
    }

private:
    struct Session {
        std::int64_t firstMs = 0, last = 0;
        bool first = false;
    };

    std::int32_t LevelIndex(const std::string& key, const std::string& catalogue, const std::string& file) {
        auto [it, fresh] =
            _levelIndex.emplace(std::make_pair(key, catalogue), static_cast<std::int32_t>(_levels.size()));
        if (fresh) {
            _levels.emplace_back();
            _levels.back().stats.File = file;
            _levels.back().stats.Catalogue = catalogue;
        }
        return it->second;
    }

    std::int32_t SegmentIndex(std::string_view platform, std::string_view version) {
        const std::string key = std::string(platform) + '\n' + std::string(version);
        auto [it, fresh] = _segmentIndex.emplace(key, static_cast<std::int32_t>(_segments.size()));
        if (fresh) {
            _segments.emplace_back();
            _segments.back().stats.Platform = std::string(platform);
            _segments.back().stats.Version = std::string(version);
        }
        return it->second;
    }

    void CloseOpen(bool ended) {
        if (_open.level < 0 || !ended) return;
        ++_levels[static_cast<size_t>(_open.level)].stats.Quits;
        ++_segments[static_cast<size_t>(_segment)].stats.Quits;
        _open.level = -1;
    }

    void EndInstall() {
        if (!_started) return;
        if (_open.level >= 0) _lastOpen.push_back({_open.level, _open.lastMs, _segment});
        SegmentStats& segment = _segments[static_cast<size_t>(_segment)].stats;
        ++segment.Installs;
        segment.Sessions += _sessions.size();
        ++_report.Players;
        _report.Sessions += _sessions.size();
        for (const auto& [id, s] : _sessions)
            _sessionLengths.push_back(static_cast<float>(s.last - s.firstMs));
        const std::int64_t firstDay = DayOf(_firstMs);
        for (std::int64_t day : _days) ++_active[day];
        for (const auto& [date, won] : _dailyPlayed) {
            DailyStats& d = _daily[date];
            ++d.Players;
            d.Winners += won;
        }
        auto has = [&](std::int64_t day) { return std::binary_search(_days.begin(), _days.end(), day); };
        _summaries.push_back({_segment, _lastLevel, firstDay, _lastMs, has(firstDay + 1), has(firstDay + 7)});
        _started = false;
        _install.clear();
        _days.clear();
        _sessions.clear();
        _attempts.clear();
        _dailyPlayed.clear();
        _open = {};
        _openSession.clear();
        _lastLevel = -1;
    }

    ReportData& _report;
    std::map<std::pair<std::string, std::string>, std::int32_t> _levelIndex;
    std::vector<LevelAccumulator> _levels;
    std::unordered_map<std::string, std::int32_t> _segmentIndex;
    std::vector<Segment> _segments;
    std::map<std::int64_t, std::uint64_t> _active;
    std::map<std::string, DailyStats> _daily;  // by the day's level date
    std::vector<InstallSummary> _summaries;
    std::vector<std::tuple<std::int32_t, std::int64_t, std::int32_t>> _lastOpen;
    std::vector<float> _sessionLengths;

    // The install being read.
    bool _started = false;
    std::string _install;
    std::int32_t _segment = 0;
    std::int64_t _firstMs = 0, _lastMs = 0;
    std::vector<std::int64_t> _days;
    std::unordered_map<std::string, Session> _sessions;
    std::vector<std::pair<std::int32_t, std::int32_t>> _attempts;  // level -> starts so far (-1: won)
    std::map<std::string, bool> _dailyPlayed;                      // day's level date -> won
    OpenStart _open;
    std::string _openSession;
    std::int32_t _lastLevel = -1;
};

struct Series {
    std::string name, colour;
    std::vector<double> values;
};

// Grouped bars: one group per label, one bar per series.
std::string BarChart(const std::string& title, const std::string& axis,
                     const std::vector<std::string>& labels, const std::vector<Series>& series,
                     double maxValue, const std::string& unit) {
    const int width = 760, height = 260, left = 48, bottom = 36, top = 28;
    const int plotW = width - left - 12, plotH = height - bottom - top;
    std::string svg = "<figure><figcaption>" + EscapeHtml(title) + "</figcaption><svg viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\" role=\"img\" aria-label=\"" +
                      EscapeHtml(title) + "\">";
    if (maxValue <= 0) maxValue = 1;
    for (int i = 0; i <= 4; ++i) {
        const double v = maxValue * i / 4.0;
        const int y = top + plotH - static_cast<int>(std::lround(plotH * i / 4.0));
        svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(left + plotW) + "\" y1=\"" +
               std::to_string(y) + "\" y2=\"" + std::to_string(y) + "\" class=\"grid\"/>";
        svg += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y + 4) +
               "\" class=\"axis\" text-anchor=\"end\">" + Fixed(v, maxValue < 10 ? 1 : 0) + unit + "</text>";
    }
    const size_t n = std::max<size_t>(1, labels.size());
    const double groupW = static_cast<double>(plotW) / static_cast<double>(n);
    const double barW = std::max(0.5, (groupW * 0.8) / static_cast<double>(series.size()));
    for (size_t l = 0; l < labels.size(); ++l) {
        const double gx = left + groupW * static_cast<double>(l) + groupW * 0.1;
        for (size_t s = 0; s < series.size(); ++s) {
            const double v = series[s].values[l];
            const double h = plotH * std::clamp(v / maxValue, 0.0, 1.0);
            svg += "<rect x=\"" + Fixed(gx + barW * static_cast<double>(s), 1) + "\" y=\"" +
                   Fixed(top + plotH - h, 1) + "\" width=\"" + Fixed(barW * 0.92, 1) + "\" height=\"" +
                   Fixed(h, 1) + "\" fill=\"" + series[s].colour + "\"><title>" +
                   EscapeHtml(axis + " " + labels[l] + " " + series[s].name) + ": " +
                   Fixed(v, v == std::floor(v) ? 0 : 1) + unit + "</title></rect>";
        }
        if (labels.size() <= 20 || l % ((labels.size() + 19) / 20) == 0)
            svg += "<text x=\"" + Fixed(gx + groupW * 0.4, 1) + "\" y=\"" + std::to_string(top + plotH + 16) +
                   "\" class=\"axis\" text-anchor=\"middle\">" + EscapeHtml(labels[l]) + "</text>";
    }
    svg += "<text x=\"" + std::to_string(left + plotW / 2) + "\" y=\"" + std::to_string(height - 4) +
           "\" class=\"axis\" text-anchor=\"middle\">" + EscapeHtml(axis) + "</text>";
    int lx = left;
    for (const Series& s : series) {
        svg += "<rect x=\"" + std::to_string(lx) + "\" y=\"8\" width=\"12\" height=\"12\" fill=\"" +
               s.colour + "\"/>";
        svg += "<text x=\"" + std::to_string(lx + 16) + "\" y=\"18\" class=\"legend\">" + EscapeHtml(s.name) +
               "</text>";
        lx += 24 + static_cast<int>(s.name.size()) * 8;
    }
    svg += "</svg></figure>";
    return svg;
}

std::string Percent(std::uint64_t part, std::uint64_t of) {
    return of ? Fixed(100.0 * static_cast<double>(part) / static_cast<double>(of), 0) + "%"
              : std::string("–");
}

std::string Cell(const std::string& text, const char* cls = nullptr) {
    return std::string(cls ? "<td class=\"" + std::string(cls) + "\">" : "<td>") + EscapeHtml(text) + "</td>";
}

}  // namespace

// Reads the source once and writes to a separate string, so the ampersand of an entity just
// written is not escaped again. Quotes are covered because BarChart also puts titles into
// attribute values. Bytes of multi-byte UTF-8 characters match none of the cases and pass through
// unchanged.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

ReportData BuildReport(EventStore& store) {
    ReportData report;
    Builder builder(report);
    store.ForEachByInstall([&](const ReportRow& row) { builder.Visit(row); });
    builder.Finish();
    report.Totals = store.Totals();
    report.Refused = store.RefusedByReason();
    return report;
}

std::string RenderReportHtml(const ReportData& data) {
    const auto& L = data.Levels;
    std::string html = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vantrel players and levels report</title>
<style>
body{font:14px/1.4 system-ui,sans-serif;margin:24px auto;max-width:980px;color:#1d2330;background:#f6f7fb;padding:0 12px}
h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:22px 0 8px}p.sub{color:#5a6275;margin:0 0 16px}
.cards{display:flex;gap:12px;flex-wrap:wrap;margin-bottom:16px}.card{background:#fff;border-radius:8px;padding:10px 14px;box-shadow:0 1px 2px #0002}
.card b{display:block;font-size:20px}figure{background:#fff;border-radius:8px;margin:0 0 16px;padding:10px;box-shadow:0 1px 2px #0002}
figcaption{font-weight:600;margin-bottom:4px}svg{width:100%;height:auto}.grid{stroke:#e3e6ee}.axis{font-size:11px;fill:#5a6275}.legend{font-size:12px;fill:#1d2330}
.scroll{overflow-x:auto;margin-bottom:16px}table{border-collapse:collapse;width:100%;background:#fff;border-radius:8px;box-shadow:0 1px 2px #0002}
th,td{padding:6px 8px;text-align:right;border-bottom:1px solid #eceef4;white-space:nowrap}th{background:#eef1f8}td.file,th.file{text-align:left}
</style></head><body>
<h1>Players and levels report</h1><p class="sub">From the events the collector stored, each counted once. Days are UTC; "today" is the newest event.</p>
<div class="cards">)";
    auto card = [&](const std::string& label, const std::string& value, const std::string& id) {
        html += "<div class=\"card\" id=\"" + id + "\"><b>" + EscapeHtml(value) + "</b>" + EscapeHtml(label) +
                "</div>";
    };
    card("players", std::to_string(data.Players), "players");
    card("sessions", std::to_string(data.Sessions), "sessions");
    card(
        "sessions per player",
        data.Players ? Fixed(static_cast<double>(data.Sessions) / static_cast<double>(data.Players), 1) : "–",
        "sessions-per-player");
    card("median session (min)", Fixed(data.MedianSessionMs / 60000.0, 1), "session-length");
    card("events stored", std::to_string(data.Totals.Events), "events");
    card("duplicates received", std::to_string(data.Totals.Duplicates), "duplicates");
    card("events refused", std::to_string(data.Totals.Bad), "bad");
    html += "</div>";
    if (data.Players == 0) {
        html += "<p id=\"empty\">No events yet.</p></body></html>\n";
        return html;
    }

    // Players over time.
    std::vector<std::string> dayLabels;
    Series installs{"installs", "#4a7bd0", {}}, active{"active players", "#3aa76d", {}};
    double maxDay = 0;
    for (const auto& d : data.Days) {
        dayLabels.push_back(DayText(d.Day).substr(5));
        installs.values.push_back(static_cast<double>(d.Installs));
        active.values.push_back(static_cast<double>(d.Active));
        maxDay = std::max({maxDay, installs.values.back(), active.values.back()});
    }
    html += "<h2>Players</h2>";
    html += BarChart("Installs and active players per day", "day", dayLabels, {installs, active}, maxDay, "");
    html +=
        "<div class=\"scroll\"><table id=\"retention\"><thead><tr><th class=\"file\">install "
        "day</th><th>installs</th>"
        "<th>day 1</th><th>day 7</th></tr></thead><tbody>";
    for (const auto& c : data.Cohorts)
        html += "<tr>" + Cell(DayText(c.Day), "file") + Cell(std::to_string(c.Installs)) +
                Cell(c.Day1Known ? Percent(c.Day1, c.Installs) : "–") +
                Cell(c.Day7Known ? Percent(c.Day7, c.Installs) : "–") + "</tr>";
    html += "</tbody></table></div>";

    html +=
        "<h2>By platform and version</h2><div class=\"scroll\"><table id=\"segments\"><thead><tr><th "
        "class=\"file\">platform</th><th "
        "class=\"file\">version</th><th>players</th><th>sessions</th><th>starts</th>"
        "<th>wins</th><th>losses</th><th>quits</th><th>win rate</th><th>day 1</th><th>day "
        "7</th></tr></thead><tbody>";
    for (const auto& s : data.Segments)
        html += "<tr>" + Cell(s.Platform, "file") + Cell(s.Version, "file") +
                Cell(std::to_string(s.Installs)) + Cell(std::to_string(s.Sessions)) +
                Cell(std::to_string(s.Starts)) + Cell(std::to_string(s.Wins)) +
                Cell(std::to_string(s.Losses)) + Cell(std::to_string(s.Quits)) +
                Cell(Percent(s.Wins, s.Wins + s.Losses)) + Cell(Percent(s.Day1, s.Day1Of)) +
                Cell(Percent(s.Day7, s.Day7Of)) + "</tr>";
    html += "</tbody></table></div>";

    if (!L.empty()) {
        html += "<h2>Levels</h2>";
        std::vector<std::string> labels;
        Series starts{"starts", "#4a7bd0", {}}, wins{"wins", "#3aa76d", {}}, losses{"losses", "#d9534f", {}},
            quits{"quits", "#8c6bb1", {}}, rates{"win rate", "#3aa76d", {}},
            reached{"reached", "#4a7bd0", {}}, stopped{"stopped here", "#f0ad4e", {}};
        double maxCount = 0, maxPlayers = 0;
        for (const auto& s : L) {
            labels.push_back(std::to_string(s.Number));
            starts.values.push_back(static_cast<double>(s.Starts));
            wins.values.push_back(static_cast<double>(s.Wins));
            losses.values.push_back(static_cast<double>(s.Losses));
            quits.values.push_back(static_cast<double>(s.Quits));
            rates.values.push_back(s.WinRate * 100.0);
            reached.values.push_back(static_cast<double>(s.Players));
            stopped.values.push_back(static_cast<double>(s.StoppedHere));
            maxCount = std::max({maxCount, starts.values.back(), wins.values.back(), losses.values.back(),
                                 quits.values.back()});
            maxPlayers = std::max(maxPlayers, reached.values.back());
        }
        html += BarChart("Starts, wins, losses and quits per level", "level", labels,
                         {starts, wins, losses, quits}, maxCount, "");
        html += BarChart("Win rate per level", "level", labels, {rates}, 100.0, "%");
        html +=
            BarChart("Funnel: players who reached each level, and who stopped there (7 days without playing)",
                     "level", labels, {reached, stopped}, maxPlayers, "");
        html +=
            "<div class=\"scroll\"><table id=\"levels\"><thead><tr><th>level</th><th class=\"file\">file</th>"
            "<th>starts</th><th>wins</th><th>losses</th><th>win rate</th><th>quits</th><th>attempts to first "
            "win</th>"
            "<th>median moves</th><th>median time (s)</th><th>stars a win</th><th>hints</th><th>players</th>"
            "<th>stopped here</th><th class=\"file\">catalogue</th></tr></thead><tbody>";
        for (const auto& s : L) {
            html += "<tr><td>" + std::to_string(s.Number) + "</td><td class=\"file\">" + EscapeHtml(s.File) +
                    "</td><td>" + std::to_string(s.Starts) + "</td><td>" + std::to_string(s.Wins) +
                    "</td><td>" + std::to_string(s.Losses) + "</td>" +
                    Cell(Percent(s.Wins, s.Wins + s.Losses)) + Cell(std::to_string(s.Quits)) +
                    Cell(s.Wins ? Fixed(s.MedianAttemptsToWin, 1) : "–") + Cell(Fixed(s.MedianSwipes, 1)) +
                    Cell(Fixed(s.MedianDurationMs / 1000.0, 1)) + Cell(s.Wins ? Fixed(s.MeanStars, 1) : "–") +
                    Cell(std::to_string(s.Hints)) + Cell(std::to_string(s.Players)) +
                    Cell(std::to_string(s.StoppedHere)) + Cell(s.Catalogue, "file") + "</tr>";
        }
        html += "</tbody></table></div>";
    }
    if (!data.Daily.empty()) {
        std::vector<std::string> labels;
        Series players{"players", "#4a7bd0", {}}, winners{"winners", "#3aa76d", {}};
        double maxPlayers = 0;
        for (const auto& d : data.Daily) {
            labels.push_back(d.Date.substr(5));
            players.values.push_back(static_cast<double>(d.Players));
            winners.values.push_back(static_cast<double>(d.Winners));
            maxPlayers = std::max(maxPlayers, players.values.back());
        }
        html += "<h2>Daily level</h2>";
        html += BarChart("Players of each day's level, and who won it", "day", labels, {players, winners},
                         maxPlayers, "");
        html +=
            "<div class=\"scroll\"><table id=\"daily\"><thead><tr><th class=\"file\">day</th><th>players</th>"
            "<th>winners</th><th>wins</th><th>players who won</th></tr></thead><tbody>";
        for (const auto& d : data.Daily)
            html += "<tr>" + Cell(d.Date, "file") + Cell(std::to_string(d.Players)) +
                    Cell(std::to_string(d.Winners)) + Cell(std::to_string(d.Wins)) +
                    Cell(Percent(d.Winners, d.Players)) + "</tr>";
        html += "</tbody></table></div>";
    }
    if (!data.Refused.empty()) {
        html +=
            "<h2>Refused</h2><div class=\"scroll\"><table id=\"refused\"><thead><tr><th "
            "class=\"file\">reason</th>"
            "<th>count</th></tr></thead><tbody>";
        for (const auto& [reason, count] : data.Refused)
            html += "<tr>" + Cell(reason, "file") + Cell(std::to_string(count)) + "</tr>";
        html += "</tbody></table></div>";
    }
    html += "</body></html>\n";
    return html;
}

}  // namespace Collect

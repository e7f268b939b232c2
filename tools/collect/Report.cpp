#include "Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace Collect {

namespace {
using Json = nlohmann::json;

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", digits, value);
    return text;
}

struct Accumulator {
    std::uint64_t starts = 0, wins = 0, losses = 0;
    std::vector<double> swipes, durations;
    std::map<std::string, int> files;
    std::set<std::string> players;
    std::vector<double> stars;
    std::uint64_t threeStars = 0, hints = 0;
};

struct DailyAccumulator {
    std::set<std::string> players;
    std::uint64_t wins = 0;
};

std::string StringField(const Json& data, const char* name) {
    return data.contains(name) && data[name].is_string() ? data[name].get<std::string>() : std::string();
}

// Grouped bars: one group per level, one bar per series.
std::string BarChart(const std::string& title, const std::vector<LevelStats>& levels,
                     const std::vector<std::pair<std::string, std::string>>& series,
                     const std::vector<std::vector<double>>& values, double maxValue,
                     const std::string& unit) {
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
    const size_t n = std::max<size_t>(1, levels.size());
    const double groupW = static_cast<double>(plotW) / static_cast<double>(n);
    const double barW = std::max(1.0, (groupW * 0.8) / static_cast<double>(series.size()));
    for (size_t l = 0; l < levels.size(); ++l) {
        const double gx = left + groupW * static_cast<double>(l) + groupW * 0.1;
        for (size_t s = 0; s < series.size(); ++s) {
            const double v = values[s][l];
            const double h = plotH * std::clamp(v / maxValue, 0.0, 1.0);
            svg += "<rect x=\"" + Fixed(gx + barW * static_cast<double>(s), 1) + "\" y=\"" +
                   Fixed(top + plotH - h, 1) + "\" width=\"" + Fixed(barW * 0.92, 1) + "\" height=\"" +
                   Fixed(h, 1) + "\" fill=\"" + series[s].second + "\"><title>level " +
                   std::to_string(levels[l].Number) + " " + EscapeHtml(series[s].first) + ": " +
                   Fixed(v, v == std::floor(v) ? 0 : 1) + unit + "</title></rect>";
        }
        if (levels.size() <= 40 || l % ((levels.size() + 39) / 40) == 0)
            svg += "<text x=\"" + Fixed(gx + groupW * 0.4, 1) + "\" y=\"" + std::to_string(top + plotH + 16) +
                   "\" class=\"axis\" text-anchor=\"middle\">" + std::to_string(levels[l].Number) + "</text>";
    }
    svg += "<text x=\"" + std::to_string(left + plotW / 2) + "\" y=\"" + std::to_string(height - 4) +
           "\" class=\"axis\" text-anchor=\"middle\">level</text>";
    int lx = left;
    for (const auto& [name, colour] : series) {
        svg += "<rect x=\"" + std::to_string(lx) + "\" y=\"8\" width=\"12\" height=\"12\" fill=\"" + colour +
               "\"/>";
        svg += "<text x=\"" + std::to_string(lx + 16) + "\" y=\"18\" class=\"legend\">" + EscapeHtml(name) +
               "</text>";
        lx += 24 + static_cast<int>(name.size()) * 8;
    }
    svg += "</svg></figure>";
    return svg;
}
}  // namespace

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
    std::map<int, Accumulator> levels;
    std::map<std::string, int> furthest;
    std::set<std::string> sessions;
    std::map<std::string, DailyAccumulator> daily;
    store.ForEach({"level_start", "level_finish", "hint_used"}, [&](const StoredEvent& e) {
        const Json data = Json::parse(e.Data, nullptr, false);
        if (!data.is_object() || !data.contains("level_number") || !data["level_number"].is_number_integer())
            return;
        const int number = data["level_number"].get<int>();
        const std::string file = StringField(data, "level_file");
        // The day's level is no step of the progression: it is counted by its date alone.
        if (StringField(data, "mode") == "daily") {
            if (!file.starts_with("daily-") || file.size() < 16) return;
            DailyAccumulator& d = daily[file.substr(6, 10)];
            if (e.Name == "level_start") d.players.insert(e.InstallId);
            if (e.Name == "level_finish" && StringField(data, "result") == "win") ++d.wins;
            return;
        }
        Accumulator& a = levels[number];
        if (e.Name == "hint_used") {
            ++a.hints;
            return;
        }
        if (data.contains("level_file") && data["level_file"].is_string())
            ++a.files[data["level_file"].get<std::string>()];
        sessions.insert(e.InstallId + "/" + e.SessionId);
        if (e.Name == "level_start") {
            ++a.starts;
            a.players.insert(e.InstallId);
            auto [it, fresh] = furthest.emplace(e.InstallId, number);
            if (!fresh) it->second = std::max(it->second, number);
            return;
        }
        const std::string result =
            data.contains("result") && data["result"].is_string() ? data["result"].get<std::string>() : "";
        if (result == "win")
            ++a.wins;
        else if (result == "lose")
            ++a.losses;
        else
            return;
        if (data.contains("swipes") && data["swipes"].is_number())
            a.swipes.push_back(data["swipes"].get<double>());
        if (data.contains("duration_ms") && data["duration_ms"].is_number())
            a.durations.push_back(data["duration_ms"].get<double>());
        if (result == "win" && data.contains("stars") && data["stars"].is_number_integer()) {
            a.stars.push_back(data["stars"].get<double>());
            a.threeStars += data["stars"].get<int>() == 3 ? 1 : 0;
        }
    });
    std::map<int, std::uint64_t> stopped;
    for (const auto& [player, level] : furthest) ++stopped[level];
    for (auto& [number, a] : levels) {
        LevelStats s;
        s.Number = number;
        int best = 0;
        for (const auto& [file, count] : a.files)
            if (count > best) best = count, s.File = file;
        s.Starts = a.starts;
        s.Wins = a.wins;
        s.Losses = a.losses;
        const std::uint64_t finished = a.wins + a.losses;
        s.WinRate = finished ? static_cast<double>(a.wins) / static_cast<double>(finished) : 0.0;
        s.MedianSwipes = Median(a.swipes);
        s.MedianDurationMs = Median(a.durations);
        s.Players = a.players.size();
        s.StoppedHere = stopped[number];
        double stars = 0;
        for (double v : a.stars) stars += v;
        s.MeanStars = a.stars.empty() ? 0.0 : stars / static_cast<double>(a.stars.size());
        s.ThreeStarWins = a.threeStars;
        s.HintsUsed = a.hints;
        report.Levels.push_back(s);
    }
    for (const auto& [date, d] : daily) report.Daily.push_back({date, d.players.size(), d.wins});
    report.Totals = store.Totals();
    report.Players = furthest.size();
    report.Sessions = sessions.size();
    return report;
}

std::string RenderReportHtml(const ReportData& data) {
    const auto& L = data.Levels;
    std::string html = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vantrel levels report</title>
<style>
body{font:14px/1.4 system-ui,sans-serif;margin:24px auto;max-width:800px;color:#1d2330;background:#f6f7fb}
h1{font-size:22px;margin:0 0 4px}p.sub{color:#5a6275;margin:0 0 16px}
.cards{display:flex;gap:12px;flex-wrap:wrap;margin-bottom:16px}.card{background:#fff;border-radius:8px;padding:10px 14px;box-shadow:0 1px 2px #0002}
.card b{display:block;font-size:20px}figure{background:#fff;border-radius:8px;margin:0 0 16px;padding:10px;box-shadow:0 1px 2px #0002}
figcaption{font-weight:600;margin-bottom:4px}svg{width:100%;height:auto}.grid{stroke:#e3e6ee}.axis{font-size:11px;fill:#5a6275}.legend{font-size:12px;fill:#1d2330}
table{border-collapse:collapse;width:100%;background:#fff;border-radius:8px;overflow:hidden;box-shadow:0 1px 2px #0002}
th,td{padding:6px 8px;text-align:right;border-bottom:1px solid #eceef4}th{background:#eef1f8}td.file,th.file{text-align:left}
</style></head><body>
<h1>Levels report</h1><p class="sub">From the events the collector stored, each counted once.</p>
<div class="cards">)";
    auto card = [&](const std::string& label, const std::string& value, const std::string& id) {
        html += "<div class=\"card\" id=\"" + id + "\"><b>" + EscapeHtml(value) + "</b>" + EscapeHtml(label) +
                "</div>";
    };
    card("players", std::to_string(data.Players), "players");
    card("sessions", std::to_string(data.Sessions), "sessions");
    card("events stored", std::to_string(data.Totals.Events), "events");
    card("duplicates received", std::to_string(data.Totals.Duplicates), "duplicates");
    card("events refused", std::to_string(data.Totals.Bad), "bad");
    html += "</div>";
    if (L.empty()) {
        html += "<p id=\"empty\">No level events yet.</p></body></html>\n";
        return html;
    }
    double maxCount = 0;
    std::vector<double> starts, wins, losses, rates, reached, stopped;
    for (const auto& s : L) {
        starts.push_back(static_cast<double>(s.Starts));
        wins.push_back(static_cast<double>(s.Wins));
        losses.push_back(static_cast<double>(s.Losses));
        rates.push_back(s.WinRate * 100.0);
        reached.push_back(static_cast<double>(s.Players));
        stopped.push_back(static_cast<double>(s.StoppedHere));
        maxCount = std::max({maxCount, starts.back(), wins.back(), losses.back()});
    }
    double maxPlayers = 0;
    for (double v : reached) maxPlayers = std::max(maxPlayers, v);
    html += BarChart("Starts, wins and losses per level", L,
                     {{"starts", "#4a7bd0"}, {"wins", "#3aa76d"}, {"losses", "#d9534f"}},
                     {starts, wins, losses}, maxCount, "");
    html += BarChart("Win rate per level", L, {{"win rate", "#3aa76d"}}, {rates}, 100.0, "%");
    html +=
        BarChart("Funnel: players who reached each level, and who stopped there", L,
                 {{"reached", "#4a7bd0"}, {"stopped here", "#f0ad4e"}}, {reached, stopped}, maxPlayers, "");
    html +=
        "<table id=\"levels\"><thead><tr><th>level</th><th "
        "class=\"file\">file</th><th>starts</th><th>wins</th>"
        "<th>losses</th><th>win rate</th><th>median swipes</th><th>median duration (s)</th><th>players</th>"
        "<th>stopped here</th><th>mean stars</th><th>3-star wins</th><th>hints</th></tr></thead><tbody>";
    for (const auto& s : L) {
        html += "<tr><td>" + std::to_string(s.Number) + "</td><td class=\"file\">" + EscapeHtml(s.File) +
                "</td><td>" + std::to_string(s.Starts) + "</td><td>" + std::to_string(s.Wins) + "</td><td>" +
                std::to_string(s.Losses) + "</td><td>" +
                (s.Wins + s.Losses ? Fixed(s.WinRate * 100.0, 0) + "%" : std::string("–")) + "</td><td>" +
                Fixed(s.MedianSwipes, 1) + "</td><td>" + Fixed(s.MedianDurationMs / 1000.0, 1) + "</td><td>" +
                std::to_string(s.Players) + "</td><td>" + std::to_string(s.StoppedHere) + "</td><td>" +
                (s.Wins ? Fixed(s.MeanStars, 1) : std::string("–")) + "</td><td>" +
                std::to_string(s.ThreeStarWins) + "</td><td>" + std::to_string(s.HintsUsed) + "</td></tr>";
    }
    html += "</tbody></table>";
    if (!data.Daily.empty()) {
        html +=
            "<h2>The day's level</h2><table id=\"daily\"><thead><tr><th "
            "class=\"file\">date</th><th>players</th>"
            "<th>wins</th></tr></thead><tbody>";
        for (const auto& d : data.Daily)
            html += "<tr><td class=\"file\">" + EscapeHtml(d.Date) + "</td><td>" + std::to_string(d.Players) +
                    "</td><td>" + std::to_string(d.Wins) + "</td></tr>";
        html += "</tbody></table>";
    }
    html += "</body></html>\n";
    return html;
}

}  // namespace Collect

/*
 * Turns a report into the text the collector takes and interprets the collector's answers.
 * BuildEvent makes one event as a flat JSON object of strings, IsEventText accepts just that shape
 * when events are read back, and BuildBody relies on it to paste the send time into each event
 * without parsing it. BodySize has to count the bytes BuildBody writes, so the two change
 * together. The rest finds device values for the envelope, checks names and addresses, and works
 * out from a status, a header and a failure count whether and when to send again.
 */
#include "platform/analytics/TrackerProtocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>

#include "platform/analytics/AnalyticsJson.h"
#include "platform/locale/Utf8.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#endif

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "0.0"
#endif
#ifndef VANTREL_BUILD
#define VANTREL_BUILD "unknown"
#endif

#ifdef __EMSCRIPTEN__
namespace {
// JavaScript inside: kept as written.
// clang-format off
EM_JS(char*, vantrel_page_timezone, (), {
    let zone = "";
    try { zone = Intl.DateTimeFormat().resolvedOptions().timeZone || ""; } catch (e) {}
    return stringToNewUTF8(zone);
});
// clang-format on
}  // namespace
#endif

namespace Platform::Tracker {

namespace {
using OrderedJson = nlohmann::ordered_json;
constexpr auto DUMP_ERRORS = nlohmann::ordered_json::error_handler_t::replace;

// Minus one gives compact output on one line, and line breaks inside values are escaped, which the
// journal's one record per line depends on. With DUMP_ERRORS broken UTF-8 becomes a replacement
// character instead of throwing.
std::string Dump(const OrderedJson& j) { return j.dump(-1, ' ', false, DUMP_ERRORS); }
}  // namespace

std::string TrackerVersion() {
#ifdef __EMSCRIPTEN__
    return "js-0.2.0";
#else
    return "cpp-0.2.0";
#endif
}

std::string GameVersion() { return VANTREL_VERSION; }
std::string GameBuild() { return VANTREL_BUILD; }

std::string UserAgent() {
    std::string agent = std::string("Vantrel/") + VANTREL_VERSION;
#ifndef __EMSCRIPTEN__
    struct utsname name {};
    if (::uname(&name) == 0)
        agent += std::string(" (") + name.sysname + " " + name.release + "; " + name.machine + ")";
#endif
    return agent;
}

namespace {
// "Area/City" names only: a path or a POSIX rule ("CET-1CEST") is no name a pipeline can look up.
bool IsZoneName(std::string_view zone) {
    if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.find("..") != std::string_view::npos)
        return false;
    // The plus is needed for names such as Etc/GMT+5. CET-1CEST has only permitted characters too
    // and is refused by the last condition, for want of a slash; UTC is the one name let through
    // without it.
    return std::all_of(zone.begin(), zone.end(),
                       [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' ||
                                  c == '-' || c == '+';
                       }) &&
           (zone.find('/') != std::string_view::npos || zone == "UTC");
}

#ifndef __EMSCRIPTEN__
// What follows ".../zoneinfo/" in a path; empty when it has none.
std::string AfterZoneinfo(std::string_view path) {
    constexpr std::string_view MARK = "zoneinfo/";
    const std::size_t at = path.rfind(MARK);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(at + MARK.size()));
}
#endif
}  // namespace

// Outside the browser the sources are tried in turn and the first value that passes IsZoneName
// wins, so an unusable TZ falls through to the system's link and then to the file. Empty means
// unknown, and BuildEvent then leaves tz out.
std::string LocalTimezone() {
#ifdef __EMSCRIPTEN__
    char* text = vantrel_page_timezone();
    std::string zone(text ? text : "");
    std::free(text);
    return IsZoneName(zone) ? zone : std::string();
#else
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view value(tz);
        if (value.front() == ':') value.remove_prefix(1);
        const std::string zone = value.front() == '/' ? AfterZoneinfo(value) : std::string(value);
        if (IsZoneName(zone)) return zone;
    }
    char target[PATH_MAX];
    // readlink writes no terminating zero, so its return value is the only length; it is negative
    // when the path is no link.
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof(target) - 1);
    if (n > 0) {
        const std::string zone = AfterZoneinfo(std::string_view(target, static_cast<std::size_t>(n)));
        if (IsZoneName(zone)) return zone;
    }
    std::ifstream file("/etc/timezone");
    std::string zone;
    if (std::getline(file, zone) && IsZoneName(zone)) return zone;
    return {};
#endif
}

std::string SizeText(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    return std::to_string(width) + "x" + std::to_string(height);
}

std::int64_t DeviceTimeMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string EventSchema(std::string_view name) {
    return std::string("iglu:") + EVENT_VENDOR + "/" + std::string(name) + "/jsonschema/1-0-0";
}

bool IsValidEventName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

namespace {
// A string of JSON text from `i` (at its opening quote), escapes and UTF-8 checked; `i` ends past it.
bool SkipJsonString(std::string_view t, std::size_t& i) {
    if (i >= t.size() || t[i] != '"') return false;
    ++i;
    while (i < t.size()) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '"') {
            ++i;
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            if (++i >= t.size()) return false;
            const char e = t[i];
            if (e == 'u') {
                // Here i stands on the u, so five characters must be left: the u and four hex
                // digits. The step of 5 below passes exactly these.
                if (t.size() - i <= 4) return false;
                for (std::size_t k = 1; k <= 4; ++k)
                    if (!std::isxdigit(static_cast<unsigned char>(t[i + k]))) return false;
                i += 5;
            } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
                ++i;
            } else {
                return false;
            }
            continue;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Past ASCII: one well-formed UTF-8 sequence, or the text is refused.
        const std::size_t length = Utf8SequenceLength(t, i);
        if (length == 0) return false;
        i += length;
    }
    return false;
}

void SkipSpace(std::string_view t, std::size_t& i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r')) ++i;
}

}  // namespace

// Accepts a flat object with at least one member and string values only, which is what BuildEvent
// writes: {"a":"1"} passes, {} and {"a":1} do not. The empty object has to fail because BuildBody
// puts a comma after the time it inserts. Spaces between the parts are skipped, a line break there
// is refused.
bool IsEventText(std::string_view text) {
    std::size_t i = 0;
    SkipSpace(text, i);
    if (i >= text.size() || text[i] != '{') return false;
    ++i;
    for (;;) {
        SkipSpace(text, i);
        if (!SkipJsonString(text, i)) return false;
        SkipSpace(text, i);
        if (i >= text.size() || text[i] != ':') return false;
        ++i;
        SkipSpace(text, i);
        if (!SkipJsonString(text, i)) return false;
        SkipSpace(text, i);
        if (i >= text.size()) return false;
        if (text[i] == '}') break;
        if (text[i] != ',') return false;
        ++i;
    }
    ++i;
    SkipSpace(text, i);
    return i == text.size();
}

std::string BuildEvent(const AnalyticsEvent& event, const Envelope& envelope, std::uint64_t seq) {
    OrderedJson data = AnalyticsParamsToJson(event.Params);
    // Set after the parameters, so a parameter of the same name cannot replace the queue's number.
    data["seq"] = seq;
    OrderedJson inner = OrderedJson::object();
    inner["schema"] = EventSchema(event.Name);
    inner["data"] = std::move(data);
    OrderedJson unstruct = OrderedJson::object();
    unstruct["schema"] = UNSTRUCT_SCHEMA;
    unstruct["data"] = std::move(inner);

    OrderedJson e = OrderedJson::object();
    e["e"] = "ue";
    e["eid"] = envelope.EventId;
    // Numbers are written as strings here and for vid because IsEventText refuses any other value
    // when the journal is read back.
    e["dtm"] = std::to_string(envelope.DeviceTimeMs);
    e["p"] = envelope.Platform;
    e["aid"] = APP_ID;
    e["tv"] = envelope.Version;
    e["duid"] = envelope.InstallId;
    e["sid"] = envelope.SessionId;
    e["vid"] = std::to_string(envelope.SessionIndex);
    const std::pair<const char*, const std::string*> device[] = {{"tz", &envelope.Timezone},
                                                                 {"lang", &envelope.Language},
                                                                 {"res", &envelope.Resolution},
                                                                 {"vp", &envelope.Viewport}};
    for (const auto& [key, value] : device)
        if (!value->empty()) e[key] = *value;
    OrderedJson application = OrderedJson::object();
    application["schema"] = APPLICATION_SCHEMA;
    application["data"] = {{"version", envelope.AppVersion}, {"build", envelope.AppBuild}};
    OrderedJson contexts = OrderedJson::object();
    contexts["schema"] = CONTEXTS_SCHEMA;
    contexts["data"] = OrderedJson::array({std::move(application)});
    // Both parts are dumped to text and stored as strings, so the last Dump escapes their quotes
    // and the event stays flat.
    e["co"] = Dump(contexts);
    e["ue_pr"] = Dump(unstruct);
    return Dump(e);
}

namespace {
const std::string& BodyHead() {
    static const std::string head = std::string("{\"schema\":\"") + PAYLOAD_SCHEMA + "\",\"data\":[";
    return head;
}
constexpr std::string_view BODY_TAIL = "]}";
}  // namespace

// "stm":"<13 digits>", in front of each event's own members.
constexpr std::size_t STM_BYTES = 22;

// An event {"e":"ue"} sent at 1700000000000 becomes {"stm":"1700000000000","e":"ue"}; the stored
// text itself carries no send time.
std::string BuildBody(const std::vector<std::string>& events, std::int64_t sendTimeMs) {
    std::size_t bytes = 0;
    for (const auto& e : events) bytes += e.size();
    const std::string stm = "\"stm\":\"" + std::to_string(sendTimeMs) + "\"";
    std::string body;
    body.reserve(BodySize(bytes, events.size()));
    body += BodyHead();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) body += ',';
        const std::string& event = events[i];
        // Every queued event is a JSON object with members (IsEventText): the time goes first in it.
        if (event.size() > 1 && event.front() == '{') {
            body += '{';
            body += stm;
            body += ',';
            body.append(event, 1);
        } else {
            body += event;
        }
    }
    body += BODY_TAIL;
    return body;
}

// STM_BYTES is 7 for the key up to the opening quote of its value, 13 digits, the closing quote
// and the comma. Two events of 100 bytes thus add 200 + 44 + 1 to head and tail. The test for zero
// keeps the unsigned count of commas from wrapping round.
std::size_t BodySize(std::size_t eventBytes, std::size_t eventCount) {
    return BodyHead().size() + BODY_TAIL.size() + eventBytes + eventCount * STM_BYTES +
           (eventCount ? eventCount - 1 : 0);
}

std::optional<std::string> PostUrl(std::string_view collector) {
    std::string url(collector);
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    const std::size_t schemeEnd = url.find("://");
    if (!http || url.size() <= schemeEnd + 3) return std::nullopt;
    for (char c : url)
        if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20)
            return std::nullopt;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + POST_PATH;
}

std::string RedactUrl(std::string_view url) {
    std::string text(url);
    const std::size_t scheme = text.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = text.find_first_of("/?#", start);
    // The last @ before the path counts, so a password that contains one is hidden whole:
    // user:p@w@host/x becomes ***@host/x. An @ further on, in the path or query, is left alone.
    const std::size_t at = text.rfind('@', end == std::string::npos ? text.size() : end);
    if (at != std::string::npos && at >= start) text.replace(start, at - start + 1, "***@");
    return text;
}

// A status of 0 is retried like 429 and anything from 500 up; the remaining ones, redirects and
// 404 included, are a Drop.
Verdict Judge(long status) {
    if (status >= 200 && status < 300) return Verdict::Sent;
    if (status == 0 || status == 429 || status >= 500) return Verdict::Retry;
    return Verdict::Drop;
}

std::optional<double> ParseRetryAfter(std::string_view header, std::int64_t nowSeconds) {
    while (!header.empty() && std::isspace(static_cast<unsigned char>(header.front())))
        header.remove_prefix(1);
    while (!header.empty() && std::isspace(static_cast<unsigned char>(header.back())))
        header.remove_suffix(1);
    if (header.empty()) return std::nullopt;
    // The first character picks the form. The seconds must fill the whole header: 120 gives 120,
    // while 120s or a number too large for the type gives nothing.
    if (std::isdigit(static_cast<unsigned char>(header.front()))) {
        long long seconds = 0;
        auto r = std::from_chars(header.data(), header.data() + header.size(), seconds);
        if (r.ec != std::errc() || r.ptr != header.data() + header.size() || seconds < 0) return std::nullopt;
        return static_cast<double>(seconds);
    }
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string text(header);
    char month[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d GMT", &day, month, &year, &hour, &minute,
                    &second) != 6)
        return std::nullopt;
    int mon = -1;
    for (int i = 0; i < 12; ++i)
        if (std::string_view(month) == MONTHS[i]) mon = i;
    if (mon < 0) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, as the header means them; mktime would shift the result by
    // the device's zone. A date already past gives 0, not a negative wait.
    const std::int64_t at = static_cast<std::int64_t>(timegm(&tm));
    return static_cast<double>(std::max<std::int64_t>(0, at - nowSeconds));
}

std::chrono::milliseconds Backoff::Delay(int failures, double unit, std::optional<double> retryAfterSeconds) {
    // The first failure shifts by 0 and has BASE as its ceiling, the third four times BASE, until
    // MAX caps it. The clamp keeps a count of zero or a very long run of failures from shifting by
    // a negative or too large amount.
    const int shift = std::clamp(failures - 1, 0, 20);
    const long long ceiling = std::min<long long>(MAX.count(), BASE.count() << shift);
    unit = std::clamp(unit, 0.0, 1.0);
    // unit spreads the wait over the upper half: with a ceiling of 8000, a unit of 0 gives 4000,
    // 0.5 gives 6000 and 1 gives 8000.
    long long wait =
        ceiling / 2 + static_cast<long long>(std::llround(unit * static_cast<double>(ceiling - ceiling / 2)));
    if (retryAfterSeconds) {
        // The collector's wish wins, within reason: an hour at most.
        const long long asked =
            static_cast<long long>(std::ceil(std::min(*retryAfterSeconds, 3600.0) * 1000.0));
        // The longer wait is taken, so the header can delay the next try but never bring it
        // forward: 120 seconds asked gives at least 120000 ms.
        wait = std::max(wait, asked);
    }
    return std::chrono::milliseconds(wait);
}

}  // namespace Platform::Tracker

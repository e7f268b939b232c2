// The tracker protocol the game speaks to a collector (Snowplow's tp2): how one event and a batch of
// them are written, where they are posted, and how an answer is judged (sent, retry later, drop).
// It owns the wire format and the retry rule; queues, threads and HTTP live elsewhere.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace Platform::Tracker {

inline constexpr const char* PAYLOAD_SCHEMA =
    "iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4";
inline constexpr const char* UNSTRUCT_SCHEMA =
    "iglu:com.snowplowanalytics.snowplow/unstruct_event/jsonschema/1-0-0";
inline constexpr const char* CONTEXTS_SCHEMA =
    "iglu:com.snowplowanalytics.snowplow/contexts/jsonschema/1-0-0";
// The protocol's own entity for the application's version and build, sent with every event.
inline constexpr const char* APPLICATION_SCHEMA =
    "iglu:com.snowplowanalytics.snowplow/application/jsonschema/1-0-0";
inline constexpr const char* EVENT_VENDOR = "app.vantrel";
inline constexpr const char* POST_PATH = "/com.snowplowanalytics.snowplow/tp2";
inline constexpr const char* PIXEL_PATH = "/i";
inline constexpr const char* APP_ID = "vantrel";
inline constexpr std::size_t MAX_BATCH_EVENTS = 50;
inline constexpr std::size_t MAX_BATCH_BYTES = 64 * 1024;
// Reported once sending works again when the full queue had to drop its oldest events.
inline constexpr const char* DROPPED_EVENT = "analytics_dropped";

// The tracker's name and version, sent as tv: "cpp-0.2.0" natively, "js-0.2.0" in the browser.
std::string TrackerVersion();
// The game's version and build (the commit it was built from), sent in the application entity.
std::string GameVersion();
std::string GameBuild();
// The User-Agent of the native sender: the game, its version and the system it runs on.
std::string UserAgent();
// The device's time zone as an IANA name; empty when the system does not say.
std::string LocalTimezone();
// "WIDTHxHEIGHT"; empty unless both are positive.
std::string SizeText(int width, int height);
// Milliseconds since the Unix epoch, from the device's clock.
std::int64_t DeviceTimeMs();

// Everything around an event that is not its own data. Empty strings are left out of the event.
struct Envelope {
    std::string EventId;                     // eid: a new UUID v4 per event
    std::string InstallId;                   // duid
    std::string SessionId;                   // sid
    std::int64_t SessionIndex = 0;           // vid
    std::int64_t DeviceTimeMs = 0;           // dtm
    std::string Platform;                    // p: "pc" or "web"
    std::string Version = TrackerVersion();  // tv: the tracker, not the game
    std::string Timezone;                    // tz: an IANA name such as "Europe/Berlin"
    std::string Language;                    // lang: the language the game shows
    std::string Resolution;                  // res: the screen, "WIDTHxHEIGHT"
    std::string Viewport;                    // vp: the window, "WIDTHxHEIGHT"
    std::string AppVersion = GameVersion();  // in the application entity of co
    std::string AppBuild = GameBuild();
};

// iglu:app.vantrel/<name>/jsonschema/1-0-0
std::string EventSchema(std::string_view name);
// Names that can stand in a schema address: letters, digits, '_' and '-'.
bool IsValidEventName(std::string_view name);

// One event of a batch as compact JSON, every member a string; `seq` joins the event's own data after
// its parameters.
std::string BuildEvent(const AnalyticsEvent& event, const Envelope& envelope, std::uint64_t seq);
// Whether `text` is an event as BuildEvent writes it (one flat JSON object whose members are all
// strings, valid UTF-8): anything else would make the collector refuse the whole batch it went in.
bool IsEventText(std::string_view text);
// The body of a POST: {"schema": PAYLOAD_SCHEMA, "data": [events...]} from events already written by
// BuildEvent, each given the time it is sent (stm, milliseconds since the epoch) as its first member,
// so a collector can correct the time of events that waited offline.
std::string BuildBody(const std::vector<std::string>& events, std::int64_t sendTimeMs = DeviceTimeMs());
// The bytes a body adds around its events: BodySize(sizes) == BuildBody(events, t).size() for any t
// of 13 digits (every time from 2001 to 2286).
std::size_t BodySize(std::size_t eventBytes, std::size_t eventCount);

// Where the game posts: `collector` is a base address ("http://host:port" or with a path prefix);
// nothing when it is not an http(s) address.
std::optional<std::string> PostUrl(std::string_view collector);

// The address with any user name and password taken out, for log lines.
std::string RedactUrl(std::string_view url);

enum class Verdict { Sent, Retry, Drop };
// 2xx is sent; a network error (status 0), 429 and 5xx are retried; any other answer drops the batch.
Verdict Judge(long status);

// Retry-After as seconds to wait: a number of seconds or an HTTP date (IMF-fixdate), relative to `now`
// (seconds since the epoch). Nothing when the header is absent or unreadable.
std::optional<double> ParseRetryAfter(std::string_view header, std::int64_t nowSeconds);

// Exponential backoff with jitter: the n-th consecutive failure (from 1) waits a random time between
// half and all of min(MAX, BASE * 2^(n-1)), and never less than what the collector asked for.
struct Backoff {
    static constexpr std::chrono::milliseconds BASE{1000};
    static constexpr std::chrono::milliseconds MAX{60000};
    // `unit` is a random value in [0, 1].
    static std::chrono::milliseconds Delay(int failures, double unit,
                                           std::optional<double> retryAfterSeconds);
};

}  // namespace Platform::Tracker

// Where vantrel-collect keeps what it accepted: one row per event id (a second copy of an event only
// counts a duplicate), and the events it could not accept with the reason. SQLite by default,
// PostgreSQL on request; both behind this one interface. Every statement is parameterised.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Collect {

// One accepted event, taken apart.
struct StoredEvent {
    std::string EventId;              // eid
    std::string Kind;                 // e: "ue", "pv", "se", ...
    std::string Name;                 // the event's name: from its schema for "ue", else the kind
    std::string Schema;               // the self-describing event's schema ("" for other kinds)
    std::string Data;                 // the event's own data as JSON ("{}" when it has none)
    std::string Platform;             // p
    std::string AppId;                // aid
    std::string Version;              // tv: the tracker and its version
    std::string AppVersion;           // the application context's version (else the tracker's)
    std::string AppBuild;             // the application context's build
    std::string InstallId;            // duid
    std::string SessionId;            // sid
    std::int64_t SessionIndex = 0;    // vid
    std::int64_t DeviceTimeMs = 0;    // dtm: when the device made it
    std::int64_t ReceivedMs = 0;      // when the collector got it
    std::int64_t EventTimeMs = 0;     // the event's true time: dtm corrected by stm when sent
    std::optional<std::int64_t> Seq;  // the event data's "seq"
    std::string Payload;              // the event as received (JSON)
};

// An event or request the collector refused, kept as a sample.
struct Refused {
    std::string Reason;  // one of a short list of texts: refusals are counted by it
    std::string Detail;  // what exactly was wrong (may quote what was sent)
    std::string Payload;
};

// What the report reads of an event, valid during the visit only.
struct ReportRow {
    std::string_view Name, Data, Platform, AppVersion, InstallId, SessionId;
    std::int64_t TimeMs = 0;  // the event's true time (its device time for rows stored before that was kept)
};

struct InsertResult {
    std::uint64_t Inserted = 0;
    std::uint64_t Duplicates = 0;
};

struct StoreTotals {
    std::uint64_t Events = 0;      // distinct event ids
    std::uint64_t Duplicates = 0;  // copies received beyond the first
    std::uint64_t Bad = 0;         // events and requests refused, ever
};

// How many of the refused a store keeps as a sample (the newest); the rest are only counted.
inline constexpr std::uint64_t REFUSED_SAMPLE = 1000;

class EventStore {
public:
    virtual ~EventStore() = default;
    // How many Insert calls may run at once, each in a transaction of its own.
    virtual int ConcurrentInserts() const { return 1; }
    // Called when nothing waits to be stored: a moment for the store's own upkeep.
    virtual void Idle() {}
    // All of them in one transaction. False (with `error`) when the store failed: nothing is kept.
    virtual bool Insert(const std::vector<StoredEvent>& events, InsertResult& result, std::string& error) = 0;
    // Counts each by its reason and keeps it in the sample, which drops its oldest beyond
    // REFUSED_SAMPLE.
    virtual bool InsertBad(const std::vector<Refused>& refused, std::string& error) = 0;
    virtual StoreTotals Totals() = 0;
    // Refusals by reason, most first.
    virtual std::vector<std::pair<std::string, std::uint64_t>> RefusedByReason() = 0;
    // The sample, newest first.
    virtual std::vector<Refused> RefusedSample() = 0;
    // Removes every event of one install, and every kept refusal that names it, for good (the
    // space they took is overwritten).
    virtual bool Forget(const std::string& installId, std::uint64_t& removed, std::string& error) = 0;
    // Removes every event and kept refusal the collector received before `beforeMs` (Unix ms), for good.
    virtual bool Expire(std::int64_t beforeMs, std::uint64_t& removed, std::string& error) = 0;
    // Every stored event whose name is one of `names` (all when empty), in the order received.
    virtual void ForEach(const std::vector<std::string>& names,
                         const std::function<void(const StoredEvent&)>& visit) = 0;
    // Every stored event, an install's together and each install's in time order, streamed: the
    // report holds one install at a time.
    virtual void ForEachByInstall(const std::function<void(const ReportRow&)>& visit) = 0;
    // Copies received for one event id (0 when unknown).
    virtual std::uint64_t Copies(const std::string& eventId) = 0;
};

// Opens (and creates) an SQLite database file. Nothing (with `error`) when it cannot be opened.
// `cacheMb`: SQLite's page cache; a collector inserting at full speed wants more than a report does.
std::unique_ptr<EventStore> OpenSqliteStore(const std::string& file, std::string& error, int cacheMb = 8);
// Connects to PostgreSQL with a libpq connection string or postgresql:// URL and creates the tables
// when missing. Nothing (with `error`, never naming the password) when it fails. `writers`: the
// connections that insert side by side, beside the one that reads and removes.
std::unique_ptr<EventStore> OpenPostgresStore(const std::string& url, std::string& error, int writers = 2);

// The address with any password taken out, for log lines.
std::string RedactConnection(const std::string& url);

}  // namespace Collect

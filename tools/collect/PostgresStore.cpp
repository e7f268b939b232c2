#include <libpq-fe.h>

#include <mutex>
#include <regex>

#include "EventStore.h"

namespace Collect {

namespace {

constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS events (
  eid TEXT PRIMARY KEY,
  e TEXT NOT NULL,
  name TEXT NOT NULL,
  schema TEXT NOT NULL,
  data TEXT NOT NULL,
  p TEXT NOT NULL,
  aid TEXT NOT NULL,
  tv TEXT NOT NULL,
  duid TEXT NOT NULL,
  sid TEXT NOT NULL,
  vid BIGINT NOT NULL,
  dtm BIGINT NOT NULL,
  seq BIGINT,
  payload TEXT NOT NULL,
  received_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  copies BIGINT NOT NULL DEFAULT 1,
  n BIGSERIAL
);
CREATE INDEX IF NOT EXISTS events_name ON events(name);
CREATE TABLE IF NOT EXISTS bad_events (
  id BIGSERIAL PRIMARY KEY,
  reason TEXT NOT NULL,
  payload TEXT NOT NULL,
  received_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
)sql";

// (xmax = 0) is true for a row this statement inserted, false for one it updated.
constexpr const char* INSERT =
    "INSERT INTO events (eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, seq, payload) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11::bigint, $12::bigint, $13::bigint, $14) "
    "ON CONFLICT (eid) DO UPDATE SET copies = events.copies + 1 RETURNING (xmax = 0)";

struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        const auto status = PQresultStatus(r);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
};

class PostgresStore final : public EventStore {
public:
    explicit PostgresStore(PGconn* conn) : _conn(conn) {}
    ~PostgresStore() override { PQfinish(_conn); }

    bool Insert(const std::vector<StoredEvent>& events, InsertResult& result, std::string& error) override {
        std::lock_guard lock(_mutex);
        result = {};
        if (!Exec("BEGIN", error)) return false;
        for (const StoredEvent& e : events) {
            const std::string vid = std::to_string(e.SessionIndex);
            const std::string dtm = std::to_string(e.DeviceTimeMs);
            const std::string seq = e.Seq ? std::to_string(*e.Seq) : std::string();
            const char* values[14] = {e.EventId.c_str(),
                                      e.Kind.c_str(),
                                      e.Name.c_str(),
                                      e.Schema.c_str(),
                                      e.Data.c_str(),
                                      e.Platform.c_str(),
                                      e.AppId.c_str(),
                                      e.Version.c_str(),
                                      e.InstallId.c_str(),
                                      e.SessionId.c_str(),
                                      vid.c_str(),
                                      dtm.c_str(),
                                      e.Seq ? seq.c_str() : nullptr,
                                      e.Payload.c_str()};
            Result r(PQexecParams(_conn, INSERT, 14, nullptr, values, nullptr, nullptr, 0));
            if (!r.Ok() || PQntuples(r.r) != 1) {
                error = PQerrorMessage(_conn);
                Exec("ROLLBACK", error);
                return false;
            }
            if (std::string(PQgetvalue(r.r, 0, 0)) == "t")
                ++result.Inserted;
            else
                ++result.Duplicates;
        }
        if (Exec("COMMIT", error)) return true;
        Exec("ROLLBACK", error);
        return false;
    }

    bool InsertBad(const std::string& reason, const std::string& payload, std::string& error) override {
        std::lock_guard lock(_mutex);
        const char* values[2] = {reason.c_str(), payload.c_str()};
        Result r(PQexecParams(_conn, "INSERT INTO bad_events (reason, payload) VALUES ($1, $2)", 2, nullptr,
                              values, nullptr, nullptr, 0));
        if (r.Ok()) return true;
        error = PQerrorMessage(_conn);
        return false;
    }

    StoreTotals Totals() override {
        std::lock_guard lock(_mutex);
        StoreTotals t;
        Result events(PQexec(_conn, "SELECT COUNT(*), COALESCE(SUM(copies - 1), 0) FROM events"));
        if (events.Ok() && PQntuples(events.r) == 1) {
            t.Events = std::stoull(PQgetvalue(events.r, 0, 0));
            t.Duplicates = std::stoull(PQgetvalue(events.r, 0, 1));
        }
        Result bad(PQexec(_conn, "SELECT COUNT(*) FROM bad_events"));
        if (bad.Ok() && PQntuples(bad.r) == 1) t.Bad = std::stoull(PQgetvalue(bad.r, 0, 0));
        return t;
    }

    void ForEach(const std::vector<std::string>& names,
                 const std::function<void(const StoredEvent&)>& visit) override {
        std::lock_guard lock(_mutex);
        Result r(PQexec(
            _conn,
            "SELECT eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, seq, payload FROM events "
            "ORDER BY n"));
        if (!r.Ok()) return;
        for (int row = 0; row < PQntuples(r.r); ++row) {
            StoredEvent e;
            e.Name = PQgetvalue(r.r, row, 2);
            bool wanted = names.empty();
            for (const auto& n : names) wanted = wanted || n == e.Name;
            if (!wanted) continue;
            e.EventId = PQgetvalue(r.r, row, 0);
            e.Kind = PQgetvalue(r.r, row, 1);
            e.Schema = PQgetvalue(r.r, row, 3);
            e.Data = PQgetvalue(r.r, row, 4);
            e.Platform = PQgetvalue(r.r, row, 5);
            e.AppId = PQgetvalue(r.r, row, 6);
            e.Version = PQgetvalue(r.r, row, 7);
            e.InstallId = PQgetvalue(r.r, row, 8);
            e.SessionId = PQgetvalue(r.r, row, 9);
            e.SessionIndex = std::stoll(PQgetvalue(r.r, row, 10));
            e.DeviceTimeMs = std::stoll(PQgetvalue(r.r, row, 11));
            if (!PQgetisnull(r.r, row, 12)) e.Seq = std::stoll(PQgetvalue(r.r, row, 12));
            e.Payload = PQgetvalue(r.r, row, 13);
            visit(e);
        }
    }

    std::uint64_t Copies(const std::string& eventId) override {
        std::lock_guard lock(_mutex);
        const char* values[1] = {eventId.c_str()};
        Result r(PQexecParams(_conn, "SELECT copies FROM events WHERE eid = $1", 1, nullptr, values, nullptr,
                              nullptr, 0));
        if (!r.Ok() || PQntuples(r.r) != 1) return 0;
        return std::stoull(PQgetvalue(r.r, 0, 0));
    }

    bool Prepare(std::string& error) {
        Result r(PQexec(_conn, SCHEMA));
        if (r.Ok()) return true;
        error = PQerrorMessage(_conn);
        return false;
    }

private:
    bool Exec(const char* sql, std::string& error) {
        Result r(PQexec(_conn, sql));
        if (r.Ok()) return true;
        if (error.empty()) error = PQerrorMessage(_conn);
        return false;
    }

    std::mutex _mutex;
    PGconn* _conn;
};

}  // namespace

std::string RedactConnection(const std::string& url) {
    // postgresql://user:secret@host/db and key=value strings with password=...
    static const std::regex inUrl(R"(^([a-z]+://[^:/@]*):[^@/]*@)");
    static const std::regex inKeys(R"((password\s*=\s*)('[^']*'|\S+))");
    std::string text = std::regex_replace(url, inUrl, "$1:***@");
    return std::regex_replace(text, inKeys, "$1***");
}

std::unique_ptr<EventStore> OpenPostgresStore(const std::string& url, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names host and port, never the password.
        error = "cannot connect to PostgreSQL at '" + RedactConnection(url) +
                "': " + (conn ? PQerrorMessage(conn) : "out of memory");
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    // Our own notices ("relation already exists") are not news.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    auto store = std::make_unique<PostgresStore>(conn);
    if (!store->Prepare(error)) {
        error = "cannot prepare the PostgreSQL tables: " + error;
        return nullptr;
    }
    return store;
}

}  // namespace Collect

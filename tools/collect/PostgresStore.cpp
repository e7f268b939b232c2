#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string_view>
#include <unordered_map>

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
CREATE TABLE IF NOT EXISTS bad_events (
  id BIGSERIAL PRIMARY KEY,
  reason TEXT NOT NULL,
  payload TEXT NOT NULL,
  received_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS refused_counts (
  reason TEXT PRIMARY KEY,
  count BIGINT NOT NULL
);
ALTER TABLE events ADD COLUMN IF NOT EXISTS app_version TEXT NOT NULL DEFAULT '';
ALTER TABLE events ADD COLUMN IF NOT EXISTS app_build TEXT NOT NULL DEFAULT '';
ALTER TABLE events ADD COLUMN IF NOT EXISTS received_ms BIGINT NOT NULL DEFAULT 0;
ALTER TABLE events ADD COLUMN IF NOT EXISTS event_ms BIGINT NOT NULL DEFAULT 0;
ALTER TABLE bad_events ADD COLUMN IF NOT EXISTS detail TEXT NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS events_install_time ON events(duid, event_ms);
DROP INDEX IF EXISTS events_name;
CREATE INDEX IF NOT EXISTS events_received ON events(received_at);
)sql";

constexpr int FIELDS = 19;
// Rows per INSERT: each column goes as one array, so a statement's size is its rows' and the same
// prepared statement serves any number of them.
constexpr size_t ROWS_PER_STATEMENT = 2000;
constexpr const char* INSERT_NAME = "vantrel_insert_events";
// (xmax = 0) is true for a row this statement inserted, false for one it updated.
constexpr const char* INSERT_SQL =
    "INSERT INTO events (eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, seq, payload, "
    "app_version, app_build, received_ms, event_ms, copies) SELECT * FROM unnest($1::text[], $2::text[], "
    "$3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $8::text[], $9::text[], $10::text[], "
    "$11::bigint[], $12::bigint[], $13::bigint[], $14::text[], $15::text[], $16::text[], $17::bigint[], "
    "$18::bigint[], $19::bigint[]) ON CONFLICT (eid) DO UPDATE SET copies = events.copies + EXCLUDED.copies "
    "RETURNING eid, (xmax = 0)";

// One column of rows as an array literal: every text quoted, so no value can end an element. A
// text parameter ends at a NUL byte, as each text did when sent as a parameter of its own.
class ArrayLiteral {
public:
    void Text(const std::string& text) {
        _out += _out.empty() ? "{\"" : ",\"";
        for (const char c : text) {
            if (c == '\0') break;
            if (c == '"' || c == '\\') _out += '\\';
            _out += c;
        }
        _out += '"';
    }
    void Number(std::int64_t value) {
        _out += _out.empty() ? "{" : ",";
        _out += std::to_string(value);
    }
    void Null() { _out += _out.empty() ? "{NULL" : ",NULL"; }
    const char* Finish() {
        _out += _out.empty() ? "{}" : "}";
        return _out.c_str();
    }

private:
    std::string _out;
};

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

bool ExecOn(PGconn* conn, const char* sql, std::string& error) {
    Result r(PQexec(conn, sql));
    if (r.Ok()) return true;
    if (error.empty()) error = PQerrorMessage(conn);
    return false;
}

// One connection that inserts events. A server process runs one query at a time per connection, so
// the store keeps a few and inserts on whichever is free: batches from several writers are taken
// apart, checked against the unique index and written side by side.
struct Writer {
    PGconn* conn = nullptr;
    std::mutex mutex;
    bool prepared = false;  // the INSERT, on this connection
    ~Writer() { PQfinish(conn); }
};

class PostgresStore final : public EventStore {
public:
    explicit PostgresStore(PGconn* conn) : _conn(conn) {}
    ~PostgresStore() override { PQfinish(_conn); }

    void AddWriter(PGconn* conn) {
        _writers.push_back(std::make_unique<Writer>());
        _writers.back()->conn = conn;
    }

    int ConcurrentInserts() const override { return static_cast<int>(_writers.size()); }

    bool Insert(const std::vector<StoredEvent>& events, InsertResult& result, std::string& error) override {
        Writer* w = nullptr;
        for (auto& candidate : _writers)
            if (candidate->mutex.try_lock()) {
                w = candidate.get();
                break;
            }
        if (!w) {
            w = _writers[_next++ % _writers.size()].get();
            w->mutex.lock();
        }
        std::lock_guard lock(w->mutex, std::adopt_lock);
        // Two transactions that hold copies of the same events may each wait for the other's row;
        // the server ends one of them, which is then run again.
        for (int attempt = 1;; ++attempt) {
            bool deadlocked = false;
            error.clear();
            if (InsertOn(*w, events, result, error, deadlocked)) return true;
            if (!deadlocked || attempt == 3) return false;
        }
    }

    bool InsertOn(Writer& w, const std::vector<StoredEvent>& events, InsertResult& result, std::string& error,
                  bool& deadlocked) {
        PGconn* conn = w.conn;
        result = {};
        // A statement may not touch one row twice: copies within the batch are folded into one row
        // that carries how many came.
        std::vector<const StoredEvent*> unique;
        std::unordered_map<std::string, size_t> seen;
        std::vector<std::int64_t> copies;
        for (const StoredEvent& e : events) {
            auto [it, fresh] = seen.emplace(e.EventId, unique.size());
            if (fresh) {
                unique.push_back(&e);
                copies.push_back(1);
            } else {
                ++copies[it->second];
            }
        }
        if (!ExecOn(conn, "BEGIN", error)) return false;
        if (!w.prepared) {
            Result prepared(PQprepare(conn, INSERT_NAME, INSERT_SQL, FIELDS, nullptr));
            if (!prepared.Ok()) {
                error = PQerrorMessage(conn);
                ExecOn(conn, "ROLLBACK", error);
                return false;
            }
            w.prepared = true;
        }
        for (size_t start = 0; start < unique.size(); start += ROWS_PER_STATEMENT) {
            const size_t rows = std::min(ROWS_PER_STATEMENT, unique.size() - start);
            ArrayLiteral columns[FIELDS];
            for (size_t r = 0; r < rows; ++r) {
                const StoredEvent& e = *unique[start + r];
                columns[0].Text(e.EventId);
                columns[1].Text(e.Kind);
                columns[2].Text(e.Name);
                columns[3].Text(e.Schema);
                columns[4].Text(e.Data);
                columns[5].Text(e.Platform);
                columns[6].Text(e.AppId);
                columns[7].Text(e.Version);
                columns[8].Text(e.InstallId);
                columns[9].Text(e.SessionId);
                columns[10].Number(e.SessionIndex);
                columns[11].Number(e.DeviceTimeMs);
                if (e.Seq)
                    columns[12].Number(*e.Seq);
                else
                    columns[12].Null();
                columns[13].Text(e.Payload);
                columns[14].Text(e.AppVersion);
                columns[15].Text(e.AppBuild);
                columns[16].Number(e.ReceivedMs);
                columns[17].Number(e.EventTimeMs);
                columns[18].Number(copies[start + r]);
            }
            const char* values[FIELDS];
            for (int f = 0; f < FIELDS; ++f) values[f] = columns[f].Finish();
            Result r(PQexecPrepared(conn, INSERT_NAME, FIELDS, values, nullptr, nullptr, 0));
            if (!r.Ok() || static_cast<size_t>(PQntuples(r.r)) != rows) {
                const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
                deadlocked = state && std::string_view(state) == "40P01";
                error = PQerrorMessage(conn);
                ExecOn(conn, "ROLLBACK", error);
                return false;
            }
            for (int row = 0; row < PQntuples(r.r); ++row) {
                const std::int64_t came = copies[seen.at(PQgetvalue(r.r, row, 0))];
                if (std::string_view(PQgetvalue(r.r, row, 1)) == "t") {
                    ++result.Inserted;
                    result.Duplicates += static_cast<std::uint64_t>(came - 1);
                } else {
                    result.Duplicates += static_cast<std::uint64_t>(came);
                }
            }
        }
        if (ExecOn(conn, "COMMIT", error)) return true;
        ExecOn(conn, "ROLLBACK", error);
        return false;
    }

    bool InsertBad(const std::vector<Refused>& refused, std::string& error) override {
        std::lock_guard lock(_mutex);
        if (!Exec("BEGIN", error)) return false;
        for (const Refused& bad : refused) {
            const char* values[3] = {bad.Reason.c_str(), bad.Detail.c_str(), bad.Payload.c_str()};
            Result c(PQexecParams(
                _conn,
                "INSERT INTO refused_counts (reason, count) VALUES ($1, 1) ON CONFLICT (reason) DO "
                "UPDATE SET count = refused_counts.count + 1",
                1, nullptr, values, nullptr, nullptr, 0));
            Result r(PQexecParams(_conn,
                                  "INSERT INTO bad_events (reason, detail, payload) VALUES ($1, $2, $3)", 3,
                                  nullptr, values, nullptr, nullptr, 0));
            if (!c.Ok() || !r.Ok()) {
                error = PQerrorMessage(_conn);
                Exec("ROLLBACK", error);
                return false;
            }
        }
        const std::string keep = std::to_string(REFUSED_SAMPLE);
        const char* values[1] = {keep.c_str()};
        Result trim(PQexecParams(
            _conn, "DELETE FROM bad_events WHERE id <= (SELECT MAX(id) FROM bad_events) - $1::bigint", 1,
            nullptr, values, nullptr, nullptr, 0));
        if (trim.Ok() && Exec("COMMIT", error)) return true;
        if (error.empty()) error = PQerrorMessage(_conn);
        Exec("ROLLBACK", error);
        return false;
    }

    std::vector<std::pair<std::string, std::uint64_t>> RefusedByReason() override {
        std::lock_guard lock(_mutex);
        std::vector<std::pair<std::string, std::uint64_t>> out;
        Result r(PQexec(_conn, "SELECT reason, count FROM refused_counts ORDER BY count DESC, reason"));
        if (!r.Ok()) return out;
        for (int row = 0; row < PQntuples(r.r); ++row)
            out.emplace_back(PQgetvalue(r.r, row, 0), std::stoull(PQgetvalue(r.r, row, 1)));
        return out;
    }

    std::vector<Refused> RefusedSample() override {
        std::lock_guard lock(_mutex);
        std::vector<Refused> out;
        Result r(PQexec(_conn, "SELECT reason, detail, payload FROM bad_events ORDER BY id DESC"));
        if (!r.Ok()) return out;
        for (int row = 0; row < PQntuples(r.r); ++row)
            out.push_back({PQgetvalue(r.r, row, 0), PQgetvalue(r.r, row, 1), PQgetvalue(r.r, row, 2)});
        return out;
    }

    bool Forget(const std::string& installId, std::uint64_t& removed, std::string& error) override {
        std::lock_guard lock(_mutex);
        if (installId.empty()) return error = "no install id", false;
        return Remove("DELETE FROM events WHERE duid = $1",
                      "DELETE FROM bad_events WHERE strpos(payload, $1) > 0 OR strpos(detail, $1) > 0",
                      installId, removed, error);
    }

    bool Expire(std::int64_t beforeMs, std::uint64_t& removed, std::string& error) override {
        std::lock_guard lock(_mutex);
        return Remove(
            "DELETE FROM events WHERE (CASE WHEN received_ms > 0 THEN received_ms ELSE "
            "(extract(epoch FROM received_at) * 1000)::bigint END) < $1::bigint",
            "DELETE FROM bad_events WHERE received_at < to_timestamp($1::bigint / 1000.0)",
            std::to_string(beforeMs), removed, error);
    }

    StoreTotals Totals() override {
        std::lock_guard lock(_mutex);
        StoreTotals t;
        Result events(PQexec(_conn, "SELECT COUNT(*), COALESCE(SUM(copies - 1), 0) FROM events"));
        if (events.Ok() && PQntuples(events.r) == 1) {
            t.Events = std::stoull(PQgetvalue(events.r, 0, 0));
            t.Duplicates = std::stoull(PQgetvalue(events.r, 0, 1));
        }
        Result bad(PQexec(_conn, "SELECT COALESCE(SUM(count), 0) FROM refused_counts"));
        if (bad.Ok() && PQntuples(bad.r) == 1) t.Bad = std::stoull(PQgetvalue(bad.r, 0, 0));
        return t;
    }

    void ForEach(const std::vector<std::string>& names,
                 const std::function<void(const StoredEvent&)>& visit) override {
        std::lock_guard lock(_mutex);
        // Row by row: the report reads millions of events in the memory of one.
        if (!PQsendQuery(_conn,
                         "SELECT eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, seq, payload, "
                         "app_version, app_build, received_ms, event_ms FROM events ORDER BY n"))
            return;
        PQsetSingleRowMode(_conn);
        while (PGresult* raw = PQgetResult(_conn)) {
            Result r(raw);
            if (PQresultStatus(r.r) != PGRES_SINGLE_TUPLE) continue;
            StoredEvent e;
            e.Name = PQgetvalue(r.r, 0, 2);
            bool wanted = names.empty();
            for (const auto& n : names) wanted = wanted || n == e.Name;
            if (!wanted) continue;
            e.EventId = PQgetvalue(r.r, 0, 0);
            e.Kind = PQgetvalue(r.r, 0, 1);
            e.Schema = PQgetvalue(r.r, 0, 3);
            e.Data = PQgetvalue(r.r, 0, 4);
            e.Platform = PQgetvalue(r.r, 0, 5);
            e.AppId = PQgetvalue(r.r, 0, 6);
            e.Version = PQgetvalue(r.r, 0, 7);
            e.InstallId = PQgetvalue(r.r, 0, 8);
            e.SessionId = PQgetvalue(r.r, 0, 9);
            e.SessionIndex = std::stoll(PQgetvalue(r.r, 0, 10));
            e.DeviceTimeMs = std::stoll(PQgetvalue(r.r, 0, 11));
            if (!PQgetisnull(r.r, 0, 12)) e.Seq = std::stoll(PQgetvalue(r.r, 0, 12));
            e.Payload = PQgetvalue(r.r, 0, 13);
            e.AppVersion = PQgetvalue(r.r, 0, 14);
            e.AppBuild = PQgetvalue(r.r, 0, 15);
            e.ReceivedMs = std::stoll(PQgetvalue(r.r, 0, 16));
            e.EventTimeMs = std::stoll(PQgetvalue(r.r, 0, 17));
            visit(e);
        }
    }

    void ForEachByInstall(const std::function<void(const ReportRow&)>& visit) override {
        std::lock_guard lock(_mutex);
        if (!PQsendQuery(
                _conn,
                "SELECT name, data, p, app_version, duid, sid, CASE WHEN event_ms <> 0 THEN event_ms ELSE "
                "dtm END AS t FROM events ORDER BY duid, t, n"))
            return;
        PQsetSingleRowMode(_conn);
        while (PGresult* raw = PQgetResult(_conn)) {
            Result r(raw);
            if (PQresultStatus(r.r) != PGRES_SINGLE_TUPLE) continue;
            auto view = [&](int i) {
                return std::string_view(PQgetvalue(r.r, 0, i), static_cast<size_t>(PQgetlength(r.r, 0, i)));
            };
            ReportRow row;
            row.Name = view(0);
            row.Data = view(1);
            row.Platform = view(2);
            row.AppVersion = view(3);
            row.InstallId = view(4);
            row.SessionId = view(5);
            row.TimeMs = std::stoll(PQgetvalue(r.r, 0, 6));
            visit(row);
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
    // Deletes with both statements in one transaction, then VACUUM FULL rewrites the tables so the
    // removed rows are not left readable in the files.
    bool Remove(const char* events, const char* bad, const std::string& value, std::uint64_t& removed,
                std::string& error) {
        removed = 0;
        if (!Exec("BEGIN", error)) return false;
        const char* values[1] = {value.c_str()};
        for (const char* sql : {events, bad}) {
            Result r(PQexecParams(_conn, sql, 1, nullptr, values, nullptr, nullptr, 0));
            if (!r.Ok()) {
                error = PQerrorMessage(_conn);
                Exec("ROLLBACK", error);
                return false;
            }
            removed += std::stoull(PQcmdTuples(r.r));
        }
        return Exec("COMMIT", error) && Exec("VACUUM FULL events", error) &&
               Exec("VACUUM FULL bad_events", error);
    }

    bool Exec(const char* sql, std::string& error) { return ExecOn(_conn, sql, error); }

    std::mutex _mutex;
    PGconn* _conn;
    std::vector<std::unique_ptr<Writer>> _writers;
    std::atomic<size_t> _next{0};
};

}  // namespace

std::string RedactConnection(const std::string& url) {
    // postgresql://user:secret@host/db and key=value strings with password=...
    static const std::regex inUrl(R"(^([a-z]+://[^:/@]*):[^@/]*@)");
    static const std::regex inKeys(R"((password\s*=\s*)('[^']*'|\S+))");
    std::string text = std::regex_replace(url, inUrl, "$1:***@");
    return std::regex_replace(text, inKeys, "$1***");
}

std::unique_ptr<EventStore> OpenPostgresStore(const std::string& url, std::string& error, int writers) {
    auto connect = [&]() -> PGconn* {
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
        return conn;
    };
    PGconn* conn = connect();
    if (!conn) return nullptr;
    auto store = std::make_unique<PostgresStore>(conn);
    if (!store->Prepare(error)) {
        error = "cannot prepare the PostgreSQL tables: " + error;
        return nullptr;
    }
    for (int i = 0; i < std::max(1, writers); ++i) {
        PGconn* writer = connect();
        if (!writer) return nullptr;
        store->AddWriter(writer);
    }
    return store;
}

}  // namespace Collect

#include <libpq-fe.h>

#include <map>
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
// Rows per INSERT: one round trip carries this many events (and FIELDS times as many parameters,
// well under the protocol's 65535).
constexpr size_t ROWS_PER_STATEMENT = 500;

std::string InsertSql(size_t rows) {
    std::string sql =
        "INSERT INTO events (eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, seq, payload, "
        "app_version, app_build, received_ms, event_ms, copies) VALUES ";
    int n = 0;
    for (size_t r = 0; r < rows; ++r) {
        sql += r ? ",(" : "(";
        for (int f = 0; f < FIELDS; ++f) {
            ++n;
            sql += (f ? ",$" : "$") + std::to_string(n);
            if (f == 10 || f == 11 || f == 12 || f >= 16) sql += "::bigint";
        }
        sql += ")";
    }
    // (xmax = 0) is true for a row this statement inserted, false for one it updated.
    sql +=
        " ON CONFLICT (eid) DO UPDATE SET copies = events.copies + EXCLUDED.copies RETURNING eid, (xmax = 0)";
    return sql;
}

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
        if (!Exec("BEGIN", error)) return false;
        for (size_t start = 0; start < unique.size(); start += ROWS_PER_STATEMENT) {
            const size_t rows = std::min(ROWS_PER_STATEMENT, unique.size() - start);
            std::vector<std::string> numbers;
            numbers.reserve(rows * 6);
            std::vector<const char*> values;
            values.reserve(rows * FIELDS);
            for (size_t r = 0; r < rows; ++r) {
                const StoredEvent& e = *unique[start + r];
                numbers.push_back(std::to_string(e.SessionIndex));
                numbers.push_back(std::to_string(e.DeviceTimeMs));
                numbers.push_back(e.Seq ? std::to_string(*e.Seq) : std::string());
                numbers.push_back(std::to_string(e.ReceivedMs));
                numbers.push_back(std::to_string(e.EventTimeMs));
                numbers.push_back(std::to_string(copies[start + r]));
            }
            for (size_t r = 0; r < rows; ++r) {
                const StoredEvent& e = *unique[start + r];
                const std::string* n = &numbers[r * 6];
                const char* row[FIELDS] = {e.EventId.c_str(),
                                           e.Kind.c_str(),
                                           e.Name.c_str(),
                                           e.Schema.c_str(),
                                           e.Data.c_str(),
                                           e.Platform.c_str(),
                                           e.AppId.c_str(),
                                           e.Version.c_str(),
                                           e.InstallId.c_str(),
                                           e.SessionId.c_str(),
                                           n[0].c_str(),
                                           n[1].c_str(),
                                           e.Seq ? n[2].c_str() : nullptr,
                                           e.Payload.c_str(),
                                           e.AppVersion.c_str(),
                                           e.AppBuild.c_str(),
                                           n[3].c_str(),
                                           n[4].c_str(),
                                           n[5].c_str()};
                values.insert(values.end(), row, row + FIELDS);
            }
            auto& sql = _insertSql[rows];
            if (sql.empty()) sql = InsertSql(rows);
            Result r(PQexecParams(_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0));
            if (!r.Ok() || static_cast<size_t>(PQntuples(r.r)) != rows) {
                error = PQerrorMessage(_conn);
                Exec("ROLLBACK", error);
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
        if (Exec("COMMIT", error)) return true;
        Exec("ROLLBACK", error);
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

    bool Exec(const char* sql, std::string& error) {
        Result r(PQexec(_conn, sql));
        if (r.Ok()) return true;
        if (error.empty()) error = PQerrorMessage(_conn);
        return false;
    }

    std::mutex _mutex;
    PGconn* _conn;
    std::map<size_t, std::string> _insertSql;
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

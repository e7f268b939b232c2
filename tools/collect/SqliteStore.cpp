/*
 * Keeps the collector's events and refusals in one SQLite file behind the EventStore interface.
 * OpenSqliteStore opens the connection, brings the tables up to date and hands it to a
 * SqliteStore, which prepares its five write statements once and runs each operation under one
 * mutex. Events go in by batch, one transaction each, and an event id already stored only raises
 * that row's copy count. Refusals add to a lasting count per reason and to a trimmed sample of
 * payloads. After a commit SQLite reports the log's length to the Checkpointer, whose own thread
 * and connection copy the log back into the database.
 */
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "EventStore.h"

namespace Collect {

namespace {

// Run at each open, so each statement must be harmless on a file that already has the tables. The
// primary key on eid is what makes a resent event a conflict instead of a second row.
// AUTOINCREMENT keeps refusal ids rising and never reused, which the trim by newest id relies on.
constexpr const char* SCHEMA = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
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
  vid INTEGER NOT NULL,
  dtm INTEGER NOT NULL,
  seq INTEGER,
  payload TEXT NOT NULL,
  received_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)),
  copies INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS bad_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reason TEXT NOT NULL,
  payload TEXT NOT NULL,
  received_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER))
);
CREATE TABLE IF NOT EXISTS refused_counts (
  reason TEXT PRIMARY KEY,
  count INTEGER NOT NULL
);
)sql";

// Columns added since the first tables: added to an older file when missing.
constexpr const char* ADDED_COLUMNS[] = {
    "ALTER TABLE events ADD COLUMN app_version TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE events ADD COLUMN app_build TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE events ADD COLUMN received_ms INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE events ADD COLUMN event_ms INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE bad_events ADD COLUMN detail TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE bad_events ADD COLUMN received_ms INTEGER NOT NULL DEFAULT 0",
};
// Run after ADDED_COLUMNS, because both indexes name columns that an older file gets only there.
constexpr const char* INDEXES = R"sql(
CREATE INDEX IF NOT EXISTS events_install_time ON events(duid, event_ms);
DROP INDEX IF EXISTS events_name;
CREATE INDEX IF NOT EXISTS events_received ON events(received_ms);
)sql";

// ForEach reads these by position, 0 to 17, so a column added or moved here must change its reads
// too.
constexpr const char* COLUMNS =
    "eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, seq, payload, app_version, app_build, "
    "received_ms, event_ms";

// Owns one prepared statement. A failed prepare leaves it null, which tests as false, and the
// reason stays on the connection for sqlite3_errmsg. Copying is barred because two owners would
// finalize the same statement twice.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return _stmt; }
    explicit operator bool() const { return _stmt != nullptr; }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// SQLITE_TRANSIENT makes SQLite take its own copy at once, so `text` may go away before the
// statement runs. Parameters count from 1, result columns from 0.
void BindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
// Bound without a copy: `text` outlives the statement's use of it, which a BindingsLent ends.
void LendText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}
// Ends the loan on each way out of the scope. A reset alone keeps the bindings, so without the
// clear the long-lived statement would go on pointing into strings the caller may have freed.
struct BindingsLent {
    sqlite3_stmt* s;
    ~BindingsLent() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// A NULL column gives an empty string. The text is fetched before its size, since
// sqlite3_column_bytes then counts the bytes of that same UTF-8 form.
std::string Column(sqlite3_stmt* s, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// The write-ahead log is copied back into the database on a connection and thread of its own. Left
// to itself SQLite does it inside whichever commit takes the log past its threshold, and every answer
// waiting on that transaction waits for the copy and its syncs too; here the writer's commit only
// appends to the log and syncs it. The log starts again from its beginning only when a transaction
// begins with all of it copied, which a busy writer rarely meets; so a writer with nothing to do
// waits for the copy under way and copies the rest (what the last commit added), and a writer that
// never pauses does the same past LIMIT_FRAMES, which bounds the log.
class Checkpointer {
public:
    static constexpr int CHECKPOINT_FRAMES = 1000;  // SQLite's own threshold
    static constexpr int LIMIT_FRAMES = 131072;     // 512 MB of 4 KB pages

    // On either failure the connection is closed, no thread starts and Ready() stays false; the
    // store then leaves checkpoints to SQLite.
    explicit Checkpointer(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // A failed open can still hand back a connection, which has to be closed.
            sqlite3_close_v2(_db);
            _db = nullptr;
            return;
        }
        sqlite3_busy_timeout(_db, 5000);
        // A connection finds the log only once it has read the database: until then a checkpoint
        // does nothing.
        if (sqlite3_exec(_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(_db);
            _db = nullptr;
            return;
        }
        // Started in the body, not the initializer list: the mutexes, condition and flags that Run
        // uses are declared after _thread and must exist first.
        _thread = std::thread([this] { Run(); });
    }
    ~Checkpointer() {
        {
            // The flag is set under the mutex so that Run cannot test it, miss the change and then
            // sleep through the notification. A copy under way is finished before the join
            // returns.
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        if (_thread.joinable()) _thread.join();
        sqlite3_close_v2(_db);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    bool Ready() const { return _db != nullptr; }

    // After each commit of the writer's connection, with the frames now in the log.
    static int Committed(void* self, sqlite3*, const char*, int frames) {
        // Runs on the committing thread, inside the store's own call, so it only records the
        // length and wakes the other thread. A result other than SQLITE_OK would surface as an
        // error of the statement that committed.
        auto* c = static_cast<Checkpointer*>(self);
        c->_frames = frames;
        if (frames >= CHECKPOINT_FRAMES) {
            {
                std::lock_guard lock(c->_mutex);
                // A flag and not a count: the commits made during one copy together ask for one
                // more pass.
                c->_due = true;
            }
            c->_wake.notify_one();
        }
        return SQLITE_OK;
    }

    // By the writer before a transaction (`idle`: when nothing waits to be stored).
    void CatchUp(sqlite3* writer, bool idle) {
        // With 5000 frames in the log an idle writer goes on to copy, while a busy one returns at
        // once and does so until 131072.
        if (_frames < (idle ? CHECKPOINT_FRAMES : LIMIT_FRAMES)) return;
        // SQLite lets one checkpoint run at a time and a passive one gives up when another holds
        // the lock; waiting here lets this one follow the background copy instead.
        std::lock_guard lock(_copying);
        int log = 0, copied = 0;
        // A passive checkpoint may copy only part of the log, for example while a reader still
        // needs older pages. The length is cleared only when all frames are copied, as the next
        // transaction can then start the log afresh; otherwise it stays and the next call tries
        // again.
        if (sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) ==
                SQLITE_OK &&
            log == copied)
            _frames = 0;
    }

private:
    void Run() {
        for (;;) {
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [&] { return _stop || _due; });
                if (_stop) return;
                // Cleared before the copy, so a commit that arrives during it sets the flag again
                // and gets its own pass. _mutex is released before copying too, or Committed would
                // wait for the disk.
                _due = false;
            }
            std::lock_guard copying(_copying);
            sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }

    sqlite3* _db = nullptr;
    std::thread _thread;
    // _mutex guards _due and _stop; _copying is held for the length of a checkpoint, by either
    // thread.
    std::mutex _mutex, _copying;
    std::condition_variable _wake;
    bool _due = false, _stop = false;
    std::atomic<int> _frames{0};
};

// The mutex is not recursive, so a visitor called from ForEach or ForEachByInstall must not call
// back into the store.
class SqliteStore final : public EventStore {
public:
    // Takes over `db` and closes it in the destructor. INSERT OR IGNORE leaves a stored event as
    // it is and reports no change, which tells Insert to run _again. A statement that fails to
    // prepare shows only in Ready, so that must be asked before any use.
    SqliteStore(sqlite3* db, const std::string& file)
        : _db(db),
          _insert(std::make_unique<Statement>(
              db,
              "INSERT OR IGNORE INTO events (eid, e, name, schema, data, p, aid, tv, duid, sid, vid, dtm, "
              "seq, payload, app_version, app_build, received_ms, event_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
              "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)")),
          _again(std::make_unique<Statement>(db, "UPDATE events SET copies = copies + 1 WHERE eid = ?1")),
          _bad(std::make_unique<Statement>(
              db, "INSERT INTO bad_events (reason, detail, payload, received_ms) VALUES (?1, ?2, ?3, ?4)")),
          _count(std::make_unique<Statement>(
              db,
              "INSERT INTO refused_counts (reason, count) VALUES (?1, 1) ON CONFLICT(reason) DO UPDATE SET "
              "count = count + 1")),
          _trim(std::make_unique<Statement>(
              db, "DELETE FROM bad_events WHERE id <= (SELECT MAX(id) FROM bad_events) - ?1")),
          _checkpointer(std::make_unique<Checkpointer>(file)) {
        // Without a connection of its own, SQLite checkpoints inside the commits as it always does.
        if (_checkpointer->Ready()) sqlite3_wal_hook(_db, &Checkpointer::Committed, _checkpointer.get());
    }
    ~SqliteStore() override {
        // The hook goes first, since it holds a bare pointer to the checkpointer that the next
        // line destroys.
        sqlite3_wal_hook(_db, nullptr, nullptr);
        _checkpointer.reset();
        // Statements go before the connection; the last connection to close checkpoints the rest.
        _insert.reset();
        _again.reset();
        _bad.reset();
        _count.reset();
        _trim.reset();
        sqlite3_close_v2(_db);
    }

    void Idle() override {
        std::lock_guard lock(_mutex);
        // The store's mutex is held while copying, so an insert that arrives meanwhile waits for
        // it.
        if (_checkpointer->Ready()) _checkpointer->CatchUp(_db, true);
    }

    // The write methods use the five statements without testing them, so a store that is not ready
    // must not be handed out.
    bool Ready(std::string& error) const {
        if (*_insert && *_again && *_bad && *_count && *_trim) return true;
        error = sqlite3_errmsg(_db);
        return false;
    }

    // Stores the whole batch or nothing; the counts in `result` are meaningful only when it
    // returns true. For a batch A, B, A with B already stored, the first A is inserted and the
    // other two are duplicates: Inserted 1, Duplicates 2, and A ends with 2 copies.
    bool Insert(const std::vector<StoredEvent>& events, InsertResult& result, std::string& error) override {
        std::lock_guard lock(_mutex);
        result = {};
        // Has to come before BEGIN: a connection cannot checkpoint inside its own write
        // transaction, and the log restarts only as a transaction begins.
        if (_checkpointer->Ready()) _checkpointer->CatchUp(_db, false);
        // IMMEDIATE takes the write lock now, so a wait for another writer happens here and not
        // halfway through the batch.
        if (!Exec("BEGIN IMMEDIATE", error)) return false;
        sqlite3_stmt* s = _insert->get();
        sqlite3_stmt* a = _again->get();
        const BindingsLent lentInsert{s}, lentAgain{a};
        for (const StoredEvent& e : events) {
            // A statement that has been stepped refuses new bindings until it is reset.
            sqlite3_reset(s);
            LendText(s, 1, e.EventId);
            LendText(s, 2, e.Kind);
            LendText(s, 3, e.Name);
            LendText(s, 4, e.Schema);
            LendText(s, 5, e.Data);
            LendText(s, 6, e.Platform);
            LendText(s, 7, e.AppId);
            LendText(s, 8, e.Version);
            LendText(s, 9, e.InstallId);
            LendText(s, 10, e.SessionId);
            sqlite3_bind_int64(s, 11, e.SessionIndex);
            sqlite3_bind_int64(s, 12, e.DeviceTimeMs);
            // Bindings survive the reset, so without the explicit null an event with no Seq would
            // be stored with the one before it.
            if (e.Seq)
                sqlite3_bind_int64(s, 13, *e.Seq);
            else
                sqlite3_bind_null(s, 13);
            LendText(s, 14, e.Payload);
            LendText(s, 15, e.AppVersion);
            LendText(s, 16, e.AppBuild);
            sqlite3_bind_int64(s, 17, e.ReceivedMs);
            sqlite3_bind_int64(s, 18, e.EventTimeMs);
            if (sqlite3_step(s) != SQLITE_DONE) return Rollback(error);
            // Zero changes means the event id was there already and the insert was ignored.
            if (sqlite3_changes(_db) > 0) {
                ++result.Inserted;
                continue;
            }
            ++result.Duplicates;
            sqlite3_reset(a);
            LendText(a, 1, e.EventId);
            if (sqlite3_step(a) != SQLITE_DONE) return Rollback(error);
        }
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail;
        // Rollback closes it and returns false.
        return Exec("COMMIT", error) || Rollback(error);
    }

    // Each refusal is written twice: to the count of its reason, which trimming does not touch,
    // and to the sample with its payload. Both are in one transaction, so they cannot drift apart
    // on a failure.
    bool InsertBad(const std::vector<Refused>& refused, std::string& error) override {
        std::lock_guard lock(_mutex);
        if (_checkpointer->Ready()) _checkpointer->CatchUp(_db, false);
        if (!Exec("BEGIN IMMEDIATE", error)) return false;
        const std::int64_t now = NowMs();
        for (const Refused& r : refused) {
            sqlite3_stmt* c = _count->get();
            sqlite3_reset(c);
            BindText(c, 1, r.Reason);
            if (sqlite3_step(c) != SQLITE_DONE) return Rollback(error);
            sqlite3_stmt* s = _bad->get();
            sqlite3_reset(s);
            BindText(s, 1, r.Reason);
            BindText(s, 2, r.Detail);
            BindText(s, 3, r.Payload);
            sqlite3_bind_int64(s, 4, now);
            if (sqlite3_step(s) != SQLITE_DONE) return Rollback(error);
        }
        // Trims by id and not by number of rows: for a sample of 100 and a newest id of 250, ids
        // up to 150 go. Where Forget or Expire has left gaps, fewer than 100 remain.
        sqlite3_stmt* t = _trim->get();
        sqlite3_reset(t);
        sqlite3_bind_int64(t, 1, static_cast<std::int64_t>(REFUSED_SAMPLE));
        if (sqlite3_step(t) != SQLITE_DONE) return Rollback(error);
        return Exec("COMMIT", error) || Rollback(error);
    }

    std::vector<std::pair<std::string, std::uint64_t>> RefusedByReason() override {
        std::lock_guard lock(_mutex);
        std::vector<std::pair<std::string, std::uint64_t>> out;
        // A failed prepare yields an empty list, the same as no refusals.
        Statement s(_db, "SELECT reason, count FROM refused_counts ORDER BY count DESC, reason");
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            out.emplace_back(Column(s.get(), 0),
                             static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 1)));
        return out;
    }

    std::vector<Refused> RefusedSample() override {
        std::lock_guard lock(_mutex);
        std::vector<Refused> out;
        Statement s(_db, "SELECT reason, detail, payload FROM bad_events ORDER BY id DESC");
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            out.push_back({Column(s.get(), 0), Column(s.get(), 1), Column(s.get(), 2)});
        return out;
    }

    bool Forget(const std::string& installId, std::uint64_t& removed, std::string& error) override {
        std::lock_guard lock(_mutex);
        removed = 0;
        // An empty id must stop here: instr finds an empty string in any text, so the second
        // statement would delete the whole sample.
        if (installId.empty()) return error = "no install id", false;
        Statement events(_db, "DELETE FROM events WHERE duid = ?1");
        // Refusals have no install column, so the id is searched for as plain text in what was
        // kept of them. The counts by reason stay as they were.
        Statement bad(_db, "DELETE FROM bad_events WHERE instr(payload, ?1) > 0 OR instr(detail, ?1) > 0");
        return Remove(
            events, bad, [&](sqlite3_stmt* s) { BindText(s, 1, installId); }, removed, error);
    }

    // Deletes what was received strictly before `beforeMs`; a row received at that very
    // millisecond stays. Times are those of receipt, not the device's.
    bool Expire(std::int64_t beforeMs, std::uint64_t& removed, std::string& error) override {
        std::lock_guard lock(_mutex);
        removed = 0;
        // Rows from before the collector kept times in ms carry their seconds only.
        Statement events(
            _db,
            "DELETE FROM events WHERE (CASE WHEN received_ms > 0 THEN received_ms ELSE received_at * "
            "1000 END) < ?1");
        Statement bad(_db,
                      "DELETE FROM bad_events WHERE (CASE WHEN received_ms > 0 THEN received_ms ELSE "
                      "received_at * 1000 END) < ?1");
        return Remove(
            events, bad, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, beforeMs); }, removed, error);
    }

    StoreTotals Totals() override {
        std::lock_guard lock(_mutex);
        StoreTotals t;
        // The first copy is not a duplicate: rows with 1, 3 and 1 copies give 3 events and 2
        // duplicates.
        Statement events(_db, "SELECT COUNT(*), COALESCE(SUM(copies - 1), 0) FROM events");
        if (events && sqlite3_step(events.get()) == SQLITE_ROW) {
            t.Events = static_cast<std::uint64_t>(sqlite3_column_int64(events.get(), 0));
            t.Duplicates = static_cast<std::uint64_t>(sqlite3_column_int64(events.get(), 1));
        }
        // Summed from the counts by reason, so it includes refusals already trimmed from the
        // sample.
        Statement bad(_db, "SELECT COALESCE(SUM(count), 0) FROM refused_counts");
        if (bad && sqlite3_step(bad.get()) == SQLITE_ROW)
            t.Bad = static_cast<std::uint64_t>(sqlite3_column_int64(bad.get(), 0));
        return t;
    }

    // Visits events in rowid order; an empty `names` means all of them. The event passed holds its
    // own copies of the texts.
    void ForEach(const std::vector<std::string>& names,
                 const std::function<void(const StoredEvent&)>& visit) override {
        std::lock_guard lock(_mutex);
        Statement s(_db, (std::string("SELECT ") + COLUMNS + " FROM events ORDER BY rowid").c_str());
        if (!s) return;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            StoredEvent e;
            // The name is read first so that an unwanted row costs no copying of its payload and
            // other texts.
            e.Name = Column(s.get(), 2);
            bool wanted = names.empty();
            for (const auto& n : names) wanted = wanted || n == e.Name;
            if (!wanted) continue;
            e.EventId = Column(s.get(), 0);
            e.Kind = Column(s.get(), 1);
            e.Schema = Column(s.get(), 3);
            e.Data = Column(s.get(), 4);
            e.Platform = Column(s.get(), 5);
            e.AppId = Column(s.get(), 6);
            e.Version = Column(s.get(), 7);
            e.InstallId = Column(s.get(), 8);
            e.SessionId = Column(s.get(), 9);
            e.SessionIndex = sqlite3_column_int64(s.get(), 10);
            e.DeviceTimeMs = sqlite3_column_int64(s.get(), 11);
            // sqlite3_column_int64 reads NULL as 0, so the type is checked to keep a missing Seq
            // apart from a Seq of 0.
            if (sqlite3_column_type(s.get(), 12) != SQLITE_NULL) e.Seq = sqlite3_column_int64(s.get(), 12);
            e.Payload = Column(s.get(), 13);
            e.AppVersion = Column(s.get(), 14);
            e.AppBuild = Column(s.get(), 15);
            e.ReceivedMs = sqlite3_column_int64(s.get(), 16);
            e.EventTimeMs = sqlite3_column_int64(s.get(), 17);
            visit(e);
        }
    }

    // Sorting by install, then time, then rowid brings the rows of one install together, oldest
    // first, so a visitor can finish one install before the next begins. A row with no event_ms
    // falls back to the device's dtm.
    void ForEachByInstall(const std::function<void(const ReportRow&)>& visit) override {
        std::lock_guard lock(_mutex);
        Statement s(_db,
                    "SELECT name, data, p, app_version, duid, sid, CASE WHEN event_ms <> 0 THEN event_ms "
                    "ELSE dtm END "
                    "AS t FROM events ORDER BY duid, t, rowid");
        if (!s) return;
        // These views point into SQLite's memory for the current row and die at the next step, so
        // a visitor must copy the text it wants to keep.
        auto view = [&](int i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
            return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s.get(), i)))
                        : std::string_view();
        };
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            ReportRow row;
            row.Name = view(0);
            row.Data = view(1);
            row.Platform = view(2);
            row.AppVersion = view(3);
            row.InstallId = view(4);
            row.SessionId = view(5);
            row.TimeMs = sqlite3_column_int64(s.get(), 6);
            visit(row);
        }
    }

    // 1 for an event received once, one more for each repeat, and 0 when the id is unknown.
    std::uint64_t Copies(const std::string& eventId) override {
        std::lock_guard lock(_mutex);
        Statement s(_db, "SELECT copies FROM events WHERE eid = ?1");
        if (!s) return 0;
        BindText(s.get(), 1, eventId);
        return sqlite3_step(s.get()) == SQLITE_ROW
                   ? static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 0))
                   : 0;
    }

private:
    static std::int64_t NowMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }

    // Deletes with both statements in one transaction, then makes the space they took unreadable:
    // secure_delete zeroes the freed pages, the checkpoint empties the write-ahead log of the old
    // pages, and VACUUM gives the file back its size.
    bool Remove(Statement& events, Statement& bad, const std::function<void(sqlite3_stmt*)>& bind,
                std::uint64_t& removed, std::string& error) {
        if (!events || !bad) return error = sqlite3_errmsg(_db), false;
        Exec("PRAGMA secure_delete = ON", error);
        error.clear();
        if (!Exec("BEGIN IMMEDIATE", error)) return false;
        for (Statement* st : {&events, &bad}) {
            bind(st->get());
            if (sqlite3_step(st->get()) != SQLITE_DONE) return Rollback(error);
            // Counts the rows of both tables together.
            removed += static_cast<std::uint64_t>(sqlite3_changes(_db));
        }
        if (!Exec("COMMIT", error)) return Rollback(error);
        // VACUUM cannot run inside a transaction, so it follows the COMMIT, and the truncation
        // comes last because VACUUM itself writes through the log. A false from this line
        // therefore comes after the rows are already deleted.
        return Exec("VACUUM", error) && Exec("PRAGMA wal_checkpoint(TRUNCATE)", error);
    }

    // `error` is touched only on failure. SQLite allocates the message, so it is copied and then
    // freed.
    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : "unknown SQLite error";
        sqlite3_free(message);
        return false;
    }
    bool Rollback(std::string& error) {
        // Read before the ROLLBACK, which would replace the connection's last error.
        if (error.empty()) error = sqlite3_errmsg(_db);
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    std::mutex _mutex;
    // Owned; shared by the cached statements and the ones prepared per call.
    sqlite3* _db;
    std::unique_ptr<Statement> _insert, _again, _bad, _count, _trim;
    std::unique_ptr<Checkpointer> _checkpointer;
};

}  // namespace

// Returns null with `error` set when the file cannot be opened or prepared. The steps depend on
// their order: tables, then added columns, then the indexes over them, then the statements that
// name them all.
std::unique_ptr<EventStore> OpenSqliteStore(const std::string& file, std::string& error, int cacheMb) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The handle is null only when SQLite could not allocate it, so there is no message to ask
        // for.
        error = "cannot open the database '" + file + "': " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    if (sqlite3_exec(db, SCHEMA, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot prepare the database '" + file + "': " + (message ? message : "unknown error");
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // A negative cache_size is in KB instead of pages: 16 MB becomes -16384, and zero or less is
    // raised to 1 MB, -1024. It holds for this connection only, so it is set at each open.
    const std::string cache = "PRAGMA cache_size = -" + std::to_string(std::max(1, cacheMb) * 1024);
    sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr);
    for (const char* sql : ADDED_COLUMNS)
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);  // fails when there
    if (sqlite3_exec(db, INDEXES, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot prepare the database '" + file + "': " + (message ? message : "unknown error");
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // From here the store owns `db`, so the failure below does not close it: destroying the store
    // does.
    auto store = std::make_unique<SqliteStore>(db, file);
    if (!store->Ready(error)) {
        error = "cannot prepare the database '" + file + "': " + error;
        return nullptr;
    }
    return store;
}

}  // namespace Collect

// The collector under load, on 127.0.0.1 with the load generator the suite uses:
//  - a new client's answer time while 2,000 idle keep-alive connections and 1,000 that never finish
//    their request are held (p50/p99 ms);
//  - 64 concurrent clients posting batches of 50 game events, into SQLite and into PostgreSQL
//    (answer p99 ms and events stored a second);
//  - each store alone, to tell the HTTP side from the database's;
//  - the report over 1,000,000 stored events from each store, as the program a studio runs
//    (seconds and the process's peak resident memory).
// PostgreSQL is a throwaway server of the benchmark's own; without its programs those runs say so.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "CollectServer.h"
#include "EventStore.h"
#include "LoadGenerator.h"
#include "PostgresServer.h"
#include "TrackerEvents.h"

namespace fs = std::filesystem;

namespace {

// Times the same generated batches along two routes: through a live HTTP server running on its own
// thread, and straight into the store. Both routes build events with GameEvent, pack them with
// BuildBody and write to a fresh database from Db, so the gap between their figures is what the
// server route adds to the insert. Generating events is kept off the clock in both.
constexpr int BATCH = 50;

// The benchmark's files, removed when it ends.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("vantrel-bench-collect-" + std::to_string(::getpid()));
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

fs::path Db(const std::string& name) {
    static TempDir temp;
    const fs::path& dir = temp.path;
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

// One store of the asked kind for a benchmark; PostgreSQL on a server started for it.
struct Store {
    std::unique_ptr<TestSupport::PostgresServer> postgres;
    std::unique_ptr<Collect::EventStore> store;
    std::string url;  // for the report program
    std::string error;

    explicit Store(bool usePostgres, const std::string& name = "events.db") {
        if (usePostgres) {
            postgres = std::make_unique<TestSupport::PostgresServer>();
            if (!postgres->Available()) {
                error = "PostgreSQL: " + postgres->Reason();
                return;
            }
            url = postgres->Url();
            store = Collect::OpenPostgresStore(url, error);
        } else {
            url = Db(name).string();
            store = Collect::OpenSqliteStore(url, error, 64);  // as `serve` opens it
        }
    }
};

struct Serving {
    Collect::CollectServer server;
    std::thread thread;
    Serving(Collect::EventStore& store) : server(store, {}) {
        std::string error;
        server.Bind(error);
        thread = std::thread([this] { server.Serve(); });
    }
    ~Serving() {
        server.Stop();
        thread.join();
    }
};

void BM_CollectorNewClientWhile2000IdleAnd1000Slow(benchmark::State& state) {
    Store s(false);
    if (!s.store) return state.SkipWithError(s.error.c_str());
    Serving serving(*s.store);
    const int port = serving.server.Port();
    Collect::Load::IdleConnections idle, slow;
    std::string error;
    if (!idle.Open(port, 2000, error) || !slow.OpenSlow(port, 1000, error))
        return state.SkipWithError(error.c_str());
    Collect::Load::Latencies all;
    for (auto _ : state) {
        const auto one = Collect::Load::NewClients(port, 1, 5);
        all.Ms.insert(all.Ms.end(), one.Ms.begin(), one.Ms.end());
        all.Failed += one.Failed;
    }
    state.counters["idle_held"] = idle.StillOpen();
    state.counters["slow_held"] = slow.StillOpen();
    state.counters["p50_ms"] = all.Percentile(50);
    state.counters["p99_ms"] = all.Percentile(99);
    state.counters["failed"] = static_cast<double>(all.Failed);
}
BENCHMARK(BM_CollectorNewClientWhile2000IdleAnd1000Slow)
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// args: store (0: SQLite, 1: PostgreSQL), events a batch (10: a few levels' worth, as the game posts;
// 50: the game's largest batch, as a device that was offline posts).
void BM_Collector64ConcurrentClients(benchmark::State& state) {
    Store s(state.range(0) == 1);
    if (!s.store) return state.SkipWithError(s.error.c_str());
    Serving serving(*s.store);
    Collect::Load::Latencies all;
    std::uint64_t events = 0;
    double seconds = 0;
    for (auto _ : state) {
        const int batch = static_cast<int>(state.range(1));
        const auto r = Collect::Load::Concurrent(serving.server.Port(), 64, 1000 / batch, batch);
        all.Ms.insert(all.Ms.end(), r.Answers.Ms.begin(), r.Answers.Ms.end());
        all.Failed += r.Answers.Failed;
        events += r.Events;
        seconds += r.Seconds;
    }
    state.counters["p50_ms"] = all.Percentile(50);
    state.counters["p99_ms"] = all.Percentile(99);
    state.counters["events_per_s"] = static_cast<double>(events) / seconds;
    state.counters["failed"] = static_cast<double>(all.Failed);
    // Where an answer's time went, on average per request: the stages the server counts.
    const auto& k = serving.server.Counters();
    const double jobs = std::max<double>(1.0, static_cast<double>(k.Jobs.load()));
    state.counters["parse_wait_ms"] = static_cast<double>(k.ParseWaitUs.load()) / jobs / 1000.0;
    state.counters["parse_ms"] = static_cast<double>(k.ParseUs.load()) / jobs / 1000.0;
    state.counters["queue_ms"] = static_cast<double>(k.QueueUs.load()) / jobs / 1000.0;
    state.counters["commit_ms"] = static_cast<double>(k.CommitUs.load()) / jobs / 1000.0;
    state.counters["answer_ms"] = static_cast<double>(k.AnswerUs.load()) / jobs / 1000.0;
    state.counters["events_per_commit"] = static_cast<double>(k.Stored.load()) /
                                          std::max<double>(1.0, static_cast<double>(k.Transactions.load()));
    state.SetLabel(state.range(0) ? "postgres" : "sqlite");
}
BENCHMARK(BM_Collector64ConcurrentClients)
    ->ArgsProduct({{0, 1}, {10, 50}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The store alone: batches of 500 parsed events, as the writer hands them over.
void BM_StoreAlone(benchmark::State& state) {
    Store s(state.range(0) == 1);
    if (!s.store) return state.SkipWithError(s.error.c_str());
    std::uint64_t seq = 0;
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        Collect::Parsed parsed;
        Collect::ParsePostBody(Collect::Load::Batch(500, "store-alone", seq), parsed, error);
        state.ResumeTiming();
        Collect::InsertResult result;
        s.store->Insert(parsed.Events, result, error);
    }
    state.SetItemsProcessed(state.iterations() * 500);
    state.SetLabel(state.range(0) ? "postgres" : "sqlite");
}
BENCHMARK(BM_StoreAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000,000 events of 2,000 players over 30 days, straight into the store.
bool Fill(Collect::EventStore& store, std::string& error) {
    constexpr int PLAYERS = 2000, PER_PLAYER = 500;
    const std::int64_t day = 86'400'000, start = 1'790'000'000'000;
    std::vector<Collect::StoredEvent> batch;
    std::uint64_t n = 0;
    for (int p = 0; p < PLAYERS; ++p) {
        const std::string install = "install-" + std::to_string(p);
        int level = 1, attempt = 0;
        for (int i = 0; i < PER_PLAYER; ++i) {
            Collect::StoredEvent e;
            char eid[40];
            std::snprintf(eid, sizeof(eid), "00000000-0000-4000-8000-%012llu",
                          static_cast<unsigned long long>(++n));
            e.EventId = eid;
            e.Kind = "ue";
            const bool start_ = i % 2 == 0;
            e.Name = start_ ? "level_start" : "level_finish";
            e.Schema = "iglu:app.vantrel/" + e.Name + "/jsonschema/1-0-0";
            const bool win = !start_ && ++attempt >= 1 + level % 3;
            nlohmann::json data = {{"level_number", level},
                                   {"level_file", std::to_string(level) + ".level"},
                                   {"swipes", 10 + i % 7},
                                   {"duration_ms", 20000 + (i % 11) * 1000},
                                   {"blocks_left", win ? 1 : 4},
                                   {"highest_combo", 2},
                                   {"stars", win ? 1 + i % 3 : 0},
                                   {"hints_used", i % 4 == 1 ? 1 : 0},
                                   {"seq", i + 1}};
            if (!start_) data["result"] = win ? "win" : "lose";
            e.Data = data.dump();
            e.Platform = p % 3 ? "pc" : "web";
            e.AppVersion = p % 2 ? "1.0.0" : "1.1.0";
            e.Version = "cpp-0.2.0";
            e.InstallId = install;
            const int session = i / 40;
            e.SessionId = install + "-" + std::to_string(session);
            e.SessionIndex = session + 1;
            e.EventTimeMs = start + (p % 30) * day + session * (day / 2) + (i % 40) * 30'000;
            e.DeviceTimeMs = e.EventTimeMs;
            e.ReceivedMs = e.EventTimeMs;
            e.Payload = "{}";
            if (win) {
                ++level;
                attempt = 0;
            }
            batch.push_back(std::move(e));
            if (batch.size() == 5000) {
                Collect::InsertResult r;
                if (!store.Insert(batch, r, error)) return false;
                batch.clear();
            }
        }
    }
    Collect::InsertResult r;
    return batch.empty() || store.Insert(batch, r, error);
}

void BM_ReportMillionEvents(benchmark::State& state) {
    Store s(state.range(0) == 1, "report.db");
    if (!s.store) return state.SkipWithError(s.error.c_str());
    std::string error;
    if (!Fill(*s.store, error)) return state.SkipWithError(error.c_str());
    const std::string out = Db("report.html").string();
    // The program says its own peak (VmHWM): a forked child's resource usage would count the
    // benchmark's memory it started with.
    double peakMb = 0;
    for (auto _ : state) {
        const std::string command = std::string("'") + VANTREL_COLLECT_BIN + "' report " +
                                    (state.range(0) ? "--postgres '" : "--db '") + s.url + "' --out '" + out +
                                    "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[512] = {};
        std::string said;
        while (pipe && std::fgets(line, sizeof(line), pipe)) said += line;
        if (!pipe || ::pclose(pipe) != 0) return state.SkipWithError("the report failed");
        const size_t at = said.find("peak memory ");
        if (at != std::string::npos) peakMb = std::max(peakMb, std::atof(said.c_str() + at + 12));
    }
    state.counters["events"] = 1'000'000;
    state.counters["peak_mb"] = peakMb;
    state.SetLabel(state.range(0) ? "postgres" : "sqlite");
}
BENCHMARK(BM_ReportMillionEvents)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

namespace {

// Parsing and checking one batch of 50 game events against their schemas, as each request is.
void BM_ParseAndValidateBatch(benchmark::State& state) {
    std::uint64_t seq = 0;
    const std::string body = Collect::Load::Batch(BATCH, "parse", seq);
    for (auto _ : state) {
        Collect::Parsed parsed;
        std::string error;
        Collect::ParsePostBody(body, parsed, error);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_ParseAndValidateBatch);

}  // namespace

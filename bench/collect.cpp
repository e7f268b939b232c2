// The collector's throughput into SQLite: batches of 50 game events posted over HTTP (keep-alive, one
// client) to vantrel-collect's server, parsed, validated and stored with de-duplication; and the
// store alone, to tell the HTTP side from the database's.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "CollectServer.h"
#include "EventStore.h"
#include "TrackerEvents.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/analytics/Uuid.h"

namespace fs = std::filesystem;

namespace {

// Times the same generated batches along two routes: through a live HTTP server running on its own
// thread, and straight into the store. Both routes build events with GameEvent, pack them with
// BuildBody and write to a fresh database from Db, so the gap between their figures is what the
// server route adds to the insert. Generating events is kept off the clock in both.
constexpr int BATCH = 50;

// Each event carries a new UUID, so no two in a run are the same event to a store that drops
// duplicates. The level number cycles through 1 to 40: n = 39 gives 40, n = 40 gives 1.
std::string GameEvent(int n) {
    Platform::Tracker::Envelope envelope{Platform::NewUuidV4(),
                                         "2c3f6ad1-8c7e-4a54-9d2e-1f0b8e6d2a11",
                                         "8e2b4f30-6c1d-4e9a-b7a5-3d9c0f1e2b44",
                                         3,
                                         1700000000000 + n,
                                         "pc",
                                         "vantrel-0.1"};
    Platform::AnalyticsEvent event{"level_finish",
                                   {{"level_number", n % 40 + 1},
                                    {"result", "win"},
                                    {"level_file", "07-spiral.level"},
                                    {"swipes", 12},
                                    {"duration_ms", 8421},
                                    {"blocks_left", 1},
                                    {"highest_combo", 3}}};
    return Platform::Tracker::BuildEvent(event, envelope, static_cast<std::uint64_t>(n));
}

fs::path Db() {
    auto dir = fs::temp_directory_path() / ("vantrel-bench-collect-" + std::to_string(::getpid()));
    // The library may call a benchmark several times while it settles the iteration count, and
    // both benchmarks share this path within one process, so leftovers are cleared to start from
    // an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir / "events.db";
}

void BM_CollectorHttpIntoSqlite(benchmark::State& state) {
    const auto db = Db();
    std::string error;
    auto store = Collect::OpenSqliteStore(db.string(), error);
    Collect::CollectServer server(*store, {});
    if (!server.Bind(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Serve runs on its own thread so that this one can act as the client. Bind comes first,
    // because the client needs the port.
    std::thread serving([&] { server.Serve(); });
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    // Turns off Nagle's algorithm, so that small writes are not held back and counted as collector
    // time.
    client.set_tcp_nodelay(true);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> events;
        // n lives outside the timing loop, so numbering carries on: the first batch holds 1 to 50,
        // the second 51 to 100.
        for (int i = 0; i < BATCH; ++i) events.push_back(GameEvent(++n));
        const std::string body = Platform::Tracker::BuildBody(events);
        state.ResumeTiming();
        auto r = client.Post(Collect::CollectServer::POST_PATH, body, "application/json");
        if (!r || r->status != 200) state.SkipWithError("the collector did not take a batch");
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    // Stop has to come before join, which waits for Serve to return.
    server.Stop();
    serving.join();
    fs::remove_all(db.parent_path());
}
// Wall time is the measure because the server works on another thread, which this thread's CPU
// time would leave out.
BENCHMARK(BM_CollectorHttpIntoSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteStoreAlone(benchmark::State& state) {
    const auto db = Db();
    std::string error;
    auto store = Collect::OpenSqliteStore(db.string(), error);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> events;
        for (int i = 0; i < BATCH; ++i) events.push_back(GameEvent(++n));
        Collect::Parsed parsed;
        // Parsing happens while the clock is paused, leaving the insert as the timed work.
        Collect::ParsePostBody(Platform::Tracker::BuildBody(events), parsed, error);
        state.ResumeTiming();
        Collect::InsertResult result;
        store->Insert(parsed.Events, result, error);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    fs::remove_all(db.parent_path());
}
BENCHMARK(BM_SqliteStoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

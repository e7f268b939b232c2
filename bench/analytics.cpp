// The analytics client's cost on the frame: one Report as the game makes it (a level event with its
// parameters), from the call to its return, with the event written to the journal on disk and synced,
// the readable log appended and the sender woken. Also the same in memory only, and a collector
// sending at the same time, so the worker's traffic is in the figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "BenchDir.h"
#include "CollectServer.h"
#include "EventStore.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

Platform::AnalyticsParams LevelFinish(int n) {
    return {{"level_number", n}, {"result", "win"},     {"level_file", "07-spiral.level"},
            {"swipes", 12},      {"duration_ms", 8421}, {"blocks_left", 1},
            {"highest_combo", 3}};
}

void Run(benchmark::State& state, const fs::path& dir, const std::string& collector) {
    Platform::PreferenceStore store;
    Platform::TrackerOptions options;
    options.Directory = dir;
    options.Collector = collector;
    options.Store = &store;
    Platform::TrackerClient client(options);
    int n = 0;
    for (auto _ : state) client.Report("level_finish", LevelFinish(++n));
    state.SetItemsProcessed(state.iterations());
}

void BM_ReportDurable(benchmark::State& state) {
    const auto dir = BenchDir("durable");
    Run(state, dir, "");
    fs::remove_all(dir);
}
BENCHMARK(BM_ReportDurable)->Unit(benchmark::kMicrosecond);

void BM_ReportMemoryOnly(benchmark::State& state) { Run(state, {}, ""); }
BENCHMARK(BM_ReportMemoryOnly)->Unit(benchmark::kMicrosecond);

void BM_ReportWhileSending(benchmark::State& state) {
    const auto dir = BenchDir("sending");
    std::string error;
    auto events = Collect::OpenSqliteStore((dir / "events.db").string(), error);
    Collect::CollectServer server(*events, {});
    if (!events || !server.Bind(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::thread serving([&] { server.Serve(); });
    Run(state, dir / "device", "http://127.0.0.1:" + std::to_string(server.Port()));
    server.Stop();
    serving.join();
    fs::remove_all(dir);
}
BENCHMARK(BM_ReportWhileSending)->Unit(benchmark::kMicrosecond);

}  // namespace

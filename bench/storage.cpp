// Opening the stores the game reads at start: the preference file with many keys (up to as many as
// fit in its size limit) and the analytics journal holding a full queue. Both should grow with the
// number of keys or events, never with its square.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchDir.h"
#include "platform/analytics/JournalEventQueue.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// state.range(0) keys such as "12345":"v12345"; 0 asks for as many as fit in the size limit.
void BM_OpenPreferences(benchmark::State& state) {
    const auto dir = BenchDir("prefs");
    std::string text = "{";
    const auto wanted = static_cast<std::size_t>(state.range(0));
    std::size_t keys = 0;
    for (; wanted ? keys < wanted : text.size() + 32 < Platform::PreferenceStore::MAX_FILE_BYTES; ++keys)
        text += (keys ? ",\"" : "\"") + std::to_string(keys) + "\":\"v" + std::to_string(keys) + "\"";
    text += "}";
    std::ofstream(dir / Platform::PreferenceStore::FILE_NAME, std::ios::binary) << text;
    for (auto _ : state) {
        Platform::PreferenceStore store(dir);
        benchmark::DoNotOptimize(store.Keys().size());
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["bytes"] = static_cast<double>(text.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenPreferences)->Arg(10000)->Arg(40000)->Arg(0)->Unit(benchmark::kMillisecond);

// A full queue (10,000 events as the tracker writes them) read back at start.
void BM_OpenFullJournal(benchmark::State& state) {
    const auto dir = BenchDir("journal");
    const fs::path file = dir / Platform::JournalEventQueue::FILE_NAME;
    {
        Platform::JournalEventQueue queue(file);
        Platform::Tracker::Envelope envelope;
        envelope.EventId = "6f1c2a3e-8b4d-4c1a-9e2f-0a1b2c3d4e5f";
        envelope.InstallId = "3b9f0c1d-2e4f-4a6b-8c0d-1e2f3a4b5c6d";
        envelope.SessionId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
        envelope.SessionIndex = 1;
        envelope.DeviceTimeMs = 1767312000000;
        envelope.Platform = "pc";
        const Platform::AnalyticsEvent event{
            "level_finish",
            {{"level_number", 7}, {"result", "win"}, {"level_file", "007.level"}, {"swipes", 12}}};
        for (std::size_t i = 0; i < Platform::EventQueue::DEFAULT_CAPACITY; ++i)
            queue.Push(
                [&](std::uint64_t seq) { return Platform::Tracker::BuildEvent(event, envelope, seq); });
    }
    for (auto _ : state) {
        Platform::JournalEventQueue queue(file, Platform::EventQueue::DEFAULT_CAPACITY,
                                          Platform::Tracker::IsEventText);
        benchmark::DoNotOptimize(queue.Size());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenFullJournal)->Unit(benchmark::kMillisecond);

}  // namespace

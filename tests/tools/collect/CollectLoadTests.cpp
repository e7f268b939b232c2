// The collector under a crowd, on 127.0.0.1 with the shared load generator: idle keep-alive devices
// held while new ones are answered, and concurrent clients whose every batch is stored once. The
// short form runs in every suite; VANTREL_COLLECT_LOAD=long runs the full crowd (2,000 idle and 2,000
// slow connections, 64 concurrent clients) and prints the times. Times are only printed here: bench_collect
// measures them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CollectFixture.h"
#include "LoadGenerator.h"
#include "support/PostgresServer.h"

using namespace CollectFixture;

namespace {

bool Long() {
    const char* mode = std::getenv("VANTREL_COLLECT_LOAD");
    return mode && std::string(mode) == "long";
}

class CollectLoad : public EachStore {};

TEST_P(CollectLoad, IdleDevicesAreHeldWhileNewAndConcurrentClientsAreAnswered) {
    const int idleCount = Long() ? 2000 : 200;
    const int slowCount = Long() ? 2000 : 100;
    const int newClients = Long() ? 500 : 40;
    const int concurrent = Long() ? 64 : 16;
    const int batches = Long() ? 40 : 10;
    const int perBatch = 50;
    RunningCollector collector(*store);
    const int port = collector.server.Port();
    std::string error;

    Collect::Load::IdleConnections idle, slow;
    ASSERT_TRUE(idle.Open(port, idleCount, error)) << error;
    // Strangers who start a request and never finish it, held until their time is up.
    ASSERT_TRUE(slow.OpenSlow(port, slowCount, error)) << error;
    const auto fresh = Collect::Load::NewClients(port, newClients, 5);
    EXPECT_EQ(fresh.Failed, 0u);
    const int slowHeld = slow.StillOpen();
    const auto crowd = Collect::Load::Concurrent(port, concurrent, batches, perBatch);
    EXPECT_EQ(crowd.Answers.Failed, 0u);
    EXPECT_EQ(idle.StillOpen(), idleCount) << "idle devices keep their connection";

    const std::uint64_t sent = static_cast<std::uint64_t>(newClients) * 5 +
                               static_cast<std::uint64_t>(concurrent * batches * perBatch);
    EXPECT_EQ(store->Totals().Events, sent) << "every answered event is stored, once";
    EXPECT_EQ(collector.server.Counters().Stored.load(), sent);
    std::printf(
        "load %s: %d idle and %d slow held; new client p50 %.1f ms p99 %.1f ms; %d concurrent p99 %.1f ms; "
        "%.0f "
        "events/s\n",
        GetParam().c_str(), idle.StillOpen(), slowHeld, fresh.Percentile(50), fresh.Percentile(99),
        concurrent, crowd.Answers.Percentile(99), static_cast<double>(crowd.Events) / crowd.Seconds);
}

INSTANTIATE_TEST_SUITE_P(Stores, CollectLoad, ::testing::Values("sqlite", "postgres"));

}  // namespace

// The real game, headless, against the real collector while both misbehave: the game is killed with
// SIGKILL at random moments, the collector refuses a share of requests (503, 429), loses a share of
// its answers after storing, and is down for a stretch of runs. After one clean run at the end every
// event the game queued has arrived exactly once after de-duplication and the sequence has no gap.
// Short by default; the long form: VANTREL_CHAOS_RUNS=200 build/dev/tests/test_tools_collect_chaos
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EventStore.h"
#include "platform/analytics/JournalEventQueue.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its stdout, when asked for
};

Child Spawn(const std::vector<std::string>& args, bool captureOut) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOut) {
        EXPECT_EQ(::pipe(pipeFds), 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ), 0) << args[0];
    posix_spawn_file_actions_destroy(&actions);
    if (captureOut) {
        ::close(pipeFds[1]);
        child.out = pipeFds[0];
    }
    return child;
}

// The collector as its own process; the port stays the same across restarts.
class CollectorProcess {
public:
    CollectorProcess(fs::path db, int port, double refuse, double loseReplies) {
        Child c = Spawn({VANTREL_COLLECT_BIN, "serve", "--port", std::to_string(port), "--db", db.string(),
                         "--refuse", std::to_string(refuse), "--lose-replies", std::to_string(loseReplies),
                         "--retry-after", "1", "--quiet"},
                        true);
        _pid = c.pid;
        std::string line;
        char ch;
        while (::read(c.out, &ch, 1) == 1 && ch != '\n') line += ch;
        ::close(c.out);
        const auto colon = line.rfind(':');
        _port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    }
    ~CollectorProcess() { Stop(); }
    int Port() const { return _port; }
    // What it counted while it ran.
    nlohmann::json Health() const {
        httplib::Client client("127.0.0.1", _port);
        auto r = client.Get("/health");
        return r && r->status == 200 ? nlohmann::json::parse(r->body) : nlohmann::json::object();
    }
    void Stop() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
    int _port = 0;
};

int RunsFromEnvironment() {
    const char* text = std::getenv("VANTREL_CHAOS_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs > 0 ? runs : 12;
}

TEST(Chaos, KilledGamesAndAStrainedCollectorLoseAndDuplicateNothing) {
    const fs::path dir = fs::temp_directory_path() / ("vantrel-chaos-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "device");
    const fs::path db = dir / "events.db";
    const int runs = RunsFromEnvironment();
    std::mt19937 random(std::random_device{}());
    auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

    int kills = 0;
    std::uint64_t refused = 0, lostReplies = 0, requests = 0;
    auto collector = std::make_unique<CollectorProcess>(db, 0, 0.3, 0.1);
    const int port = collector->Port();
    ASSERT_GT(port, 0);
    auto stopCollector = [&] {
        const auto health = collector->Health();
        refused += health.value("refused", 0ull);
        lostReplies += health.value("lost_replies", 0ull);
        requests += health.value("requests", 0ull);
        collector.reset();
    };
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    // The collector is away for a fifth of the runs in the middle.
    const int downFrom = runs * 2 / 5, downTo = runs * 3 / 5;

    auto game = [&](int levels) {
        return Spawn({VANTREL_GAME_BIN, "--headless", "--autoplay", std::to_string(levels), "--data-dir",
                      (dir / "device").string(), "--collector", url},
                     false);
    };
    for (int run = 0; run < runs; ++run) {
        if (run == downFrom && downTo > downFrom) stopCollector();
        if (run == downTo && !collector) collector = std::make_unique<CollectorProcess>(db, port, 0.3, 0.1);
        Child child = game(draw(1, 6));
        // A kill anywhere from start-up to well past the end of the levels' play.
        std::this_thread::sleep_for(std::chrono::milliseconds(draw(0, 2500)));
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == 0) {
            ::kill(child.pid, SIGKILL);
            ++kills;
            ::waitpid(child.pid, &status, 0);
        }
    }
    if (collector) stopCollector();

    // The clean run: a collector that takes everything, a game that ends normally.
    collector = std::make_unique<CollectorProcess>(db, port, 0.0, 0.0);
    Child last = game(1);
    int status = 0;
    ::waitpid(last.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    stopCollector();

    Platform::JournalEventQueue queue(dir / "device" / Platform::JournalEventQueue::FILE_NAME);
    EXPECT_EQ(queue.Size(), 0u) << "events still waiting on the device";
    const std::uint64_t given = queue.NextSeq() - 1;

    std::string error;
    auto store = Collect::OpenSqliteStore(db.string(), error);
    ASSERT_TRUE(store) << error;
    std::set<std::int64_t> seqs;
    std::uint64_t rows = 0;
    std::set<std::string> installs;
    store->ForEach({}, [&](const Collect::StoredEvent& e) {
        ++rows;
        installs.insert(e.InstallId);
        if (e.Seq) seqs.insert(*e.Seq);
    });
    const auto totals = store->Totals();
    std::uint64_t lost = 0;
    for (std::uint64_t s = 1; s <= given; ++s) lost += seqs.count(static_cast<std::int64_t>(s)) ? 0 : 1;

    std::printf(
        "chaos: %d runs, %d kills, %llu requests, %llu refused (503/429), %llu answers lost after storing, "
        "%llu events, %llu lost, %llu duplicates before de-duplication\n",
        runs + 1, kills, static_cast<unsigned long long>(requests), static_cast<unsigned long long>(refused),
        static_cast<unsigned long long>(lostReplies), static_cast<unsigned long long>(given),
        static_cast<unsigned long long>(lost), static_cast<unsigned long long>(totals.Duplicates));
    EXPECT_GT(given, 0u);
    EXPECT_EQ(installs.size(), 1u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(rows, seqs.size()) << "every stored event carries its own number";
    EXPECT_EQ(rows, given) << "nothing arrived that the device did not number";
    EXPECT_EQ(totals.Bad, 0u);
    if (!seqs.empty()) {
        EXPECT_EQ(static_cast<std::uint64_t>(*seqs.rbegin()), given);
    }
    fs::remove_all(dir);
}

}  // namespace

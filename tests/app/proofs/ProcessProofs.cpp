// The game as a process: killed at random moments during play, and two of them on one data folder.
// Short forms run in the suite; VANTREL_KILLS=1000 (or any number) runs the long kill test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "ProcessRun.h"
#include "platform/analytics/JournalEventQueue.h"

namespace fs = std::filesystem;
using Proofs::ProcessRun;

namespace {

int EnvNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("vantrel-proof-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The stored index of the level to play next: 0 with no store yet; -1 when the store cannot be read.
int StoredLevel(const fs::path& dir) {
    const fs::path file = dir / "prefs.json";
    if (!fs::exists(file)) return 0;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto store = nlohmann::json::parse(text.str(), nullptr, false);
    if (!store.is_object()) return -1;
    if (!store.contains("save")) return 0;
    if (!store["save"].is_string()) return -1;
    const auto record = nlohmann::json::parse(store["save"].get<std::string>(), nullptr, false);
    if (!record.is_object() || !record.contains("_level") || !record["_level"].is_number_integer()) return -1;
    return record["_level"].get<int>();
}

// Level numbers (index + 1) that the run reported, and the ones it reported as won.
void ReadLevels(const ProcessRun& run, int& firstPlayed, int& highestWon) {
    static const std::regex line(R"(^level (\d+) \(.*\): (win|not won) in \d+ swipes$)");
    for (const auto& text : run.OutLines()) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        const int number = std::stoi(m[1]);
        if (firstPlayed == 0) firstPlayed = number;
        if (m[2] == "win") highestWon = std::max(highestWon, number);
    }
}

// The level numbers of the won levels whose level_finish waits in the data folder's analytics queue
// (nothing is sent without a collector, and the queue is far larger than a long run fills).
std::set<int> QueuedWins(const fs::path& dir, std::uint64_t& dropped) {
    Platform::JournalEventQueue queue(dir / Platform::JournalEventQueue::FILE_NAME);
    dropped = queue.Dropped();
    std::set<int> wins;
    for (const auto& event : queue.Peek(queue.Size(), SIZE_MAX)) {
        const auto outer = nlohmann::json::parse(event.Text, nullptr, false);
        if (!outer.is_object() || !outer.contains("ue_pr")) continue;
        const auto inner = nlohmann::json::parse(outer["ue_pr"].get<std::string>(), nullptr, false);
        const auto data = inner.is_object() ? inner["data"] : nlohmann::json();
        if (!data.is_object() || !data.value("schema", "").ends_with("/level_finish/jsonschema/1-0-0"))
            continue;
        const auto fields = data["data"];
        if (fields.value("result", "") == "win") wins.insert(fields.value("level_number", 0));
    }
    return wins;
}

}  // namespace

// SIGKILL at a random moment of play, again and again on one data folder; after every kill the store
// must read, the stored level must not have gone back, the next run must not replay a level an
// earlier run reported as won, and every win stored has its level_finish in the analytics queue.
TEST(Proofs, KilledAtRandomMomentsTheStoreReadsAndNoWinIsLost) {
    if (!fs::exists(Proofs::GameExecutable())) GTEST_SKIP() << "the game is not built";
    const int kills = EnvNumber("VANTREL_KILLS", 12);
    const unsigned seed = static_cast<unsigned>(EnvNumber("VANTREL_KILL_SEED", 20261225));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> moment(150, 1800);
    TempFolder dir("kill");
    int stored = 0, highestWon = 0, restarts = 0, replays = 0, missing = 0, winEvents = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k) + " (seed " + std::to_string(seed) + ")");
        ProcessRun run({"--headless", "--data-dir", dir.path.string(), "--autoplay", "100000"});
        ASSERT_TRUE(run.Started());
        run.Pump(moment(rng));
        run.Kill();
        run.Wait();
        int firstPlayed = 0, won = 0;
        ReadLevels(run, firstPlayed, won);
        if (firstPlayed > 0) {
            ++restarts;
            // The run started where the store pointed, so it did not replay a level won before it.
            EXPECT_GT(firstPlayed, highestWon) << "a won level was played again";
            replays += firstPlayed <= highestWon;
        }
        highestWon = std::max(highestWon, won);
        const int now = StoredLevel(dir.path);
        ASSERT_GE(now, 0) << "the store cannot be read after a kill";
        EXPECT_GE(now, stored) << "the stored level went backwards";
        EXPECT_GE(now, highestWon) << "a level reported as won is not stored as won";
        stored = now;
        // Every stored win has its level_finish queued: the event goes in before the win is stored.
        std::uint64_t dropped = 0;
        const auto queued = QueuedWins(dir.path, dropped);
        ASSERT_EQ(dropped, 0u);
        missing = 0;
        for (int level = 1; level <= stored; ++level) missing += queued.count(level) ? 0 : 1;
        EXPECT_EQ(missing, 0) << "stored wins without their level_finish";
        winEvents = static_cast<int>(queued.size());
    }
    std::printf(
        "kills %d, restarts that played %d, replays of a won level %d, stored level %d (wins saved), "
        "won levels with a queued level_finish %d, saved wins without one %d\n",
        kills, restarts, replays, stored, winEvents, missing);
}

// Two games on one data folder: the first keeps every win; the second plays, writes nothing and
// says so once. No save of the first fails.
TEST(Proofs, TwoGamesOnOneDataFolderLoseNoSave) {
    if (!fs::exists(Proofs::GameExecutable())) GTEST_SKIP() << "the game is not built";
    TempFolder dir("two");
    const int levels = EnvNumber("VANTREL_TWO_LEVELS", 12);
    ProcessRun first({"--headless", "--data-dir", dir.path.string(), "--autoplay", std::to_string(levels)});
    // The first owns the folder once it has played a level.
    for (int i = 0; i < 200 && first.OutLines().empty(); ++i) first.Pump(50);
    ProcessRun second({"--headless", "--data-dir", dir.path.string(), "--autoplay", std::to_string(levels)});
    ASSERT_EQ(second.Wait(), 0) << second.Err();
    ASSERT_EQ(first.Wait(), 0) << first.Err();
    EXPECT_EQ(first.Err().find("Could not write preferences"), std::string::npos) << first.Err();
    EXPECT_EQ(second.Err().find("Could not write preferences"), std::string::npos) << second.Err();
    EXPECT_NE(second.Err().find("Another Vantrel is running"), std::string::npos) << second.Err();
    EXPECT_EQ(StoredLevel(dir.path), levels) << "every win of the first is stored";
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.json.tmp")) << entry.path();
}

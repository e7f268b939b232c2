// What the collector's tests share: events as the game writes them, bodies, and a collector serving
// in this process on a free port.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "CollectServer.h"
#include "EventStore.h"
#include "platform/analytics/AnalyticsClient.h"
#include "support/PostgresServer.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace CollectFixture {

inline fs::path TempPath(const std::string& what) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = fs::temp_directory_path() / ("vantrel-collect-" + std::to_string(::getpid()) + "-" + name);
    // Process ids come round again: a folder left by an earlier run under the same id is not this test's.
    // The folders go when the test program ends, so a run leaves nothing behind in the temporary folder.
    struct Folders {
        std::set<std::string> made;
        ~Folders() {
            std::error_code ignored;
            for (const auto& dir : made) fs::remove_all(dir, ignored);
        }
    };
    static Folders folders;
    if (folders.made.insert(dir.string()).second) fs::remove_all(dir);
    fs::create_directories(dir);
    return dir / what;
}

// The fields every level event has, for the tests that care about a few of them only.
inline Json LevelData(const std::string& name, const Json& data) {
    if (name != "level_start" && name != "level_finish") return data;
    Json full = {{"level_number", 1}, {"level_file", "001.level"}, {"swipes", 0},
                 {"duration_ms", 0},  {"blocks_left", 5},          {"highest_combo", 0}};
    if (name == "level_finish") full["result"] = "win";
    full.update(data);
    return full;
}
inline Platform::AnalyticsParams LevelParams(int number) {
    return {{"level_number", Platform::AnalyticsValue(number)},
            {"level_file", Platform::AnalyticsValue("001.level")},
            {"swipes", Platform::AnalyticsValue(0)},
            {"duration_ms", Platform::AnalyticsValue(0)},
            {"blocks_left", Platform::AnalyticsValue(5)},
            {"highest_combo", Platform::AnalyticsValue(0)}};
}

// One event as the game writes it: every field a string, the level event inside ue_pr.
inline Json GameEvent(const std::string& eid, const std::string& name, const Json& data) {
    const Json ue = {
        {"schema", "iglu:com.snowplowanalytics.snowplow/unstruct_event/jsonschema/1-0-0"},
        {"data",
         {{"schema", "iglu:app.vantrel/" + name + "/jsonschema/1-0-0"}, {"data", LevelData(name, data)}}}};
    return {{"e", "ue"},        {"eid", eid},          {"dtm", "1700000000000"}, {"p", "pc"},
            {"aid", "vantrel"}, {"tv", "vantrel-0.1"}, {"duid", "d1"},           {"sid", "s1"},
            {"vid", "1"},       {"ue_pr", ue.dump()}};
}
inline std::string Body(const Json& events) {
    return Json{{"schema", "iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4"},
                {"data", events}}
        .dump();
}
inline std::string Eid(int n) {
    char text[40];
    std::snprintf(text, sizeof(text), "00000000-0000-4000-8000-%012d", n);
    return text;
}

// A collector serving on a free port in this process.
struct RunningCollector {
    explicit RunningCollector(Collect::EventStore& store, Collect::ServerOptions options = {})
        : server(store, options) {
        std::string error;
        EXPECT_TRUE(server.Bind(error)) << error;
        thread = std::thread([this] { server.Serve(); });
        httplib::Client probe("127.0.0.1", server.Port());
        for (int i = 0; i < 200 && !probe.Get("/health"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~RunningCollector() {
        server.Stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server.Port()); }
    httplib::Client Client() const { return httplib::Client("127.0.0.1", server.Port()); }

    Collect::CollectServer server;
    std::thread thread;
};

// A test run once on each store ("sqlite", "postgres"): `store` is open before it starts; without a
// PostgreSQL server on this machine its PostgreSQL run is skipped.
class EachStore : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        if (GetParam() == "postgres") {
            postgres = std::make_unique<TestSupport::PostgresServer>();
            if (!postgres->Available()) GTEST_SKIP() << "PostgreSQL: " << postgres->Reason();
            store = Collect::OpenPostgresStore(postgres->Url(), error);
        } else {
            store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
        }
        ASSERT_TRUE(store) << error;
    }
    std::unique_ptr<TestSupport::PostgresServer> postgres;
    std::unique_ptr<Collect::EventStore> store;
};

}  // namespace CollectFixture

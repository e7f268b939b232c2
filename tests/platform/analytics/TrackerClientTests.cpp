#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "platform/analytics/AnalyticsIdentity.h"
#include "platform/analytics/JournalEventQueue.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/analytics/Uuid.h"
#include "platform/log/Log.h"
#include "platform/storage/DiskSpace.h"
#include "platform/storage/PreferenceStore.h"

using namespace Platform;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name has a slash: keep the folder one level deep so it goes at the end.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("vantrel-tracker-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path Journal() const { return dir / JournalEventQueue::FILE_NAME; }
    TrackerOptions Options() {
        TrackerOptions o;
        o.Directory = dir;
        o.Store = &store;
        return o;
    }
    static std::function<std::string(std::uint64_t)> Text(std::string text) {
        return [text](std::uint64_t seq) { return text + std::to_string(seq); };
    }

    fs::path dir;
    PreferenceStore store;
};

TEST_F(TrackerTest, EveryEventCarriesItsEnvelopeAndASequenceNumber) {
    auto options = Options();
    options.Language = [] { return std::string("en"); };
    options.Screen = [] { return TrackerOptions::Sizes{2560, 1440, 1080, 1920}; };
    TrackerClient client(options);
    client.Report("level_start", {{"level_number", 3}, {"level_file", "03-corner.level"}});
    client.Report("level_finish", {{"level_number", 3}, {"result", "win"}});

    auto events = client.Queue().Peek(10, 1 << 20);
    ASSERT_EQ(events.size(), 2u);
    const Json install = Json::parse(store.GetString(AnalyticsIdentity::KEY));
    std::set<std::string> ids;
    for (size_t i = 0; i < events.size(); ++i) {
        const Json e = Json::parse(events[i].Text);
        for (auto it = e.begin(); it != e.end(); ++it) EXPECT_TRUE(it.value().is_string()) << it.key();
        EXPECT_EQ(e["e"], "ue");
        EXPECT_TRUE(IsUuidText(e["eid"].get<std::string>()));
        EXPECT_EQ(e["eid"].get<std::string>()[14], '4');  // version 4
        ids.insert(e["eid"].get<std::string>());
        EXPECT_EQ(e["duid"], install["duid"]);
        EXPECT_EQ(e["sid"], client.Identity().SessionId());
        EXPECT_EQ(e["vid"], "1");
        EXPECT_EQ(e["p"], "pc");
        EXPECT_EQ(e["aid"], "vantrel");
        EXPECT_EQ(e["tv"], "cpp-0.2.0");
        EXPECT_EQ(e["lang"], "en");
        EXPECT_EQ(e["res"], "2560x1440");
        EXPECT_EQ(e["vp"], "1080x1920");
        EXPECT_EQ(e.value("tz", Tracker::LocalTimezone()), Tracker::LocalTimezone());
        const Json contexts = Json::parse(e["co"].get<std::string>());
        EXPECT_EQ(contexts["schema"], Tracker::CONTEXTS_SCHEMA);
        ASSERT_EQ(contexts["data"].size(), 1u);
        EXPECT_EQ(contexts["data"][0]["schema"],
                  "iglu:com.snowplowanalytics.snowplow/application/jsonschema/1-0-0");
        EXPECT_EQ(contexts["data"][0]["data"]["version"], Tracker::GameVersion());
        EXPECT_EQ(contexts["data"][0]["data"]["build"], Tracker::GameBuild());
        EXPECT_FALSE(Tracker::GameBuild().empty());
        EXPECT_NEAR(std::stod(e["dtm"].get<std::string>()), static_cast<double>(Tracker::DeviceTimeMs()),
                    60000.0);
        const Json ue = Json::parse(e["ue_pr"].get<std::string>());
        EXPECT_EQ(ue["schema"], Tracker::UNSTRUCT_SCHEMA);
        EXPECT_EQ(ue["data"]["data"]["seq"], i + 1);
        EXPECT_EQ(ue["data"]["data"]["level_number"], 3);
    }
    EXPECT_EQ(ids.size(), 2u);
    const Json second = Json::parse(Json::parse(events[1].Text)["ue_pr"].get<std::string>());
    EXPECT_EQ(second["data"]["schema"], "iglu:app.vantrel/level_finish/jsonschema/1-0-0");
    EXPECT_EQ(second["data"]["data"].dump(), R"({"level_number":3,"result":"win","seq":2})");

    // The readable log keeps its plain form.
    EXPECT_EQ(
        ReadAll(dir / "analytics.jsonl"),
        "{\"name\":\"level_start\",\"params\":{\"level_number\":3,\"level_file\":\"03-corner.level\"}}\n"
        "{\"name\":\"level_finish\",\"params\":{\"level_number\":3,\"result\":\"win\"}}\n");
}

TEST_F(TrackerTest, TheSequenceGoesOnAcrossRunsAndSessionsAreCounted) {
    std::string firstInstall, firstSession;
    {
        TrackerClient client(Options());
        client.Report("level_start", {{"level_number", 1}});
        client.Queue().RemoveThrough(1);  // acknowledged
        client.Report("level_start", {{"level_number", 1}});
        firstInstall = client.Identity().InstallId();
        firstSession = client.Identity().SessionId();
    }
    TrackerClient again(Options());
    EXPECT_EQ(again.Identity().InstallId(), firstInstall);
    EXPECT_NE(again.Identity().SessionId(), firstSession);
    EXPECT_EQ(again.Identity().SessionIndex(), 2);
    again.Report("level_finish", {{"level_number", 1}, {"result", "lose"}});
    auto events = again.Queue().Peek(10, 1 << 20);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Seq, 2u);
    EXPECT_EQ(events[1].Seq, 3u);
}

TEST_F(TrackerTest, ASessionEndsAfterThirtyMinutesInTheBackground) {
    AnalyticsIdentity identity(store);
    const auto t0 = AnalyticsIdentity::Clock::now();
    const std::string first = identity.SessionId();
    identity.OnBackground(t0);
    EXPECT_FALSE(identity.OnForeground(t0 + std::chrono::minutes(29)));
    EXPECT_EQ(identity.SessionId(), first);
    identity.OnBackground(t0);
    identity.OnBackground(t0 + std::chrono::minutes(10));  // still away since t0
    EXPECT_TRUE(identity.OnForeground(t0 + std::chrono::minutes(30)));
    EXPECT_NE(identity.SessionId(), first);
    EXPECT_EQ(identity.SessionIndex(), 2);
    EXPECT_FALSE(identity.OnForeground(t0 + std::chrono::hours(5)));  // not away: nothing changes
}

TEST_F(TrackerTest, ADamagedInstallRecordGivesANewInstallWithOneErrorLine) {
    store.SetString(AnalyticsIdentity::KEY, "{not json");
    LogCapture log;
    AnalyticsIdentity identity(store);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(IsUuidText(identity.InstallId()));
    EXPECT_EQ(Json::parse(store.GetString(AnalyticsIdentity::KEY))["duid"], identity.InstallId());
}

TEST_F(TrackerTest, RefusedNamesAndTheSwitchOff) {
    TrackerClient client(Options());
    LogCapture log;
    client.Report("", {});
    client.Report("level start", {});
    EXPECT_EQ(log.Errors().size(), 2u);
    client.Report("level_start", {{"level_number", 1}});
    client.Report("level_start", {{"level_number", 2}});
    EXPECT_EQ(client.QueuedCount(), 2u);

    client.SetSendingEnabled(false);  // the player said no: what waits is deleted, nothing new is queued
    EXPECT_EQ(client.QueuedCount(), 0u);
    client.Report("level_start", {{"level_number", 3}});
    EXPECT_EQ(client.QueuedCount(), 0u);
    EXPECT_EQ(client.RecentEvents().size(), 3u);  // the run's own list still sees it

    client.SetSendingEnabled(true);
    client.Report("level_start", {{"level_number", 4}});
    ASSERT_EQ(client.QueuedCount(), 1u);
    // Numbers go on from where the deleted events ended: the event made while off never took one.
    EXPECT_EQ(client.Queue().Peek(1, 1 << 20)[0].Seq, 3u);
}

// What analytics keeps on the device follows the consent: off keeps nothing (no queue, no readable
// log, no install id, and what an earlier run kept is deleted); asking holds the events in memory
// until the answer, which queues them (with the time they happened) or drops them.
TEST_F(TrackerTest, ConsentDecidesWhatIsKeptOnTheDevice) {
    struct Case {
        const char* Name;
        bool Allowed, AskFirst;
        std::optional<bool> Answer;
        bool Kept;
    };
    const Case cases[] = {
        {"Off", false, false, true, false},
        {"AskedAndYes", true, true, true, true},
        {"AskedAndNo", true, true, false, false},
        {"On", true, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        store.DeleteAll();
        {
            TrackerClient earlier(Options());  // a run from before, with everything kept
            earlier.Report("level_start", {{"level_number", 1}});
        }
        ASSERT_TRUE(store.HasKey(AnalyticsIdentity::KEY));
        const std::string earlierInstall = Json::parse(store.GetString(AnalyticsIdentity::KEY))["duid"];
        if (c.AskFirst) store.DeleteKey(AnalyticsIdentity::KEY);  // a first start that asks

        auto options = Options();
        options.Allowed = c.Allowed;
        options.AskFirst = c.AskFirst;
        TrackerClient client(options);
        const auto before = Tracker::DeviceTimeMs();
        client.Report("level_start", {{"level_number", 2}});
        client.Report("level_finish", {{"level_number", 2}, {"result", "win"}});
        EXPECT_EQ(client.AwaitingConsent(), c.AskFirst);
        if (c.AskFirst) {
            EXPECT_FALSE(store.HasKey(AnalyticsIdentity::KEY)) << "no install id before the answer";
            EXPECT_EQ(client.QueuedCount(), 1u) << "only what an earlier run queued";
        }
        if (c.Answer) client.SetSendingEnabled(*c.Answer);
        EXPECT_FALSE(client.AwaitingConsent());
        EXPECT_EQ(client.SendingEnabled(), c.Kept);
        EXPECT_EQ(store.HasKey(AnalyticsIdentity::KEY), c.Kept);
        EXPECT_EQ(fs::exists(client.LogPath()), c.Kept);
        const auto queued = client.Queue().Peek(10, 1 << 20);
        if (!c.Kept) {
            EXPECT_TRUE(queued.empty());
            continue;
        }
        ASSERT_EQ(queued.size(), 3u);  // the earlier run's and this run's two
        const Json last = Json::parse(queued.back().Text);
        EXPECT_GE(std::stoll(last["dtm"].get<std::string>()), before);
        EXPECT_LE(std::stoll(last["dtm"].get<std::string>()), Tracker::DeviceTimeMs());
        if (!c.AskFirst) {
            EXPECT_EQ(last["duid"], earlierInstall);
        }
    }
}

// The player's switch off forgets the install as well: turned on again, it is a new one.
TEST_F(TrackerTest, SwitchedOffAndOnAgainIsANewInstall) {
    TrackerClient client(Options());
    client.Report("level_start", {{"level_number", 1}});
    const std::string first = client.Identity().InstallId();
    client.SetSendingEnabled(false);
    EXPECT_FALSE(store.HasKey(AnalyticsIdentity::KEY));
    EXPECT_FALSE(fs::exists(client.LogPath()));
    client.SetSendingEnabled(true);
    client.Report("level_start", {{"level_number", 2}});
    EXPECT_NE(client.Identity().InstallId(), first);
    EXPECT_TRUE(store.HasKey(AnalyticsIdentity::KEY));
}

TEST_F(TrackerTest, RecentEventsStayBoundedOverALongRun) {
    TrackerOptions options = Options();
    options.Directory.clear();
    options.RecentLimit = 8;
    options.Capacity = 16;
    TrackerClient client(options);
    for (int i = 0; i < 1000; ++i) client.Report("level_start", {{"level_number", i}});
    EXPECT_EQ(client.RecentEvents().size(), 8u);
    EXPECT_EQ(client.RecentEvents().back().Params[0].Value, AnalyticsValue(999));
    EXPECT_EQ(client.QueuedCount(), 16u);
    EXPECT_EQ(client.Queue().Dropped(), 984u);
}

TEST_F(TrackerTest, JournalSurvivesATornTail) {
    {
        JournalEventQueue queue(Journal());
        for (int i = 0; i < 4; ++i) queue.Push(Text("event-"));
        queue.RemoveThrough(1);
    }
    std::ofstream(Journal(), std::ios::binary | std::ios::app) << "E 5 half-writ";  // torn by a power cut
    LogCapture log;
    JournalEventQueue queue(Journal());
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Push(Text("event-")), 5u);
    auto events = queue.Peek(10, 1 << 20);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.front().Text, "event-2");
    EXPECT_EQ(events.back().Text, "event-5");
    const std::string file = ReadAll(Journal());
    EXPECT_EQ(file.back(), '\n');
    EXPECT_EQ(file.find("half-writ"), std::string::npos);
}

struct DamagedRecordCase {
    const char* Name;
    std::string Line;
};

class DamagedJournal : public TrackerTest, public ::testing::WithParamInterface<DamagedRecordCase> {};

// One damaged record among good ones costs itself alone: said once (the file is written again without
// it), every good event still goes in its batch, the numbers go on from the good ones, and a batch
// acknowledged up to its last event empties the queue (a number past the range once kept the sender
// posting the same batch in a loop).
TEST_P(DamagedJournal, ARecordIsSkippedAloneAndSaidOnce) {
    auto event = [](int seq) {
        return "E " + std::to_string(seq) + " {\"e\":\"ue\",\"eid\":\"" + std::to_string(seq) + "\"}\n";
    };
    std::ofstream(Journal(), std::ios::binary) << "C 0 0\n"
                                               << event(1) << event(2) << GetParam().Line << "\n"
                                               << event(7) << event(8);
    {
        LogCapture log;
        JournalEventQueue queue(Journal(), EventQueue::DEFAULT_CAPACITY, Tracker::IsEventText);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.HasError("skipped 1 damaged record"))
            << (log.Errors().empty() ? "" : log.Errors()[0]);
        const auto batch = queue.Peek(Tracker::MAX_BATCH_EVENTS, Tracker::MAX_BATCH_BYTES);
        std::vector<std::uint64_t> seqs;
        for (const auto& e : batch) seqs.push_back(e.Seq);
        EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2, 7, 8}));
        EXPECT_EQ(queue.NextSeq(), 9u);
        queue.RemoveThrough(batch.back().Seq);
        EXPECT_EQ(queue.Size(), 0u);
        EXPECT_EQ(queue.Push(
                      [](std::uint64_t seq) { return R"({"e":"ue","eid":")" + std::to_string(seq) + "\"}"; }),
                  9u);
    }
    LogCapture log;
    JournalEventQueue reopened(Journal(), EventQueue::DEFAULT_CAPACITY, Tracker::IsEventText);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(reopened.NextSeq(), 10u);
    EXPECT_EQ(reopened.Size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedJournal,
    ::testing::Values(DamagedRecordCase{"NoRecord", "garbage line"},
                      DamagedRecordCase{"NotJson", "E 3 {\"e\":\"ue\",\"ei"},
                      DamagedRecordCase{"NotAFlatObject", R"(E 3 {"e":"ue","n":{"x":"1"}})"},
                      DamagedRecordCase{"NumberMember", R"(E 3 {"e":"ue","n":5})"},
                      DamagedRecordCase{"BadUtf8", "E 3 {\"e\":\"\xC3\x28\"}"},
                      DamagedRecordCase{"SeqAtTheTop", R"(E 18446744073709551615 {"e":"ue"})"},
                      DamagedRecordCase{"SeqPastTheRange", R"(E 9007199254740992 {"e":"ue"})"},
                      DamagedRecordCase{"SeqTooLongToRead", R"(E 99999999999999999999999 {"e":"ue"})"},
                      DamagedRecordCase{"SeqZero", R"(E 0 {"e":"ue"})"},
                      DamagedRecordCase{"SeqGoingBack", R"(E 2 {"e":"ue","eid":"again"})"},
                      DamagedRecordCase{"CutPastTheRange", "C 18446744073709551615 0"},
                      DamagedRecordCase{"DroppedPastTheRange", "C 2 18446744073709551615"},
                      DamagedRecordCase{"Overlong", "E 3 {\"e\":\"" + std::string(300 * 1024, 'x') + "\"}"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The save comes first on a nearly full disk: under the floor the queue and the readable log write
// nothing (said once, events kept in memory), and once there is room again what waited reaches the
// file with the rest.
TEST_F(TrackerTest, ANearlyFullDiskIsLeftToTheSave) {
    std::uint64_t free = 12 * 1024;
    DiskSpace::SetProbe([&](const fs::path&) { return std::optional<std::uint64_t>(free); });
    {
        LogCapture log;
        TrackerClient client(Options());
        const auto bytes = fs::exists(Journal()) ? fs::file_size(Journal()) : 0;
        for (int i = 0; i < 20; ++i)
            client.Report("level_finish", {{"level_number", i + 1}, {"result", "win"}});
        EXPECT_EQ(client.QueuedCount(), 20u);
        EXPECT_EQ(fs::exists(Journal()) ? fs::file_size(Journal()) : 0, bytes);
        EXPECT_FALSE(fs::exists(client.LogPath()));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.HasError("less than 4 MB free")) << log.Errors()[0];

        free = EventQueue::FREE_SPACE_FLOOR;
        client.Report("level_finish", {{"level_number", 21}, {"result", "win"}});
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    DiskSpace::SetProbe({});
    TrackerClient reopened(Options());
    EXPECT_EQ(reopened.QueuedCount(), 21u);
}

TEST_F(TrackerTest, AFullJournalDropsTheOldestAndRemembersHowMany) {
    {
        JournalEventQueue queue(Journal(), 3);
        for (int i = 0; i < 5; ++i) queue.Push(Text("e"));
        EXPECT_EQ(queue.Size(), 3u);
        EXPECT_EQ(queue.Dropped(), 2u);
    }
    {
        JournalEventQueue queue(Journal(), 3);
        auto events = queue.Peek(10, 1 << 20);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].Seq, 3u);
        EXPECT_EQ(queue.TakeDropped(), 2u);
    }
    EXPECT_EQ(JournalEventQueue(Journal(), 3).Dropped(), 0u);
}

TEST_F(TrackerTest, PeekKeepsBatchesWithinTheirLimits) {
    JournalEventQueue queue(Journal());
    for (int i = 0; i < 120; ++i) queue.Push([](std::uint64_t) { return std::string(1000, 'x'); });
    EXPECT_EQ(queue.Peek(50, 1 << 20).size(), 50u);
    EXPECT_EQ(queue.Peek(50, 10500).size(), 10u);
    EXPECT_EQ(queue.Peek(50, 10).size(), 1u);  // one event always goes, even alone over the limit
}

TEST_F(TrackerTest, CompactionShrinksTheJournalAndKeepsWhatWaits) {
    const std::string big(2000, 'y');
    {
        JournalEventQueue queue(Journal());
        for (int i = 0; i < 400; ++i)
            queue.Push([&](std::uint64_t seq) { return big + std::to_string(seq); });
        const auto before = queue.FileBytes();
        queue.RemoveThrough(390);
        EXPECT_LT(queue.FileBytes(), before / 10);
        EXPECT_EQ(queue.Push(Text("after-")), 401u);
    }
    JournalEventQueue queue(Journal());
    auto events = queue.Peek(50, 1 << 20);
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events.front().Text, big + "391");
    EXPECT_EQ(events.back().Text, "after-401");
}

TEST_F(TrackerTest, ClearEmptiesTheJournalButNotTheSequence) {
    {
        JournalEventQueue queue(Journal());
        for (int i = 0; i < 5; ++i) queue.Push(Text("e"));
        queue.Clear();
        EXPECT_EQ(queue.Size(), 0u);
    }
    JournalEventQueue queue(Journal());
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(queue.Push(Text("e")), 6u);
}

TEST_F(TrackerTest, ASecondCopyOfTheGameKeepsItsEventsInMemory) {
    JournalEventQueue first(Journal());
    LogCapture log;
    JournalEventQueue second(Journal());
    EXPECT_TRUE(first.IsDurable());
    EXPECT_FALSE(second.IsDurable());
    EXPECT_TRUE(log.HasError("in use"));
    second.Push(Text("e"));
    EXPECT_EQ(second.Size(), 1u);
}

TEST(TrackerProtocolTest, AnswersAreJudgedAsTheProtocolSays) {
    const std::pair<long, Tracker::Verdict> cases[] = {
        {200, Tracker::Verdict::Sent},  {204, Tracker::Verdict::Sent},  {0, Tracker::Verdict::Retry},
        {429, Tracker::Verdict::Retry}, {500, Tracker::Verdict::Retry}, {503, Tracker::Verdict::Retry},
        {400, Tracker::Verdict::Drop},  {404, Tracker::Verdict::Drop},  {413, Tracker::Verdict::Drop},
        {301, Tracker::Verdict::Drop},
    };
    for (const auto& [status, verdict] : cases) EXPECT_EQ(Tracker::Judge(status), verdict) << status;
}

TEST(TrackerProtocolTest, RetryAfterAndBackoff) {
    const std::int64_t now = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    EXPECT_EQ(Tracker::ParseRetryAfter(" 120 ", now), 120.0);
    EXPECT_EQ(Tracker::ParseRetryAfter("Sun, 06 Nov 1994 08:50:07 GMT", now), 30.0);
    EXPECT_EQ(Tracker::ParseRetryAfter("Sun, 06 Nov 1994 08:00:00 GMT", now), 0.0);
    EXPECT_FALSE(Tracker::ParseRetryAfter("soon", now));
    EXPECT_FALSE(Tracker::ParseRetryAfter("-5", now));
    EXPECT_FALSE(Tracker::ParseRetryAfter("", now));

    using ms = std::chrono::milliseconds;
    EXPECT_EQ(Tracker::Backoff::Delay(1, 0.0, std::nullopt), ms(500));
    EXPECT_EQ(Tracker::Backoff::Delay(1, 1.0, std::nullopt), ms(1000));
    EXPECT_EQ(Tracker::Backoff::Delay(4, 1.0, std::nullopt), ms(8000));
    EXPECT_EQ(Tracker::Backoff::Delay(50, 1.0, std::nullopt), Tracker::Backoff::MAX);
    EXPECT_EQ(Tracker::Backoff::Delay(1, 0.0, 7.0), ms(7000));  // the collector's wish is honoured
}

TEST(TrackerProtocolTest, AddressesAndBodies) {
    EXPECT_EQ(Tracker::PostUrl("http://127.0.0.1:8080/"),
              "http://127.0.0.1:8080/com.snowplowanalytics.snowplow/tp2");
    EXPECT_EQ(Tracker::PostUrl("https://c.example/pipe"),
              "https://c.example/pipe/com.snowplowanalytics.snowplow/tp2");
    for (const char* bad : {"", "ftp://x", "127.0.0.1:80", "http://", "http://a b"})
        EXPECT_FALSE(Tracker::PostUrl(bad)) << bad;
    EXPECT_EQ(Tracker::RedactUrl("https://user:secret@c.example/x"), "https://***@c.example/x");
    EXPECT_EQ(Tracker::RedactUrl("http://c.example/x@y"), "http://c.example/x@y");

    // Each event gets the time it is sent (not the time it was queued) as its first member.
    const std::vector<std::string> events = {"{\"e\":\"ue\"}", "{\"e\":\"pv\"}"};
    const std::string body = Tracker::BuildBody(events, 1767312000123);
    EXPECT_EQ(body, std::string("{\"schema\":\"") + Tracker::PAYLOAD_SCHEMA +
                        "\",\"data\":[{\"stm\":\"1767312000123\",\"e\":\"ue\"},"
                        "{\"stm\":\"1767312000123\",\"e\":\"pv\"}]}");
    EXPECT_EQ(Tracker::BodySize(events[0].size() + events[1].size(), 2), body.size());
}

}  // namespace

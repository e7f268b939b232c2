#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "CollectFixture.h"
#include "CollectServer.h"
#include "EventStore.h"
#include "Report.h"
#include "TrackerEvents.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/PostgresServer.h"

using namespace CollectFixture;

namespace {

TEST(CollectValidation, EachEventIsAcceptedOrRefusedWithItsReason) {
    Json ok = GameEvent(Eid(1), "level_start", {{"level_number", 1}, {"seq", 7}});
    Json px = ok;
    px.erase("ue_pr");
    // base64url of an unstruct document, as trackers send with encodeBase64
    px["ue_px"] =
        "eyJzY2hlbWEiOiJpZ2x1OmNvbS5zbm93cGxvd2FuYWx5dGljcy5zbm93cGxvdy91bnN0cnVjdF9ldmVudC9qc29uc2NoZW1hLzEt"
        "MC0wIiwiZGF0YSI6eyJzY2hlbWEiOiJpZ2x1OmFwcC52YW50cmVsL2FuYWx5dGljc19kcm9wcGVkL2pzb25zY2hlbWEvMS0wLTAi"
        "LCJkYXRhIjp7ImNvdW50IjozfX19";
    px["eid"] = Eid(2);
    struct Case {
        std::string what;
        Json event;
        std::string reason;  // empty: accepted
    };
    auto with = [&](const char* key, Json value) {
        Json e = ok;
        if (value.is_null())
            e.erase(key);
        else
            e[key] = value;
        return e;
    };
    const Case cases[] = {
        {"a game event", ok, ""},
        {"ue_px instead of ue_pr", px, ""},
        {"a structured event",
         {{"e", "se"}, {"eid", Eid(3)}, {"p", "srv"}, {"tv", "node-4"}, {"se_ca", "c"}, {"se_ac", "a"}},
         ""},
        {"no eid", with("eid", nullptr), "event id"},
        {"eid not a UUID", with("eid", "123"), "event id"},
        {"a number where strings belong", with("vid", 1), "not a string"},
        {"unknown platform", with("p", "toaster"), "platform"},
        {"unknown kind", with("e", "zz"), "kind"},
        {"ue_pr not JSON", with("ue_pr", "{oops"), "unstruct_event"},
        {"vid not a number", with("vid", "x"), "vid"},
        {"not an object", Json::array(), "not an object"},
    };
    for (const Case& c : cases) {
        Collect::Parsed parsed;
        std::string error;
        ASSERT_TRUE(Collect::ParsePostBody(Body(Json::array({c.event})), parsed, error)) << c.what;
        if (c.reason.empty()) {
            ASSERT_EQ(parsed.Events.size(), 1u)
                << c.what << ": " << (parsed.Bad.empty() ? "" : parsed.Bad[0].Reason);
        } else {
            ASSERT_EQ(parsed.Bad.size(), 1u) << c.what;
            EXPECT_NE(parsed.Bad[0].Reason.find(c.reason), std::string::npos)
                << c.what << ": " << parsed.Bad[0].Reason;
        }
    }
    Collect::Parsed parsed;
    std::string error;
    ASSERT_TRUE(Collect::ParsePostBody(Body(Json::array({ok})), parsed, error));
    EXPECT_EQ(parsed.Events[0].Name, "level_start");
    EXPECT_EQ(parsed.Events[0].Seq, 7);
    EXPECT_EQ(parsed.Events[0].SessionIndex, 1);
    for (const char* junk :
         {"", "[]", R"({"schema":"iglu:x/y/jsonschema/1-0-0","data":[]})",
          R"({"schema":"iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4"})"})
        EXPECT_FALSE(Collect::ParsePostBody(junk, parsed, error)) << junk;
}

// However a body is laid out, each event is kept as the JSON library writes it, with its fields
// as sent, and every event of a body is read, in order.
TEST(TrackerEventsTest, EventsAreKeptAsWrittenWhateverTheBodyLooksLike) {
    Json awkward = GameEvent(Eid(1), "level_start", {{"level_number", 1}});
    awkward["aid"] = std::string("quote\" back\\ slash/ \x01\x1f\b\f\n\r\t nul") + std::string(1, '\0') +
                     "\x7f \xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xae";
    awkward["zz unknown"] = "kept";
    const Json plain = GameEvent(Eid(2), "level_finish", {{"level_number", 1}});
    const std::string schema = "\"iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4\"";
    const std::string events = "[" + awkward.dump() + ",\n " + plain.dump() + "]";
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"as trackers send it", "{\"schema\":" + schema + ",\"data\":" + events + "}"},
        {"the events first, spaced out", "{ \"data\" : " + events + " ,\n \"schema\" : " + schema + " }"},
        {"other members, nested deep", "{\"x\":{\"y\":{\"z\":\"v\",\"w\":[1,{\"a\":null}]}},\"schema\":" +
                                           schema + ",\"data\":" + events + ",\"n\":[true,1.5]}"},
        {"a field twice (the last counts)", "{\"schema\":" + schema + ",\"data\":[" +
                                                awkward.dump().insert(1, "\"aid\":\"first\",") + "," +
                                                plain.dump() + "]}"},
    };
    for (const auto& [what, body] : bodies) {
        Collect::Parsed parsed;
        std::string error;
        ASSERT_TRUE(Collect::ParsePostBody(body, parsed, error)) << what << ": " << error;
        ASSERT_EQ(parsed.Events.size(), 2u)
            << what << ": " << (parsed.Bad.empty() ? "" : parsed.Bad[0].Reason);
        EXPECT_EQ(parsed.Events[0].Payload, awkward.dump(-1, ' ', false, Json::error_handler_t::replace))
            << what;
        EXPECT_EQ(parsed.Events[0].AppId, awkward["aid"].get<std::string>()) << what;
        EXPECT_EQ(parsed.Events[1].Payload, plain.dump()) << what;
        EXPECT_EQ(parsed.Events[1].Name, "level_finish") << what;
    }
}

// The same contract for both stores.
class StoreTest : public EachStore {};

TEST_P(StoreTest, KeepsOneRowPerEventIdAndCountsTheCopies) {
    RunningCollector collector(*store);
    auto client = collector.Client();
    const std::string batch =
        Body({GameEvent(Eid(1), "level_start", {{"level_number", 1}, {"seq", 1}}),
              GameEvent(Eid(2), "level_finish", {{"level_number", 1}, {"result", "win"}, {"seq", 2}}),
              // a hostile value goes in as data, never as SQL
              GameEvent(Eid(3), "level_start",
                        {{"level_number", 2}, {"level_file", "x'); DROP TABLE events;--"}})});
    auto r = client.Post(Collect::CollectServer::POST_PATH, batch, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    r = client.Post(Collect::CollectServer::POST_PATH, batch,
                    "application/json");  // the answer was lost: sent again
    EXPECT_EQ(r->status, 200);
    const auto totals = store->Totals();
    EXPECT_EQ(totals.Events, 3u);
    EXPECT_EQ(totals.Duplicates, 3u);
    EXPECT_EQ(store->Copies(Eid(2)), 2u);

    std::vector<std::string> names;
    store->ForEach({"level_finish"},
                   [&](const Collect::StoredEvent& e) { names.push_back(e.Name + "/" + e.Data); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"level_finish/" +
                                        LevelData("level_finish", {{"result", "win"}, {"seq", 2}}).dump()}));

    // The GET pixel carries one event in its query.
    const Json pixel = GameEvent(Eid(4), "level_start", {{"level_number", 3}});
    httplib::Params params;
    for (auto it = pixel.begin(); it != pixel.end(); ++it)
        params.emplace(it.key(), it.value().get<std::string>());
    r = client.Get("/i", params, httplib::Headers{});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/gif");
    EXPECT_EQ(store->Copies(Eid(4)), 1u);

    // Refused events are kept aside with their reason; a body that is not the protocol is a 400.
    r = client.Post(Collect::CollectServer::POST_PATH,
                    Body(Json::array({GameEvent("nope", "x", Json::object())})), "application/json");
    EXPECT_EQ(r->status, 200);
    r = client.Post(Collect::CollectServer::POST_PATH, "hello", "text/plain");
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(store->Totals().Bad, 2u);
    EXPECT_EQ(store->Totals().Events, 4u);
}

// Every text of an event comes back as it went in, whatever it holds, and the order received holds.
TEST_P(StoreTest, TextsComeBackAsTheyWentIn) {
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "a \"quoted\" word",
                                            "back\\slash\\",
                                            "{braces},commas",
                                            "NULL",
                                            "'; DROP TABLE events;--",
                                            "tab\tnew\nline",
                                            "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
                                            "\\\"",
                                            "{\"a\":[1,\"}\"]}"};
    std::vector<Collect::StoredEvent> events;
    for (size_t i = 0; i < texts.size(); ++i) {
        Collect::StoredEvent e;
        e.EventId = Eid(static_cast<int>(i + 1));
        e.Kind = "ue";
        e.Name = "level_start";
        e.Data = texts[i];
        e.Payload = texts[texts.size() - 1 - i];
        e.InstallId = texts[i];
        e.AppBuild = texts[i];
        if (i % 2) e.Seq = static_cast<std::int64_t>(i);
        events.push_back(e);
    }
    Collect::InsertResult result;
    std::string error;
    ASSERT_TRUE(store->Insert(events, result, error)) << error;
    EXPECT_EQ(result.Inserted, texts.size());
    size_t i = 0;
    store->ForEach({}, [&](const Collect::StoredEvent& e) {
        ASSERT_LT(i, texts.size());
        EXPECT_EQ(e.EventId, Eid(static_cast<int>(i + 1)));
        EXPECT_EQ(e.Data, texts[i]);
        EXPECT_EQ(e.Payload, texts[texts.size() - 1 - i]);
        EXPECT_EQ(e.InstallId, texts[i]);
        EXPECT_EQ(e.AppBuild, texts[i]);
        EXPECT_EQ(e.Seq.has_value(), i % 2 == 1);
        ++i;
    });
    EXPECT_EQ(i, texts.size());
}

// Inserts running side by side (PostgreSQL's writer connections), with copies of the same events
// in several of them, keep one row an event and count every copy.
TEST_P(StoreTest, InsertsSideBySideCountEveryCopyOnce) {
    constexpr int THREADS = 4, ROUNDS = 10, EVENTS = 200;
    std::atomic<std::uint64_t> inserted{0}, duplicates{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
                // Each round's events again in every thread, in an order of its own.
                std::vector<Collect::StoredEvent> events;
                for (int n = 0; n < EVENTS; ++n) {
                    Collect::StoredEvent e;
                    const int k = (n * (t + 1) * 7) % EVENTS;
                    e.EventId = Eid(round * EVENTS + k + 1);
                    e.Kind = "ue";
                    e.Name = "level_start";
                    e.Data = "{}";
                    events.push_back(e);
                }
                Collect::InsertResult result;
                std::string error;
                if (!store->Insert(events, result, error)) ++failed;
                inserted += result.Inserted;
                duplicates += result.Duplicates;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(inserted.load(), static_cast<std::uint64_t>(ROUNDS * EVENTS));
    EXPECT_EQ(duplicates.load(), static_cast<std::uint64_t>((THREADS - 1) * ROUNDS * EVENTS));
    EXPECT_EQ(store->Totals().Events, static_cast<std::uint64_t>(ROUNDS * EVENTS));
    EXPECT_EQ(store->Totals().Duplicates, static_cast<std::uint64_t>((THREADS - 1) * ROUNDS * EVENTS));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgres"));

// The write-ahead log is copied into the database away from the commits, and starts again from its
// beginning once copied, rather than growing with every event ever stored.
TEST(SqliteStoreTest, TheLogIsCopiedBackAndStartsAgain) {
    const fs::path file = TempPath("events.db");
    fs::path log = file;
    log += "-wal";
    std::string error;
    auto store = Collect::OpenSqliteStore(file.string(), error);
    ASSERT_TRUE(store) << error;
    int n = 0;
    auto insert = [&] {
        std::vector<Collect::StoredEvent> events(2000);
        for (auto& e : events) {
            e.EventId = Eid(++n);
            e.Kind = "ue";
            e.Name = "level_start";
            e.Data = "{}";
            e.Payload = std::string(2000, 'p');
        }
        Collect::InsertResult result;
        ASSERT_TRUE(store->Insert(events, result, error)) << error;
    };
    insert();
    store->Idle();  // the writer has nothing to do: the copy is finished
    EXPECT_GT(fs::file_size(file), 4'000'000u) << "the events reached the database file";
    const auto logSize = fs::file_size(log);
    insert();
    store->Idle();
    EXPECT_LE(fs::file_size(log), logSize + logSize / 10) << "the log started again";
    EXPECT_EQ(store->Totals().Events, 4000u);
}

TEST(CollectServerTest, RefusalsCarryRetryAfterAndPagesMayAsk) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    Collect::ServerOptions options;
    options.Refuse = 1.0;
    options.RetryAfterSeconds = 3;
    RunningCollector collector(*store, options);
    auto client = collector.Client();
    auto r = client.Post(Collect::CollectServer::POST_PATH,
                         Body(Json::array({GameEvent(Eid(1), "level_start", Json::object())})),
                         "application/json");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->status == 503 || r->status == 429) << r->status;
    EXPECT_EQ(r->get_header_value("Retry-After"), "3");
    EXPECT_EQ(store->Totals().Events, 0u);

    r = client.Options(Collect::CollectServer::POST_PATH,
                       httplib::Headers{{"Origin", "http://game.example"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "http://game.example");
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
}

TEST(CollectReport, LevelsByFileRetentionQuitsAndWhoStopped) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    std::vector<Collect::StoredEvent> events;
    int n = 0;
    const std::int64_t day = Collect::DAY_MS, t0 = 1'800'000'000'000 - 1'800'000'000'000 % day;
    auto add = [&](const std::string& player, const std::string& session, std::int64_t at,
                   const std::string& name, const Json& data, const std::string& platform = "pc") {
        Collect::StoredEvent e;
        e.EventId = Eid(++n);
        e.Kind = "ue";
        e.Name = name;
        e.Data = data.dump();
        e.InstallId = player;
        e.SessionId = session;
        e.Platform = platform;
        e.AppVersion = "1.2.0";
        e.EventTimeMs = at;
        e.Payload = "{}";
        events.push_back(e);
    };
    auto level = [](int number, const std::string& file, const Json& more = Json::object()) {
        Json d = {{"level_number", number}, {"level_file", file}};
        d.update(more);
        return d;
    };
    // a: wins level 1 on the second try, leaves level 2 mid-level, comes back the next day and a week
    // later, and then replays level 1 (its file, listed under another number).
    add("a", "a1", t0, "level_start", level(1, "01-<first>.level"));
    add("a", "a1", t0 + 1000, "level_finish",
        level(1, "01-<first>.level", {{"result", "lose"}, {"swipes", 2}, {"duration_ms", 1000}}));
    add("a", "a1", t0 + 2000, "level_start", level(1, "01-<first>.level"));
    add("a", "a1", t0 + 3000, "level_finish",
        level(1, "01-<first>.level",
              {{"result", "win"}, {"swipes", 4}, {"duration_ms", 3000}, {"stars", 3}, {"hints_used", 1}}));
    add("a", "a1", t0 + 4000, "level_start", level(2, "02.level"));
    add("a", "a2", t0 + day, "level_start", level(2, "02.level"));
    add("a", "a2", t0 + day + 1000, "level_finish", level(2, "02.level", {{"result", "quit"}}));
    add("a", "a3", t0 + 7 * day, "level_start", level(5, "01-<first>.level"));
    add("a", "a3", t0 + 7 * day + 1000, "level_finish",
        level(5, "01-<first>.level",
              {{"result", "win"}, {"swipes", 6}, {"duration_ms", 5000}, {"stars", 1}}));
    // b, on the web, loses level 1 once and is not seen again for more than a week.
    add("b", "b1", t0, "level_start", level(1, "01-<first>.level"), "web");
    add("b", "b1", t0 + 500, "level_finish",
        level(1, "01-<first>.level", {{"result", "lose"}, {"swipes", 2}, {"duration_ms", 900}}), "web");
    // Rows from before events were checked against their schemas: left out, never drawn.
    add("b", "b1", t0 + 600, "level_finish",
        {{"level_number", INT_MIN}, {"swipes", -1e308}, {"result", "win"}}, "web");
    add("b", "b1", t0 + 700, "level_start", {{"level_number", "seven"}}, "web");
    // c began the day a was last seen: still playing, stopped nowhere.
    add("c", "c1", t0 + 7 * day, "level_start", level(1, "01-<first>.level"));
    add("c", "c1", t0 + 7 * day + 2000, "other_event", Json::object());
    Collect::InsertResult result;
    ASSERT_TRUE(store->Insert(events, result, error)) << error;

    const Collect::ReportData data = Collect::BuildReport(*store);
    ASSERT_EQ(data.Levels.size(), 2u);
    const auto& one = data.Levels[0];
    EXPECT_EQ(one.File, "01-<first>.level");
    EXPECT_EQ(one.Number, 1);
    EXPECT_EQ(one.Starts, 5u);
    EXPECT_EQ(one.Wins, 2u);
    EXPECT_EQ(one.Losses, 2u);
    EXPECT_EQ(one.Quits, 0u) << "c is still in its session";
    EXPECT_DOUBLE_EQ(one.WinRate, 0.5);
    EXPECT_DOUBLE_EQ(one.MedianAttemptsToWin, 2.0);
    EXPECT_DOUBLE_EQ(one.MedianSwipes, 3.0);
    EXPECT_DOUBLE_EQ(one.MedianDurationMs, 2000.0);
    EXPECT_DOUBLE_EQ(one.MeanStars, 2.0);
    EXPECT_EQ(one.Hints, 1u);
    EXPECT_EQ(one.Players, 3u);
    EXPECT_EQ(one.StoppedHere, 1u) << "b only: a and c were active in the last 7 days";
    const auto& two = data.Levels[1];
    EXPECT_EQ(two.File, "02.level");
    EXPECT_EQ(two.Starts, 2u);
    EXPECT_EQ(two.Quits, 2u) << "left when its session ended, and left with a quit";
    EXPECT_EQ(two.StoppedHere, 0u);

    EXPECT_EQ(data.Players, 3u);
    EXPECT_EQ(data.Sessions, 5u);
    ASSERT_EQ(data.Cohorts.size(), 2u);
    EXPECT_EQ(data.Cohorts[0].Installs, 2u);
    EXPECT_EQ(data.Cohorts[0].Day1, 1u);
    EXPECT_EQ(data.Cohorts[0].Day7, 1u);
    EXPECT_TRUE(data.Cohorts[0].Day7Known);
    EXPECT_FALSE(data.Cohorts[1].Day1Known) << "c's next day has not come yet";
    ASSERT_EQ(data.Days.size(), 3u);
    EXPECT_EQ(data.Days[0].Installs, 2u);
    EXPECT_EQ(data.Days[2].Active, 2u);
    ASSERT_EQ(data.Segments.size(), 2u);

    const std::string html = Collect::RenderReportHtml(data);
    EXPECT_NE(html.find("01-&lt;first&gt;.level"), std::string::npos);
    EXPECT_EQ(html.find("<first>"), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos) << "the page loads nothing from elsewhere";
    EXPECT_NE(html.find("<svg"), std::string::npos);
}

// The day's level is counted under its own date, however late it is played, once per install.
TEST(CollectReport, DailyPlayersAndWinnersByTheDateOfTheirLevel) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    ASSERT_TRUE(store) << error;
    std::vector<Collect::StoredEvent> events;
    int n = 0;
    const std::int64_t day = Collect::DAY_MS, t0 = 1'798'761'600'000;  // 2027-01-01 00:00 UTC
    auto add = [&](const std::string& player, std::int64_t at, const char* result, const std::string& file,
                   const char* mode = "daily") {
        Collect::StoredEvent e;
        e.EventId = Eid(++n);
        e.Kind = "ue";
        e.Name = result ? "level_finish" : "level_start";
        Json data = {{"level_number", 3}, {"level_file", file}, {"mode", mode}};
        if (result) data["result"] = result;
        e.Data = data.dump();
        e.InstallId = player;
        e.SessionId = player + "1";
        e.Platform = "pc";
        e.EventTimeMs = at;
        e.Payload = "{}";
        events.push_back(e);
    };
    const std::string jan1 = "daily-2027-01-01.level", jan2 = "daily-2027-01-02.level";
    // a loses then wins the 1st twice over, and plays the 1st's level again on the 2nd.
    add("a", t0, nullptr, jan1);
    add("a", t0 + 1000, "lose", jan1);
    add("a", t0 + 2000, "win", jan1);
    add("a", t0 + 3000, "win", jan1);
    add("a", t0 + day, "win", jan1);
    // b plays the 2nd's level without winning; c wins it, and its ordered levels do not count.
    add("b", t0 + day, nullptr, jan2);
    add("b", t0 + day + 1000, "quit", jan2);
    add("c", t0 + day, "win", jan2);
    add("c", t0 + day + 5000, "win", "004.level", "ordered");
    // A day's level under a name that holds no date counts on the day it was played.
    add("c", t0 + 2 * day, nullptr, "daily-x.level");
    Collect::InsertResult result;
    ASSERT_TRUE(store->Insert(events, result, error)) << error;

    const Collect::ReportData data = Collect::BuildReport(*store);
    struct Row {
        const char* date;
        std::uint64_t players, winners, wins;
    };
    const Row expected[] = {{"2027-01-01", 1, 1, 3}, {"2027-01-02", 2, 1, 1}, {"2027-01-03", 1, 0, 0}};
    ASSERT_EQ(data.Daily.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& d = data.Daily[i];
        EXPECT_EQ(d.Date, expected[i].date);
        EXPECT_EQ(d.Players, expected[i].players) << d.Date;
        EXPECT_EQ(d.Winners, expected[i].winners) << d.Date;
        EXPECT_EQ(d.Wins, expected[i].wins) << d.Date;
    }
    const std::string html = Collect::RenderReportHtml(data);
    EXPECT_NE(html.find("<table id=\"daily\">"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"file\">2027-01-02</td><td>2</td><td>1</td><td>1</td>"),
              std::string::npos);
}

TEST(CollectRedaction, PasswordsNeverReachALogLine) {
    EXPECT_EQ(Collect::RedactConnection("postgresql://studio:s3cret@db.example:5432/events"),
              "postgresql://studio:***@db.example:5432/events");
    EXPECT_EQ(Collect::RedactConnection("host=db password=s3cret user=studio"),
              "host=db password=*** user=studio");
    std::string error;
    EXPECT_FALSE(Collect::OpenPostgresStore("postgresql://studio:s3cret@127.0.0.1:1/events", error));
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

// The game's client against the real collector: batches arrive, are acknowledged and leave the queue.
class ClientToCollector : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
        ASSERT_TRUE(store) << error;
        dir = TempPath("device");
    }
    std::unique_ptr<Platform::TrackerClient> MakeClient(const std::string& collector) {
        Platform::TrackerOptions options;
        options.Directory = dir;
        options.Collector = collector;
        options.Store = &prefs;
        return std::make_unique<Platform::TrackerClient>(options);
    }
    static bool Until(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::unique_ptr<Collect::EventStore> store;
    fs::path dir;
    Platform::PreferenceStore prefs;
};

TEST_F(ClientToCollector, ReportsArriveInBatchesAndLeaveTheQueue) {
    RunningCollector collector(*store);
    auto client = MakeClient(collector.Url());
    for (int i = 0; i < 120; ++i) client->Report("level_start", LevelParams(i + 1));
    client->SendBuffered();
    ASSERT_TRUE(Until([&] { return client->Stats().Sent == 120 && client->QueuedCount() == 0; }, 30.0));
    EXPECT_EQ(store->Totals().Events, 120u);
    EXPECT_GE(client->Stats().Requests, 3u);  // at most 50 a batch
    std::vector<std::int64_t> seqs;
    store->ForEach({}, [&](const Collect::StoredEvent& e) { seqs.push_back(e.Seq.value_or(-1)); });
    ASSERT_EQ(seqs.size(), 120u);
    for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], static_cast<std::int64_t>(i + 1));
}

TEST_F(ClientToCollector, RefusalsAreRetriedAfterTheAskedWaitAndExitWaitsAtMostThreeSeconds) {
    Collect::ServerOptions options;
    options.Refuse = 1.0;
    options.RetryAfterSeconds = 30;
    auto refusing = std::make_unique<RunningCollector>(*store, options);
    const std::string url = refusing->Url();
    auto client = MakeClient(url);
    client->Report("level_start", LevelParams(1));
    client->SendBuffered();
    ASSERT_TRUE(Until([&] { return client->Stats().Refused >= 1; }, 5.0));
    client->SendBuffered();  // within the asked wait: nothing goes
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client->Stats().Requests, 1u);
    EXPECT_EQ(client->QueuedCount(), 1u);
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));

    // The next run sends what the last one left, once the collector takes it.
    refusing.reset();
    RunningCollector accepting(*store);
    auto next = MakeClient(accepting.Url());
    ASSERT_TRUE(Until([&] { return next->Stats().Sent == 1 && next->QueuedCount() == 0; }, 30.0));
    EXPECT_EQ(store->Totals().Events, 1u);
}

TEST_F(ClientToCollector, ARejectedBatchIsDroppedWithOneLogLine) {
    httplib::Server rejecting;
    int posts = 0;
    rejecting.Post(Collect::CollectServer::POST_PATH, [&](const httplib::Request&, httplib::Response& res) {
        ++posts;
        res.status = 400;
    });
    const int port = rejecting.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { rejecting.listen_after_bind(); });
    Platform::LogCapture log;
    {
        auto client = MakeClient("http://127.0.0.1:" + std::to_string(port));
        client->Report("level_start", LevelParams(1));
        client->Report("level_start", LevelParams(2));
        client->SendBuffered();
        ASSERT_TRUE(Until([&] { return client->Stats().Dropped == 2 && client->QueuedCount() == 0; }, 30.0));
    }
    rejecting.stop();
    serving.join();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.HasError("status 400"));
}

}  // namespace

namespace {

// Forgetting an install and expiring old rows, on both stores: the rows go, refused ones with them,
// and on SQLite the file no longer holds their text.
TEST_P(StoreTest, ForgottenAndExpiredRowsAreRemovedForGood) {
    const std::int64_t now = 1'800'000'000'000, day = 86'400'000;
    std::vector<Collect::StoredEvent> events;
    auto add = [&](int n, const std::string& install, std::int64_t receivedMs) {
        Collect::StoredEvent e;
        e.EventId = Eid(n);
        e.Kind = "ue";
        e.Name = "level_start";
        e.Data = R"({"level_file":"secret-of-)" + install + R"("})";
        e.InstallId = install;
        e.Payload = "{}";
        e.ReceivedMs = receivedMs;
        events.push_back(e);
    };
    add(1, "install-forget-me", now);
    add(2, "install-forget-me", now);
    add(3, "install-keep", now);
    add(4, "install-old", now - 40 * day);
    Collect::InsertResult result;
    std::string error;
    ASSERT_TRUE(store->Insert(events, result, error)) << error;
    ASSERT_TRUE(store->InsertBad({{"a reason", "", R"({"duid":"install-forget-me"})"}}, error)) << error;

    std::uint64_t removed = 0;
    ASSERT_TRUE(store->Forget("install-forget-me", removed, error)) << error;
    EXPECT_EQ(removed, 3u);
    ASSERT_TRUE(store->Expire(now - 30 * day, removed, error)) << error;
    EXPECT_EQ(removed, 1u);
    std::vector<std::string> left;
    store->ForEach({}, [&](const Collect::StoredEvent& e) { left.push_back(e.InstallId); });
    EXPECT_EQ(left, std::vector<std::string>{"install-keep"});
    EXPECT_TRUE(store->RefusedSample().empty());
    EXPECT_EQ(store->Totals().Bad, 1u) << "the count by reason stays: it names nobody";

    if (GetParam() == "sqlite") {
        std::string bytes;
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(TempPath(std::string("events.db") + suffix), std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(bytes.find("secret-of-install-forget-me"), std::string::npos);
        EXPECT_EQ(bytes.find("secret-of-install-old"), std::string::npos);
        EXPECT_NE(bytes.find("secret-of-install-keep"), std::string::npos);
    }
}

}  // namespace

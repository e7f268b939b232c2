// What a stranger can send the collector: documents nested without end, packed bodies that unpack
// to gigabytes, numbers out of any range, floods of refused requests, and connections that never
// finish their request. None of it may stop the collector or grow what it keeps without bound.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <climits>

#include "CollectFixture.h"
#include "LoadGenerator.h"
#include "TrackerEvents.h"

using namespace CollectFixture;

namespace {

// Compresses text in one go. windowBits picks the wrapper, as zlib defines it: 15 gives a zlib
// stream, 15 + 16 a gzip one, and -15 bare deflate data with neither header nor checksum.
std::string Pack(const std::string& text, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // deflateBound is the most the packed text can take with these settings, so the single deflate
    // call with Z_FINISH has room to finish; the string is cut to the real length afterwards.
    std::string out(deflateBound(&zs, text.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Parses a body holding just this event. The body itself has to be accepted even when the event is
// not, so callers look in Events or Bad to see what became of it.
Collect::Parsed ParseOne(const Json& event) {
    Collect::Parsed parsed;
    std::string error;
    EXPECT_TRUE(Collect::ParsePostBody(Body(Json::array({event})), parsed, error)) << error;
    return parsed;
}

TEST(CollectHardening, NestingBeyondTheBoundIsRefusedBeforeParsing) {
    const std::string deep(70'000, '[');
    Collect::Parsed parsed;
    std::string error;
    EXPECT_FALSE(Collect::ParsePostBody(deep, parsed, error));
    // The message is checked too, because unclosed brackets would also fail as broken JSON; the
    // refusal has to come from the depth.
    EXPECT_NE(error.find("nests deeper"), std::string::npos) << error;
    // Deep inside an event's own document, the event alone is refused.
    Json event = GameEvent(Eid(1), "level_start", Json::object());
    // ue_pr is a string that holds a document of its own, so the outer body stays shallow and
    // passes; the depth only shows when the inner text is looked at.
    event["ue_pr"] = std::string(60'000, '[') + std::string(60'000, ']');
    parsed = ParseOne(event);
    ASSERT_EQ(parsed.Bad.size(), 1u);
    EXPECT_TRUE(parsed.Events.empty());
    // Brackets inside strings are text, not nesting; escaped quotes do not end a string.
    EXPECT_TRUE(Collect::NestingWithin(R"({"a":"[[[[[[[[[[[[[[[[[[[[\"[[[[[[[[[[[[[[["})", 2));
    // Three levels are open at once here, one over the bound. In the next line each closing
    // bracket gives its level back, so the depth never passes 2 although there are four pairs.
    EXPECT_FALSE(Collect::NestingWithin("[[[]]]", 2));
    EXPECT_TRUE(Collect::NestingWithin("[[]][[]]", 2));
}

TEST(CollectHardening, NumbersAndFieldsAreCheckedAgainstTheEventSchemas) {
    struct Case {
        std::string what;
        std::string name;
        Json data;
        std::string reason;  // empty: accepted
    };
    // GameEvent lays the data of level_start and level_finish over a full set of valid fields, so
    // a case names only what it changes or adds: "four stars" is otherwise a complete, won level.
    // Other events are sent just as written and must list all their fields.
    const Case cases[] = {
        {"today's level_finish", "level_finish", Json::object(), ""},
        {"with every new field",
         "level_finish",
         {{"catalogue_version", "2027.1"}, {"mode", "replay"}, {"stars", 3}, {"hints_used", 2}},
         ""},
        {"a quit", "level_finish", {{"result", "quit"}}, ""},
        {"swipes far below zero", "level_finish", {{"swipes", -1e308}}, "swipes"},
        {"level INT_MIN", "level_start", {{"level_number", INT_MIN}}, "level_number"},
        {"level INT_MAX", "level_start", {{"level_number", INT_MAX}}, "level_number"},
        {"level as text", "level_start", {{"level_number", "5"}}, "level_number"},
        {"four stars", "level_finish", {{"stars", 4}}, "stars"},
        {"an unknown result", "level_finish", {{"result", "draw"}}, "result"},
        {"an unknown mode", "level_start", {{"mode", "arcade"}}, "mode"},
        {"a field made up", "level_start", {{"made_up", 1}}, "does not match"},
        {"a hint",
         "hint_used",
         {{"level_number", 3},
          {"level_file", "003.level"},
          {"mode", "ordered"},
          {"hints_left", 2},
          {"move", nullptr}},
         ""},
        {"ten hints left",
         "hint_used",
         {{"level_number", 3},
          {"level_file", "003.level"},
          {"mode", "ordered"},
          {"hints_left", 10},
          {"move", "L"}},
         "hints_left"},
        {"a streak", "streak_changed", {{"streak", 4}, {"best", 9}, {"date", "2027-01-02"}}, ""},
        {"a streak on no date", "streak_changed", {{"streak", 4}, {"best", 9}, {"date", "tomorrow"}}, "date"},
        {"an event nobody described", "level_skipped", {{"level_number", 1}}, "no schema"},
    };
    for (const Case& c : cases) {
        const Collect::Parsed parsed = ParseOne(GameEvent(Eid(1), c.name, c.data));
        if (c.reason.empty()) {
            EXPECT_EQ(parsed.Events.size(), 1u)
                << c.what << ": " << (parsed.Bad.empty() ? "" : parsed.Bad[0].Detail);
            continue;
        }
        ASSERT_EQ(parsed.Bad.size(), 1u) << c.what;
        // The expected text may stand in the reason or in the detail, so the two are searched as
        // one string.
        EXPECT_NE((parsed.Bad[0].Reason + parsed.Bad[0].Detail).find(c.reason), std::string::npos)
            << c.what << ": " << parsed.Bad[0].Reason << " / " << parsed.Bad[0].Detail;
    }
    // What is counted names the field, never the value a stranger chose.
    const auto a = ParseOne(GameEvent(Eid(1), "level_finish", {{"swipes", -1}}));
    // Both values break the same rule for swipes. If the number got into Reason, each new value
    // would open another entry in the counts kept by reason.
    const auto b = ParseOne(GameEvent(Eid(1), "level_finish", {{"swipes", -7e300}}));
    ASSERT_EQ(a.Bad.size(), 1u);
    ASSERT_EQ(b.Bad.size(), 1u);
    EXPECT_EQ(a.Bad[0].Reason, b.Bad[0].Reason);
}

TEST(CollectHardening, TheApplicationContextAndTheSendTimeAreTaken) {
    Json event = GameEvent(Eid(1), "level_start", Json::object());
    event["tv"] = "cpp-0.2.0";
    event["dtm"] = "1700000000000";
    event["stm"] = "1700000060000";  // sent a minute after it was made
    const Json contexts = {{"schema", "iglu:com.snowplowanalytics.snowplow/contexts/jsonschema/1-0-1"},
                           {"data",
                            {{{"schema", "iglu:com.snowplowanalytics.snowplow/application/jsonschema/1-0-0"},
                              {"data", {{"version", "1.4.0"}, {"build", "812"}}}}}}};
    event["co"] = contexts.dump();
    Collect::Parsed parsed;
    std::string error;
    // The last argument is the time of arrival by the collector's clock. The device's two times
    // only give the event's age, 1700000060000 - 1700000000000 = 60000 ms, which is taken off the
    // arrival time. An error in the device's clock is in both of its times and cancels out.
    ASSERT_TRUE(Collect::ParsePostBody(Body(Json::array({event})), parsed, error, 1800000000000));
    ASSERT_EQ(parsed.Events.size(), 1u) << parsed.Bad[0].Reason << parsed.Bad[0].Detail;
    EXPECT_EQ(parsed.Events[0].AppVersion, "1.4.0");
    EXPECT_EQ(parsed.Events[0].AppBuild, "812");
    EXPECT_EQ(parsed.Events[0].Version, "cpp-0.2.0");
    EXPECT_EQ(parsed.Events[0].EventTimeMs, 1800000000000 - 60000);

    Json wrong = contexts;
    // A context that is there but lacks a field, or is not JSON at all, gets the whole event
    // refused; it is not treated like a missing context.
    wrong["data"][0]["data"].erase("build");
    event["co"] = wrong.dump();
    EXPECT_EQ(ParseOne(event).Bad.size(), 1u);
    event["co"] = "{not json";
    EXPECT_EQ(ParseOne(event).Bad.size(), 1u);
    // Without a context the tracker's version stands in for the game's.
    event.erase("co");
    EXPECT_EQ(ParseOne(event).Events.at(0).AppVersion, "cpp-0.2.0");
}

TEST(CollectHardening, PackedBodiesUnpackToOneMegabyteAtMost) {
    const std::string body = Body(Json::array({GameEvent(Eid(1), "level_start", Json::object())}));
    // 64 MB of spaces pack to well under 1 MB, so the packed size cannot give it away; the limit
    // has to be applied while unpacking.
    const std::string bomb(64u * 1024 * 1024, ' ');
    struct Case {
        std::string what;
        std::string packed;
        bool ok;
    };
    // The requests below pick cases[0] and cases[3] by index, so the gzip body and the bomb must
    // keep their places. The damaged case keeps 20 bytes, enough for the 10-byte gzip header but
    // not for the whole stream.
    const Case cases[] = {
        {"gzip", Pack(body, 15 + 16), true},
        {"zlib", Pack(body, 15), true},
        {"raw deflate", Pack(body, -15), true},
        {"a bomb", Pack(bomb, 15 + 16), false},
        {"damaged", Pack(body, 15 + 16).substr(0, 20), false},
        {"not packed", body, false},
    };
    for (const Case& c : cases) {
        std::string out, reason;
        EXPECT_EQ(Collect::Unpack(c.packed, Collect::CollectServer::MAX_BODY, out, reason), c.ok) << c.what;
        // This holds for the refused cases too: output must not grow past the limit before the
        // refusal.
        EXPECT_LE(out.size(), Collect::CollectServer::MAX_BODY) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, body) << c.what;
        }
    }

    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    // The server works on a reference to the store, so the store is declared first and outlives
    // the collector, whose destructor stops the server and joins its thread.
    RunningCollector collector(*store);
    auto client = collector.Client();
    auto r = client.Post(Collect::CollectServer::POST_PATH, {{"Content-Encoding", "gzip"}}, cases[0].packed,
                         "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    r = client.Post(Collect::CollectServer::POST_PATH, {{"Content-Encoding", "gzip"}}, cases[3].packed,
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    // One event from the first request; the bomb added nothing.
    EXPECT_EQ(store->Totals().Events, 1u);
}

TEST(CollectHardening, RefusalsAreCountedByReasonAndOnlyASampleIsKept) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    ASSERT_TRUE(store) << error;
    std::vector<Collect::Refused> refused;
    // One batch that is larger than the sample by itself. i % 3 is nonzero for two of three
    // entries, so "reason a" comes up about twice as often as "reason b".
    for (std::uint64_t i = 0; i < Collect::REFUSED_SAMPLE + 150; ++i)
        refused.push_back({i % 3 ? "reason a" : "reason b", "detail " + std::to_string(i), "{}"});
    ASSERT_TRUE(store->InsertBad(refused, error)) << error;
    ASSERT_TRUE(store->InsertBad({{"reason a", "the newest", "{}"}}, error)) << error;
    // The total counts everything refused, 150 over the sample size from the batch and 1 from the
    // second call, although the rows beyond the sample are dropped.
    EXPECT_EQ(store->Totals().Bad, Collect::REFUSED_SAMPLE + 151);
    const auto sample = store->RefusedSample();
    EXPECT_EQ(sample.size(), Collect::REFUSED_SAMPLE);
    // The sample is read newest first, so the latest refusal has pushed out an older one instead
    // of being dropped itself.
    EXPECT_EQ(sample.front().Detail, "the newest");
    const auto reasons = store->RefusedByReason();
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_EQ(reasons[0].first, "reason a");
    EXPECT_EQ(reasons[0].second + reasons[1].second, Collect::REFUSED_SAMPLE + 151);
}

// A socket that has sent `text` and waits; true when the server closed it within `seconds`.
bool ClosedByServer(int fd, double seconds) {
    timeval tv{static_cast<time_t>(seconds), 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    char buffer[512];
    // Whatever the server sends before closing is read and thrown away. The loop ends with true on
    // an orderly close (0) or a reset, and with false on another error, such as the receive
    // timeout running out.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
}

TEST(CollectHardening, SlowAndIdleConnectionsHoldNobodyBackAndAreClosedInTime) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    Collect::ServerOptions options;
    // Heads and bodies get 300 ms so that they run out during the test, while the idle limit of a
    // minute is meant to outlast it; that tells the two kinds of connection apart.
    options.HeaderTimeoutMs = 300;
    options.BodyTimeoutMs = 300;
    options.IdleTimeoutMs = 60'000;
    RunningCollector collector(*store, options);
    const int port = collector.server.Port();

    Collect::Load::IdleConnections idle, slow;
    ASSERT_TRUE(idle.Open(port, 200, error)) << error;
    ASSERT_TRUE(slow.OpenSlow(port, 200, error)) << error;
    // Everyone else is answered meanwhile.
    const auto answered = Collect::Load::NewClients(port, 20, 5);
    EXPECT_EQ(answered.Failed, 0u);
    EXPECT_EQ(answered.Ms.size(), 20u);

    // A head that never ends, and a body that never comes, are cut off; idle keep-alives stay.
    httplib::Client probe("127.0.0.1", port);
    // Polls for up to 30 seconds (3000 times 10 ms) but goes on as soon as the last slow
    // connection is gone, so a loaded machine does not fail the test.
    for (int i = 0; i < 3000 && slow.StillOpen() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slow.StillOpen(), 0);
    EXPECT_EQ(idle.StillOpen(), 200);
    // A plain socket, because the request has to stop halfway: the head is complete and promises
    // 100 bytes, but only "{" follows, so it is the body's time limit that runs out.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    const std::string head = std::string("POST ") + Collect::CollectServer::POST_PATH +
                             " HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    EXPECT_TRUE(ClosedByServer(fd, 30.0));
    ::close(fd);
    // The 200 slow connections and the one just above.
    EXPECT_GE(collector.server.Counters().TimedOut.load(), 201u);
}

// Opens a connection to the collector on the loopback address; the caller has to close the
// descriptor. A failed connect is recorded as a test failure, but the descriptor is still
// returned.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    return fd;
}

TEST(CollectHardening, LargeBodiesAtOnceAreAnsweredBusyBeyondTheMemoryBudget) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    RunningCollector collector(*store);
    const int port = collector.server.Port();
    // Each promises a 1 MB body and sends none of it: 256 of them fill the budget.
    const std::string head = std::string("POST ") + Collect::CollectServer::POST_PATH +
                             " HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n";
    std::vector<int> fds;
    for (int i = 0; i < 300; ++i) {
        fds.push_back(Connect(port));
        // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error;
        // otherwise SIGPIPE would end the whole test program.
        ASSERT_EQ(::send(fds.back(), head.data(), head.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(head.size()));
    }
    // Counts the connections answered with 503. MSG_PEEK leaves the answer in the socket, so each
    // call can count it again, and MSG_DONTWAIT passes over connections that have no answer yet.
    auto busy = [&] {
        int count = 0;
        char buffer[256];
        for (int fd : fds) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_PEEK | MSG_DONTWAIT);
            // The status follows the 9 characters of "HTTP/1.1 ", so it takes up positions 9 to
            // 11; n is tested first so that a short or failed read is never looked into.
            count += n > 12 && std::string(buffer + 9, 3) == "503";
        }
        return count;
    };
    // 300 connections less the 256 that fit leave 44 to be turned away. The exact check afterwards
    // also catches more refusals than that.
    for (int i = 0; i < 3000 && busy() < 44; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(busy(), 44);
    for (int fd : fds) ::close(fd);
    // Their share comes back when they go.
    auto client = collector.Client();
    // The server notices the closed connections in its own time, so 503 is still a valid answer
    // for a while; any other status ends the wait.
    for (int i = 0; i < 3000; ++i) {
        auto r =
            client.Post(Collect::CollectServer::POST_PATH, std::string(1 << 20, ' '), "application/json");
        ASSERT_TRUE(r);
        if (r->status != 503) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 1 << 20 is 1048576 bytes, the same length as promised above. The body is taken in whole and
    // refused only because spaces are not a JSON document, hence 400 and neither 413 nor 503.
    EXPECT_EQ(
        client.Post(Collect::CollectServer::POST_PATH, std::string(1 << 20, ' '), "application/json")->status,
        400);
}

TEST(CollectHardening, MalformedRequestsAreAnsweredAndTheServerGoesOn) {
    std::string error;
    auto store = Collect::OpenSqliteStore(TempPath("events.db").string(), error);
    RunningCollector collector(*store);
    struct Case {
        std::string what;
        std::string request;
        std::string status;
    };
    // Ends after the Host line without the blank line, so each case can add its own headers and
    // must close the head itself.
    const std::string post =
        std::string("POST ") + Collect::CollectServer::POST_PATH + " HTTP/1.1\r\nHost: x\r\n";
    // Several cases are decided by the head alone: the body over 1 MB is never sent, so its 413
    // has to come from the promised length.
    const Case cases[] = {
        {"no request line", "\r\n\r\n", "400"},
        {"not HTTP", "GET / SPDY/9\r\n\r\n", "400"},
        {"a huge head", "GET /health HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", "431"},
        {"a body over 1 MB", post + "Content-Length: 2000000\r\n\r\n", "413"},
        {"a length that is not a number", post + "Content-Length: -1\r\n\r\n", "400"},
        {"two lengths", post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", "400"},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "411"},
        {"an unknown packing", post + "Content-Encoding: br\r\nContent-Length: 2\r\n\r\n{}", "415"},
        {"elsewhere", "GET /admin HTTP/1.1\r\n\r\n", "404"},
        {"a GET of the POST path", "GET /com.snowplowanalytics.snowplow/tp2 HTTP/1.1\r\n\r\n", "405"},
    };
    // Each case has a connection of its own, but all go to the same collector, so a request that
    // brought it down would fail the cases after it.
    for (const Case& c : cases) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(collector.server.Port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        timeval tv{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        // Zeroed and read one byte short, so the answer always ends in a null and can be printed
        // as text if the check fails.
        char buffer[256] = {};
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer) - 1, 0);
        ::close(fd);
        ASSERT_GT(n, 12) << c.what;
        EXPECT_EQ(std::string(buffer + 9, 3), c.status) << c.what << ": " << buffer;
    }
    // Two requests in one write are both answered, in order, on the same connection.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(collector.server.Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // The second request asks for the connection to be closed, which ends the read loop below; a
    // connection kept open would hold it until the receive timeout of 30 seconds.
    const std::string two = "GET /health HTTP/1.1\r\n\r\nGET /nowhere HTTP/1.1\r\nConnection: close\r\n\r\n";
    ::send(fd, two.data(), two.size(), MSG_NOSIGNAL);
    std::string answers;
    char buffer[512];
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        answers.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    // The 200 for /health has to be the very start of what came back, so the 404 for /nowhere can
    // only follow it.
    const size_t first = answers.find("HTTP/1.1 200");
    const size_t second = answers.find("HTTP/1.1 404");
    EXPECT_EQ(first, 0u) << answers;
    EXPECT_NE(second, std::string::npos) << answers;
}

}  // namespace

// The collector's HTTP side: the tp2 POST, the GET pixel (/i), a CORS preflight for pages on other
// origins and /health with the counters. Optional refusals (a share of requests answered 503 or
// 429 before storing, or stored and then answered 503 as if the answer was lost) let tests play a
// collector under strain. It owns the listening socket; storage is the EventStore's.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace Collect {

class EventStore;

struct ServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 0;               // 0: any free port
    double Refuse = 0.0;        // share of requests refused before storing
    double LoseReplies = 0.0;   // share of stored requests answered 503 all the same
    int RetryAfterSeconds = 1;  // sent with every refusal
    unsigned Seed = 0;          // 0: from the system
    bool Quiet = false;
};

struct ServerCounters {
    std::atomic<std::uint64_t> Requests{0};
    std::atomic<std::uint64_t> Refused{0};
    std::atomic<std::uint64_t> LostReplies{0};
    std::atomic<std::uint64_t> Received{0};    // events received, copies included
    std::atomic<std::uint64_t> Stored{0};      // new events
    std::atomic<std::uint64_t> Duplicates{0};  // copies of events already stored
    std::atomic<std::uint64_t> Bad{0};
};

class CollectServer {
public:
    static constexpr const char* POST_PATH = "/com.snowplowanalytics.snowplow/tp2";

    CollectServer(EventStore& store, ServerOptions options);
    ~CollectServer();
    CollectServer(const CollectServer&) = delete;
    CollectServer& operator=(const CollectServer&) = delete;

    // Binds the port; false (with `error`) when it cannot.
    bool Bind(std::string& error);
    int Port() const { return _port; }
    // Serves until Stop (from any thread).
    void Serve();
    void Stop();
    const ServerCounters& Counters() const { return _counters; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    EventStore& _store;
    ServerOptions _options;
    ServerCounters _counters;
    int _port = 0;
};

}  // namespace Collect

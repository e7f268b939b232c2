// The collector's HTTP side: the tp2 POST, the GET pixel (/i), a CORS preflight for pages on other
// origins and /health with the counters. Optional refusals (a share of requests answered 503 or
// 429 before storing, or stored and then answered 503 as if the answer was lost) let tests play a
// collector under strain. It owns the listening socket and the connections; storage is the
// EventStore's, written by threads of its own.
//
// One thread waits on every connection with epoll and a bounded HTTP/1.1 parser, so an idle or slow
// connection costs a socket and a buffer, never a thread: thousands of devices that keep their
// connection open, or strangers who send a byte a second, do not hold back anyone else. A request's
// body is unpacked, parsed and validated by a small pool; what is to be kept goes to a writer thread
// (one per transaction the store can run at once), which stores everything that arrived meanwhile in
// one transaction and only then lets the answers go out, so an answered event is a stored event.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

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
    // A request's head must arrive within this from its first byte, and its body within the next.
    int HeaderTimeoutMs = 10'000;
    int BodyTimeoutMs = 30'000;
    // A kept-alive connection with nothing to say is closed after this.
    int IdleTimeoutMs = 120'000;
    // Beyond this many open connections the one idle longest is closed to make room.
    int MaxConnections = 10'000;
};

struct ServerCounters {
    std::atomic<std::uint64_t> Requests{0};
    std::atomic<std::uint64_t> Refused{0};
    std::atomic<std::uint64_t> LostReplies{0};
    std::atomic<std::uint64_t> Received{0};    // events received, copies included
    std::atomic<std::uint64_t> Stored{0};      // new events
    std::atomic<std::uint64_t> Duplicates{0};  // copies of events already stored
    std::atomic<std::uint64_t> Bad{0};
    std::atomic<std::uint64_t> Connections{0};  // open now
    std::atomic<std::uint64_t> TimedOut{0};     // connections closed for being too slow or idle
    // Where a request's time went once it was read, summed over requests (microseconds): waiting for
    // a parser; unpacking, parsing and checking its events; waiting for the writer to take it; the
    // transaction it was in (each request counts its whole transaction, which is what its answer
    // waited for); and from the commit until its answer was sent.
    std::atomic<std::uint64_t> Jobs{0};  // requests the writer took
    std::atomic<std::uint64_t> ParseWaitUs{0};
    std::atomic<std::uint64_t> ParseUs{0};
    std::atomic<std::uint64_t> QueueUs{0};
    std::atomic<std::uint64_t> CommitUs{0};
    std::atomic<std::uint64_t> AnswerUs{0};
    std::atomic<std::uint64_t> Transactions{0};
};

class CollectServer {
public:
    static constexpr const char* POST_PATH = "/com.snowplowanalytics.snowplow/tp2";
    // Bodies, packed or unpacked, are refused beyond this.
    static constexpr std::size_t MAX_BODY = 1024 * 1024;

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

// `packed` unpacked as gzip or zlib ("deflate", raw deflate too), stopping as soon as it would pass
// `limit`: false (with the reason) when it is damaged or too large.
bool Unpack(const std::string& packed, std::size_t limit, std::string& out, std::string& reason);

}  // namespace Collect

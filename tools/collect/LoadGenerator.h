// A bounded load generator for the collector, on 127.0.0.1 only: it holds idle keep-alive
// connections, runs concurrent clients that post batches of game events, and measures the time
// each answer took. The suite and the benchmarks share it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Collect::Load {

struct Latencies {
    std::vector<double> Ms;  // one per answered request
    std::uint64_t Failed = 0;
    double Percentile(double p) const;
};

// A tp2 body of `events` level events, each with a fresh event id; `install` names the device.
std::string Batch(int events, const std::string& install, std::uint64_t& seq);

// Idle keep-alive connections, each of which has sent one request and had its answer.
class IdleConnections {
public:
    // False (with the reason) when fewer than `count` could be opened.
    bool Open(int port, int count, std::string& error);
    // How many are still open (the server has not closed them).
    int StillOpen() const;
    // Connections that are slow instead: each has sent part of a request's head and stops there.
    bool OpenSlow(int port, int count, std::string& error);
    ~IdleConnections();

private:
    std::vector<int> _fds;
};

// `requests` new connections one after the other, each posting one batch and timing its answer.
Latencies NewClients(int port, int requests, int eventsPerBatch);

struct ConcurrentResult {
    Latencies Answers;
    std::uint64_t Events = 0;  // events in answered batches
    double Seconds = 0;
};
// `clients` threads, each on a keep-alive connection, each posting `batches` batches.
ConcurrentResult Concurrent(int port, int clients, int batches, int eventsPerBatch);

}  // namespace Collect::Load

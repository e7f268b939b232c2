/*
 * Puts load on a collector over loopback with hand-built HTTP/1.1 on blocking sockets, and times
 * its answers. A request is built by Batch and Post, then travels through Connect, SendAll and
 * ReadAnswer, where anything but status 200 counts as a failure. NewClients pays for a fresh
 * connection per request, while Concurrent keeps one per thread for as long as it works.
 * IdleConnections holds sockets that finished one request or never complete their first, and can
 * count how many the server has left open.
 */
#include "LoadGenerator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <mutex>
#include <random>
#include <thread>

#include "CollectServer.h"

namespace Collect::Load {

namespace {
using Clock = std::chrono::steady_clock;

// Every call blocks at most this long: a collector that does not answer fails the request, it does
// not hang the generator.
constexpr int IO_TIMEOUT_MS = 30'000;

// The caller owns the returned descriptor; -1 means there is nothing to close. The timeouts are
// set before connect because on Linux the send timeout bounds connecting too. The division keeps
// whole seconds only, and a result of 0 would mean waiting without limit, so IO_TIMEOUT_MS must
// stay at 1000 or more.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{IO_TIMEOUT_MS / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    // Without this, the last small segment of a request could wait for an acknowledgement, and
    // that delay would be measured as the collector's.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take only part of the data, so the loop goes on from what was accepted. MSG_NOSIGNAL
// turns a connection closed by the peer into a plain false; otherwise SIGPIPE would end the whole
// process.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer; its status, or 0 when the connection failed.
int ReadAnswer(int fd) {
    // Bytes beyond this answer are dropped with the local buffer, so a connection may carry only
    // one outstanding request at a time.
    std::string in;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t length = 0;
    while (true) {
        if (headEnd == std::string::npos) {
            headEnd = in.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = in.substr(0, headEnd);
                // Header names may come in any case. Only this copy of the head is lowered; with
                // no length header the body counts as empty.
                std::transform(head.begin(), head.end(), head.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                const size_t at = head.find("content-length:");
                if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
            }
        }
        // With the head ending at offset 80 and a length of 20, the answer is complete at 104
        // bytes, the blank line's four included. Leaving a body unread would spoil the next answer
        // on a kept connection.
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + length) break;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return 0;
        in.append(buffer, static_cast<size_t>(n));
    }
    // The prefix takes 9 characters and the status 3, hence the minimum of 12.
    if (in.rfind("HTTP/1.1 ", 0) != 0 || in.size() < 12) return 0;
    return std::atoi(in.c_str() + 9);
}

std::string Post(const std::string& body) {
    return std::string("POST ") + CollectServer::POST_PATH +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A random version 4 UUID: the 4 is fixed, and 0x8000 over 14 random bits keeps the fourth group
// within 8000 to bfff. Ids must differ, since the store counts a repeated one as a duplicate
// instead of a new event.
std::string Uuid(std::mt19937_64& random) {
    const std::uint64_t a = random(), b = random();
    char text[40];
    std::snprintf(text, sizeof(text), "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xfff),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return text;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

// Sorts a copy, so the samples keep their order. With 4 samples, 50 gives index 2, the third
// smallest, and 100 gives 4, which is clamped to 3. No samples give 0.0, so look at Failed before
// reading that as fast.
double Latencies::Percentile(double p) const {
    if (Ms.empty()) return 0.0;
    std::vector<double> sorted = Ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t at =
        std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[at];
}

// `seq` is raised before use and carried on for the caller: starting from 0, two batches of 50
// hold 1 to 50 and 51 to 100. The generator is per thread because Concurrent's clients call this
// at once without a lock.
std::string Batch(int events, const std::string& install, std::uint64_t& seq) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    nlohmann::json data = nlohmann::json::array();
    for (int i = 0; i < events; ++i) {
        ++seq;
        const nlohmann::json level = {{"level_number", static_cast<int>(seq % 40 + 1)},
                                      {"result", "win"},
                                      {"level_file", "007.level"},
                                      {"swipes", 12},
                                      {"duration_ms", 8421},
                                      {"blocks_left", 1},
                                      {"highest_combo", 3},
                                      {"seq", seq}};
        const nlohmann::json ue = {
            {"schema", "iglu:com.snowplowanalytics.snowplow/unstruct_event/jsonschema/1-0-0"},
            {"data", {{"schema", "iglu:app.vantrel/level_finish/jsonschema/1-0-0"}, {"data", level}}}};
        // The event document goes in as a string, so it is JSON escaped within JSON.
        data.push_back({{"e", "ue"},
                        {"eid", Uuid(random)},
                        {"dtm", "1700000000000"},
                        {"p", "pc"},
                        {"aid", "vantrel"},
                        {"tv", "cpp-0.2.0"},
                        {"duid", install},
                        {"sid", "8e2b4f30-6c1d-4e9a-b7a5-3d9c0f1e2b44"},
                        {"vid", "1"},
                        {"ue_pr", ue.dump()}});
    }
    return nlohmann::json{{"schema", "iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4"},
                          {"data", data}}
        .dump();
}

// Waiting for each answer proves that the server accepted the connection before it is left idle.
// After a failure the earlier connections stay held until the destructor closes them.
bool IdleConnections::Open(int port, int count, std::string& error) {
    const std::string ask = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < count; ++i) {
        const int fd = Connect(port);
        if (fd < 0 || !SendAll(fd, ask) || ReadAnswer(fd) != 200) {
            if (fd >= 0) ::close(fd);
            error = "connection " + std::to_string(i + 1) + " of " + std::to_string(count) + " failed";
            return false;
        }
        _fds.push_back(fd);
    }
    return true;
}

// The head lacks its closing blank line, so the server keeps waiting for the rest. Success here
// means only that the bytes were handed to the system.
bool IdleConnections::OpenSlow(int port, int count, std::string& error) {
    const std::string part =
        std::string("POST ") + CollectServer::POST_PATH + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < count; ++i) {
        const int fd = Connect(port);
        if (fd < 0 || !SendAll(fd, part)) {
            if (fd >= 0) ::close(fd);
            error = "slow connection " + std::to_string(i + 1) + " failed";
            return false;
        }
        _fds.push_back(fd);
    }
    return true;
}

int IdleConnections::StillOpen() const {
    int open = 0;
    for (int fd : _fds) {
        pollfd p{fd, POLLIN, 0};
        // Readable with nothing to read, or hung up: the server closed it.
        if (::poll(&p, 1, 0) == 0) {
            ++open;
            continue;
        }
        // Peeking leaves any unread byte in place, so the count can be repeated. A result of 0 is
        // an orderly close and a negative one an error.
        char c;
        if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0) ++open;
    }
    return open;
}

IdleConnections::~IdleConnections() {
    for (int fd : _fds) ::close(fd);
}

// Each time covers connecting, sending and the answer, but not building the batch. Failed requests
// leave no sample, so the percentiles describe successes only.
Latencies NewClients(int port, int requests, int eventsPerBatch) {
    Latencies out;
    std::uint64_t seq = 0;
    for (int i = 0; i < requests; ++i) {
        const std::string request = Post(Batch(eventsPerBatch, "new-client-" + std::to_string(i), seq));
        const auto start = Clock::now();
        const int fd = Connect(port);
        const bool ok = fd >= 0 && SendAll(fd, request) && ReadAnswer(fd) == 200;
        const auto end = Clock::now();
        if (fd >= 0) ::close(fd);
        if (ok)
            out.Ms.push_back(Ms(end - start));
        else
            ++out.Failed;
    }
    return out;
}

ConcurrentResult Concurrent(int port, int clients, int batches, int eventsPerBatch) {
    ConcurrentResult result;
    std::mutex mutex;
    std::vector<std::thread> threads;
    // The batches are made before the clock starts: what is measured is the collector.
    std::latch ready(clients + 1);
    std::atomic<bool> go{false};
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Latencies mine;
            std::uint64_t events = 0, seq = 0;
            const std::string install = "client-" + std::to_string(c);
            std::vector<std::string> requests;
            for (int b = 0; b < batches; ++b) requests.push_back(Post(Batch(eventsPerBatch, install, seq)));
            int fd = Connect(port);
            // Clients count down without waiting here; they spin on `go` instead, so none can send
            // before the start time is taken.
            ready.count_down();
            while (!go) std::this_thread::yield();
            for (const std::string& request : requests) {
                // Reconnecting falls outside this request's latency but inside the total Seconds.
                if (fd < 0) fd = Connect(port);
                const auto begin = Clock::now();
                const bool ok = fd >= 0 && SendAll(fd, request) && ReadAnswer(fd) == 200;
                if (ok) {
                    mine.Ms.push_back(Ms(Clock::now() - begin));
                    events += static_cast<std::uint64_t>(eventsPerBatch);
                } else {
                    ++mine.Failed;
                    // A late answer on this socket would be taken for the next request's, so the
                    // connection is given up.
                    if (fd >= 0) ::close(fd);
                    fd = -1;
                }
            }
            if (fd >= 0) ::close(fd);
            // Each client merges once, after its last request, so the lock never delays a measured
            // one.
            std::lock_guard lock(mutex);
            result.Answers.Ms.insert(result.Answers.Ms.end(), mine.Ms.begin(), mine.Ms.end());
            result.Answers.Failed += mine.Failed;
            result.Events += events;
        });
    }
    ready.arrive_and_wait();
    const auto start = Clock::now();
    go = true;
    // The threads use this function's locals by reference, so all must end before it returns.
    // Seconds therefore runs until the slowest client is done.
    for (auto& t : threads) t.join();
    result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

}  // namespace Collect::Load

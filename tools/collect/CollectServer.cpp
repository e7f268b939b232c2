/*
 * Receives events over HTTP/1.x, as POST bodies or as the query of a pixel request, and confirms
 * them only after the store has taken them. The thread in Serve runs an epoll loop that owns the
 * sockets and connections. A complete request goes to the parser threads, from there to the writer
 * threads, which join many requests into one insert, and the result comes back to the loop, which
 * sends the answer. The three hand-overs are queues with a mutex each. Bind has to succeed before
 * Serve, and Stop ends the loop, after which queued work is still parsed and stored.
 */
#include "CollectServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EventStore.h"
#include "TrackerEvents.h"

namespace Collect {

namespace {
// A transparent 1x1 GIF, the pixel's answer.
constexpr unsigned char PIXEL[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                   0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x44, 0x00, 0x3b};
// Includes the blank line that ends the head, so a head of exactly 16384 bytes with its blank line
// is accepted and one more byte gives a 431.
constexpr std::size_t MAX_HEAD = 16 * 1024;
constexpr std::size_t READ_CHUNK = 64 * 1024;
// Beyond this many events waiting for the writer, requests are answered "busy" until it catches up.
constexpr std::size_t MAX_WAITING_EVENTS = 200'000;
// One transaction takes at most this many events, so an answer never waits behind a flood.
constexpr std::size_t MAX_BATCH_EVENTS = 5'000;
// With 30 events waiting a writer lingers up to LINGER_US, which is one millisecond, before it
// takes its batch; with 200 or more it starts at once.
constexpr std::size_t LINGER_BELOW_EVENTS = 200;
constexpr int LINGER_US = 1000;
// Bytes kept of a refused body or event, so that a stream of bad requests cannot fill the store
// with whole bodies.
constexpr std::size_t MAX_BAD_SAMPLE = 4096;
// Bodies being received or parsed, all connections together: beyond this a new body is answered
// "busy", so many connections each sending a large body cannot take all the memory there is.
constexpr std::size_t MAX_BODIES_IN_MEMORY = 256u * 1024 * 1024;
// Requests (refused ones too) waiting for the writer; beyond this, "busy" as well.
constexpr std::size_t MAX_WAITING_JOBS = 50'000;

// Steady clock, for timeouts: a change of the system's time can neither expire connections nor
// keep them open. The value means nothing outside this process.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
std::int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
// Wall clock, handed to the event parsers as the current time. It can jump, so the timeouts and
// durations here use NowMs and NowUs.
std::int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
// Strips spaces and tabs only. For "  a b" and a tab, a is 2 and b is 4, so three characters, "a
// b", remain. Text that is blank throughout gives an empty string, and the early return keeps npos
// out of the length.
std::string Trim(const std::string& text) {
    const size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// Gives the reason phrase for Send's status line. A status without a case still goes out with the
// right number, only with "Unknown" behind it, so a newly used status needs a case here.
const char* StatusText(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

struct Request {
    std::string method, path, query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool keepAlive = true;
    // An absent header and an empty one both give an empty string. The name has to be passed in
    // lower case, as ParseHead stores it: "Origin" would find nothing.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct Response {
    int status = 200;
    // Send writes Content-Type, Content-Length and Connection itself; adding them here would send
    // them twice.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string type = "text/plain";
};

// A request goes Head, Body, Storing, Writing and then back to Head on a kept connection. One
// answered without the store skips Storing, and one refused by its head goes straight to Writing.
// Process works only in Head and Body, so a connection has one request in progress at a time and
// its answers keep the order of its requests.
enum class State { Head, Body, Storing, Writing };

struct Connection {
    int fd = -1;
    // The kernel reuses descriptors, so fd alone does not identify a connection. The id is never
    // given twice, and Stored compares it before answering.
    std::uint64_t id = 0;
    State state = State::Head;
    // Bytes received and not yet consumed. A client may send its next request early, so this can
    // hold more than the current one.
    std::string in;
    std::string out;
    size_t outSent = 0;
    size_t headLength = 0;
    size_t bodyLength = 0;
    size_t reserved = 0;  // of the bodies' budget, while its body is read
    std::int64_t lastActivity = 0;
    std::int64_t requestStart = 0;  // first byte of the request being read (0: none yet)
    std::int64_t bodyStart = 0;
    std::int64_t writeStart = 0;
    // Set by a refusal that ends the connection or by the client's own wish. Nothing clears it:
    // Writable closes the connection once the answer is out.
    bool closeAfter = false;
    bool http10 = false;  // an HTTP/1.0 client that asked to keep the connection is told it is kept
    Request request;
    Response pending;  // the answer, sent once the writer has stored the request's events
};

// One request's share of the writer's work.
struct Job {
    int fd = -1;
    std::uint64_t id = 0;
    std::vector<StoredEvent> events;
    std::vector<Refused> bad;
    int status = 0;  // not 0: the request was refused, answered so once its refusal is kept
    std::string message;
    std::int64_t submittedUs = 0;
};
struct Done {
    int fd;
    std::uint64_t id;
    // The outcome of the whole batch the request was in, not of this request alone.
    bool stored;
    int status = 0;  // not 0: the request was refused with this status and `body`
    std::string body;
    std::int64_t doneUs = 0;
};
// A request to parse and validate, off the connections' thread.
struct ParseTask {
    int fd = -1;
    std::uint64_t id = 0;
    bool pixel = false;
    std::string body;      // the POST's body as sent
    std::string encoding;  // its Content-Encoding, lower case
    std::string query;     // the pixel's
    size_t reserved = 0;   // of the bodies' budget, given back once parsed
    std::int64_t queuedUs = 0;
};

}  // namespace

// Tries each format from the start and stops at the first that reaches the end of its stream. A
// body over the limit is refused at once, without a second try. On failure out is empty and reason
// is set; Parse picks 413 or 400 by finding the word "larger" in it, so that wording is part of
// the contract.
bool Unpack(const std::string& packed, std::size_t limit, std::string& out, std::string& reason) {
    // Auto-detected gzip or zlib first; a "deflate" body that is raw deflate after all, second.
    for (const int windowBits : {15 + 32, -15}) {
        // In zlib, adding 32 to the window bits turns on detection of the gzip or zlib header, and
        // a negative value means raw deflate without a header.
        z_stream zs{};
        if (inflateInit2(&zs, windowBits) != Z_OK) {
            reason = "cannot unpack the body";
            return false;
        }
        out.clear();
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        zs.avail_in = static_cast<uInt>(packed.size());
        char chunk[16384];
        int rc = Z_OK;
        bool tooLarge = false;
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(chunk);
            zs.avail_out = sizeof(chunk);
            rc = inflate(&zs, Z_NO_FLUSH);
            const size_t made = sizeof(chunk) - zs.avail_out;
            // Checked before appending, so out never grows past the limit, however far a small
            // body expands. With a limit of 100000, six full chunks make 98304 bytes; a seventh
            // would make 114688 and is refused.
            if (out.size() + made > limit) {
                tooLarge = true;
                break;
            }
            out.append(chunk, made);
            // Input that ends early makes no more progress and never reaches Z_STREAM_END. Leaving
            // here ends the loop, and the body then counts as damaged for this format.
            if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && made == 0)) break;
        }
        inflateEnd(&zs);
        if (tooLarge) {
            out.clear();
            reason = "the unpacked body is larger than 1 MB";
            return false;
        }
        if (rc == Z_STREAM_END) return true;
    }
    out.clear();
    reason = "the packed body is damaged";
    return false;
}

// The connections, nextId and random belong to the loop's thread and need no lock; parsers and
// writers name a connection only by fd and id. No two of the mutexes are held together, which
// rules out a deadlock between them; keep it so when adding a lock.
struct CollectServer::Impl {
    CollectServer& owner;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    // Bytes reserved by ParseHead from the announced length, before the body arrives. Each
    // reservation is returned once: by Close, by the Release in Handle, or by Parser. Whoever
    // passes it on sets its own copy to zero.
    std::atomic<std::size_t> bodiesInMemory{0};
    std::uint64_t nextId = 1;
    std::unordered_map<int, std::unique_ptr<Connection>> connections;
    std::mt19937 random;

    // Writer side.
    std::mutex jobMutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    // Events in the queue and also those being inserted: a writer lowers it only after its insert,
    // so a slow store makes Handle answer "busy" even when the queue looks short.
    std::size_t waitingEvents = 0;  // under jobMutex
    bool writerStop = false;
    std::mutex doneMutex;
    std::vector<Done> done;

    // Parser side.
    std::mutex parseMutex;
    std::condition_variable parseReady;
    std::deque<ParseTask> parseTasks;
    bool parseStop = false;

    // Only keeps the reference. The owner is still being constructed at this point, so none of its
    // members may be read here.
    explicit Impl(CollectServer& server) : owner(server) {}
    ~Impl() {
        for (auto& [fd, c] : connections) ::close(fd);
        if (listenFd >= 0) ::close(listenFd);
        if (epollFd >= 0) ::close(epollFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    const ServerOptions& Options() const { return owner._options; }
    ServerCounters& Counters() { return owner._counters; }
    double Draw() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }

    // An eventfd adds up the writes, so several calls may show up as one event; the loop therefore
    // takes everything in done each time. The result can be ignored: a write to this non-blocking
    // descriptor would only be held back by a full counter, and then the loop is due to wake
    // anyway.
    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(wakeFd, &one, sizeof(one));
    }

    // Replaces the set of watched events rather than adding to it, so callers name everything they
    // still want, including EPOLLRDHUP.
    void Watch(Connection& c, std::uint32_t events) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = c.fd;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    }

    // Destroys the Connection, so any reference to it is dead afterwards. Send, Writable, Fail and
    // Process can all end here: after calling one of them, return, or look the fd up again. An
    // unknown fd is ignored.
    void Close(int fd) {
        auto it = connections.find(fd);
        if (it == connections.end()) return;
        bodiesInMemory -= it->second->reserved;
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        connections.erase(it);
        Counters().Connections = connections.size();
    }

    void Accept() {
        // Takes every waiting connection until accept4 reports none left or fails in a way that
        // eviction cannot help.
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors: make room, or the waiting connection would wake the loop for ever.
                if ((errno == EMFILE || errno == ENFILE) && EvictIdlest()) continue;
                return;
            }
            if (static_cast<int>(connections.size()) >= Options().MaxConnections) EvictIdlest();
            const int one = 1;
            // Answers are small: without this, Nagle holds each one back for the peer's delayed ACK.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            c->id = nextId++;
            c->lastActivity = NowMs();
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = fd;
            if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(fd);
                continue;
            }
            connections.emplace(fd, std::move(c));
            Counters().Connections = connections.size();
        }
    }

    // Closes the connection that has been quiet longest among those in Head. With Head connections
    // last active at 1000 and 4000 and a Storing one at 500, the one at 1000 goes: requests with a
    // body under way, being stored or being answered are spared. Returns false if there is no
    // candidate, so that Accept does not retry for ever.
    bool EvictIdlest() {
        Connection* idlest = nullptr;
        for (auto& [fd, c] : connections)
            if (c->state == State::Head && (!idlest || c->lastActivity < idlest->lastActivity))
                idlest = c.get();
        if (!idlest) return false;
        ++Counters().TimedOut;
        Close(idlest->fd);
        return true;
    }

    // Reads until the socket is empty or enough is buffered, then lets Process work on it. c may
    // be gone on return, so the caller must not touch it again.
    void Readable(Connection& c) {
        char buffer[READ_CHUNK];
        for (;;) {
            // Never hold more than one request's worth: the rest waits in the socket.
            if (c.in.size() > MAX_HEAD + MAX_BODY + READ_CHUNK) break;
            const ssize_t n = ::read(c.fd, buffer, sizeof(buffer));
            if (n > 0) {
                // Starts the header timeout at the first byte. Later bytes do not move it, so
                // sending a head a byte at a time gains no extra time.
                if (c.in.empty() && c.state == State::Head && !c.requestStart) c.requestStart = NowMs();
                c.in.append(buffer, static_cast<size_t>(n));
                c.lastActivity = NowMs();
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                Close(c.fd);
                return;
            }
            if (errno == EINTR) continue;
            break;
        }
        Process(c);
    }

    // Moves the connection on as far as what it sent allows.
    void Process(Connection& c) {
        // Copied first because a step in the loop may destroy c. The loop's condition looks the fd
        // up before it reads c.state, and that order matters.
        const int fd = c.fd;
        while (connections.count(fd) && (c.state == State::Head || c.state == State::Body)) {
            if (c.state == State::Head) {
                if (c.in.empty()) return;
                if (!c.requestStart) c.requestStart = NowMs();
                size_t end = c.in.find("\r\n\r\n");
                if (end == std::string::npos) {
                    if (c.in.size() > MAX_HEAD) return Fail(c, 431, "the request's head is too large");
                    return;
                }
                // A single read can bring a too long head together with its blank line, which the
                // check above does not see.
                if (end + 4 > MAX_HEAD) return Fail(c, 431, "the request's head is too large");
                if (!ParseHead(c, c.in.substr(0, end))) return;
                c.headLength = end + 4;
                c.state = State::Body;
                c.bodyStart = NowMs();
                // Such a client holds its body back until told to go on. If body bytes have
                // already arrived it is not waiting, and the interim answer is left out. It is
                // sent directly, since Send would move the connection to Writing.
                if (c.bodyLength && Lower(c.request.Header("expect")) == "100-continue" &&
                    c.in.size() == c.headLength) {
                    static const char CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    [[maybe_unused]] auto ignored =
                        ::send(c.fd, CONTINUE, sizeof(CONTINUE) - 1, MSG_NOSIGNAL);
                }
            }
            if (c.state == State::Body) {
                // A request without a body passes at once, as bodyLength is 0. With a head of 120
                // bytes and a body of 80, 500 bytes in c.in give the body from offset 120 and
                // leave 300 for the next request.
                if (c.in.size() < c.headLength + c.bodyLength) return;
                c.request.body = c.in.substr(c.headLength, c.bodyLength);
                c.in.erase(0, c.headLength + c.bodyLength);
                // Bytes left over belong to the next request, whose header time starts now;
                // otherwise the connection counts as idle.
                c.requestStart = c.in.empty() ? 0 : NowMs();
                Handle(c);
            }
        }
    }

    // Reads the request line and headers into c.request and reserves room for the body. False
    // means an answer has already been sent and c may be destroyed, so the caller just returns.
    bool ParseHead(Connection& c, const std::string& head) {
        Request r;
        size_t lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        const size_t a = line.find(' ');
        const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            return Fail(c, 400, "malformed request line"), false;
        r.method = line.substr(0, a);
        // For "GET /i?e=pv HTTP/1.1", a is 3 and b is 11, so the target is the seven characters
        // "/i?e=pv", which split into the path "/i" and the query "e=pv".
        const std::string target = line.substr(a + 1, b - a - 1);
        const std::string version = line.substr(b + 1);
        if (version != "HTTP/1.1" && version != "HTTP/1.0") return Fail(c, 400, "not HTTP/1.x"), false;
        const size_t q = target.find('?');
        r.path = target.substr(0, q);
        if (q != std::string::npos) r.query = target.substr(q + 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t next = head.find("\r\n", pos);
            if (next == std::string::npos) next = head.size();
            const std::string field = head.substr(pos, next - pos);
            pos = next + 2;
            const size_t colon = field.find(':');
            if (colon == std::string::npos || colon == 0 || field[0] == ' ' || field[0] == '\t')
                return Fail(c, 400, "malformed header"), false;
            const std::string name = Lower(field.substr(0, colon));
            const std::string value = Trim(field.substr(colon + 1));
            // emplace leaves an existing value alone. A repeated header is joined with a comma, as
            // HTTP allows for lists. Content-Length is the exception: equal repeats count once and
            // different ones are refused, because the end of the body would be in doubt.
            auto [it, fresh] = r.headers.emplace(name, value);
            if (!fresh) {
                if (name == "content-length" && it->second != value)
                    return Fail(c, 400, "conflicting Content-Length"), false;
                if (name != "content-length") it->second += ", " + value;
            }
        }
        const std::string connection = Lower(r.Header("connection"));
        // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless asked to
        // keep it.
        r.keepAlive = version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                            : connection.find("keep-alive") != std::string::npos;
        c.http10 = version == "HTTP/1.0";
        if (!r.Header("transfer-encoding").empty())
            return Fail(c, 411, "send the body with a Content-Length"), false;
        c.bodyLength = 0;
        const std::string length = r.Header("content-length");
        if (!length.empty()) {
            // Twelve digits fit easily in 64 bits, so stoull cannot overflow and throw, and a sign
            // or a space is refused instead of being half read.
            if (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos)
                return Fail(c, 400, "malformed Content-Length"), false;
            c.bodyLength = std::stoull(length);
            if (c.bodyLength > MAX_BODY) return Fail(c, 413, "the body is larger than 1 MB"), false;
            // Checking and then adding is sound without a lock because only the loop's thread
            // adds; the parsers only subtract. With 268000000 bytes reserved, a body of 500000
            // would exceed the budget of 268435456 and is answered "busy".
            if (bodiesInMemory + c.bodyLength > MAX_BODIES_IN_MEMORY) return Busy(c), false;
            c.reserved = c.bodyLength;
            bodiesInMemory += c.reserved;
        }
        c.request = std::move(r);
        return true;
    }

    void Busy(Connection& c) {
        Response res;
        res.status = 503;
        res.headers.emplace_back("Retry-After", "2");
        res.body = "busy";
        // The body has not been read. On a kept connection its bytes would be taken for the next
        // request's head.
        c.closeAfter = true;
        Send(c, res);
    }

    // An answer to a request the connection cannot go on from.
    void Fail(Connection& c, int status, const std::string& why) {
        Response res;
        res.status = status;
        res.body = why;
        c.closeAfter = true;
        Send(c, res);
    }

    // Browsers reject the "*" wildcard for requests that carry credentials, so a given origin is
    // named back. Vary keeps a cache from serving that answer to a page of another origin.
    void AllowOrigin(const Request& req, Response& res) {
        const std::string origin = req.Header("origin");
        if (origin.empty()) {
            res.headers.emplace_back("Access-Control-Allow-Origin", "*");
        } else {
            res.headers.emplace_back("Access-Control-Allow-Origin", origin);
            res.headers.emplace_back("Access-Control-Allow-Credentials", "true");
            res.headers.emplace_back("Vary", "Origin");
        }
    }

    // Refusals are drawn before anything is stored: the client must send the batch again.
    bool Refuse(Response& res) {
        // Draw gives values from 0 up to but not including 1, so an option of 0 never refuses and
        // 1 always does. At 0.1 about one request in ten is refused, half of them with 503 and
        // half with 429.
        if (Options().Refuse <= 0.0 || Draw() >= Options().Refuse) return false;
        ++Counters().Refused;
        res.status = Draw() < 0.5 ? 503 : 429;
        res.headers.emplace_back("Retry-After", std::to_string(Options().RetryAfterSeconds));
        res.body = "busy";
        return true;
    }

    // Answers at once, or fills c.pending and hands a task to the parsers. Send may destroy c, so
    // each answer sent here is followed by a return.
    void Handle(Connection& c) {
        // The body's share of the budget goes with it to the parser, or back now.
        struct Release {
            std::atomic<std::size_t>& total;
            std::size_t bytes;
            // Runs on every early return too, even after Send has destroyed c: it refers to the
            // total in Impl, not to the connection.
            ~Release() { total -= bytes; }
        } release{bodiesInMemory, std::exchange(c.reserved, 0)};
        const Request& req = c.request;
        if (!req.keepAlive) c.closeAfter = true;
        Response res;
        const bool post = req.path == POST_PATH;
        const bool pixel = req.path == "/i";
        if (req.path == "/health" && req.method == "GET") {
            // The times are sums in microseconds. Each parsed request becomes one job, so dividing
            // a sum by "jobs" gives the average per request.
            const auto& k = Counters();
            const nlohmann::json j = {{"requests", k.Requests.load()},
                                      {"refused", k.Refused.load()},
                                      {"lost_replies", k.LostReplies.load()},
                                      {"received", k.Received.load()},
                                      {"stored", k.Stored.load()},
                                      {"duplicates", k.Duplicates.load()},
                                      {"bad", k.Bad.load()},
                                      {"connections", k.Connections.load()},
                                      {"timed_out", k.TimedOut.load()},
                                      {"jobs", k.Jobs.load()},
                                      {"parse_wait_us", k.ParseWaitUs.load()},
                                      {"parse_us", k.ParseUs.load()},
                                      {"queue_us", k.QueueUs.load()},
                                      {"commit_us", k.CommitUs.load()},
                                      {"transactions", k.Transactions.load()},
                                      {"answer_us", k.AnswerUs.load()}};
            res.body = j.dump();
            res.type = "application/json";
            return Send(c, res);
        }
        if (!post && !pixel) {
            res.status = 404;
            res.body = "not found";
            return Send(c, res);
        }
        AllowOrigin(req, res);
        if (post && req.method == "OPTIONS") {
            // Pages on another origin post with a JSON content type, which the browser asks about first.
            res.headers.emplace_back("Access-Control-Allow-Methods", "POST, GET, OPTIONS");
            res.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
            res.headers.emplace_back("Access-Control-Max-Age", "86400");
            res.status = 204;
            return Send(c, res);
        }
        if ((post && req.method != "POST") || (pixel && req.method != "GET")) {
            res.status = 405;
            res.body = "method not allowed";
            return Send(c, res);
        }
        ++Counters().Requests;
        if (Refuse(res)) return Send(c, res);
        {
            // Asked before the body is handed on, so an overloaded collector spends no parsing on
            // what it would turn away.
            std::lock_guard lock(jobMutex);
            if (waitingEvents > MAX_WAITING_EVENTS || jobs.size() > MAX_WAITING_JOBS) {
                res.status = 503;
                res.headers.emplace_back("Retry-After", "2");
                res.body = "busy";
                return Send(c, res);
            }
        }
        ParseTask task;
        task.fd = c.fd;
        task.id = c.id;
        task.pixel = pixel;
        if (pixel) {
            task.query = req.query;
            res.type = "image/gif";
            res.body.assign(reinterpret_cast<const char*>(PIXEL), sizeof(PIXEL));
            res.headers.emplace_back("Cache-Control", "no-cache, no-store, must-revalidate");
        } else {
            // Only the body moves out. The request's headers stay in c because Stored needs the
            // origin for an answer that replaces the pending one.
            task.body = std::move(c.request.body);
            // Passes the reservation to the task: release now gives back nothing, and Parser does
            // so after parsing.
            task.reserved = std::exchange(release.bytes, 0);
            task.encoding = Lower(req.Header("content-encoding"));
            res.body = "ok";
        }
        c.pending = std::move(res);
        c.state = State::Storing;
        c.writeStart = NowMs();
        // Stops watching for input while the request is stored. epoll reports unread bytes again
        // and again, so a client sending ahead would otherwise keep the loop spinning.
        Watch(c, EPOLLRDHUP);
        task.queuedUs = NowUs();
        {
            std::lock_guard lock(parseMutex);
            parseTasks.push_back(std::move(task));
        }
        parseReady.notify_one();
    }

    // Unpacks, parses and validates one request; hands what is to be kept to the writer, or says
    // straight away why it was refused.
    void Parse(ParseTask& task) {
        const std::int64_t startUs = NowUs();
        Counters().ParseWaitUs += static_cast<std::uint64_t>(startUs - task.queuedUs);
        Parsed parsed;
        const std::int64_t now = WallMs();
        if (task.pixel) {
            // A pixel request has no refusal status. Bad events from it are kept as refused, and
            // the client still gets its image.
            ParsePixel(ParseQuery(task.query), parsed, now);
        } else {
            std::string unpacked;
            // Points at the body as sent, so an unpacked copy exists only when the body was
            // packed.
            const std::string* text = &task.body;
            std::string error;
            int status = 0;
            if (task.encoding == "gzip" || task.encoding == "deflate" || task.encoding == "x-gzip") {
                if (!Unpack(task.body, MAX_BODY, unpacked, error))
                    status = error.find("larger") != std::string::npos ? 413 : 400;
                text = &unpacked;
            } else if (!task.encoding.empty() && task.encoding != "identity") {
                error = "unknown Content-Encoding";
                status = 415;
            }
            // Runs only if no earlier step failed, so the first error is the one reported.
            if (!status && !ParsePostBody(*text, parsed, error, now)) status = 400;
            if (status) {
                ++Counters().Bad;
                Job job;
                job.fd = task.fd;
                job.id = task.id;
                job.status = status;
                job.message = error;
                // The sample is taken from the body as sent, so for a packed body it holds packed
                // bytes.
                job.bad.push_back({error, {}, task.body.substr(0, MAX_BAD_SAMPLE)});
                Submit(std::move(job), startUs);
                return;
            }
        }
        Counters().Received += parsed.Events.size();
        Counters().Bad += parsed.Bad.size();
        for (Refused& bad : parsed.Bad)
            if (bad.Payload.size() > MAX_BAD_SAMPLE) bad.Payload.resize(MAX_BAD_SAMPLE);
        Job job;
        job.fd = task.fd;
        job.id = task.id;
        job.events = std::move(parsed.Events);
        job.bad = std::move(parsed.Bad);
        Submit(std::move(job), startUs);
    }

    void Parser() {
        for (;;) {
            ParseTask task;
            {
                std::unique_lock lock(parseMutex);
                parseReady.wait(lock, [&] { return parseStop || !parseTasks.empty(); });
                // Leaves only when the queue is empty. After parseStop the remaining tasks are
                // still worked off, which Serve relies on.
                if (parseTasks.empty()) return;
                task = std::move(parseTasks.front());
                parseTasks.pop_front();
            }
            Parse(task);
            bodiesInMemory -= task.reserved;
        }
    }

    void Submit(Job job, std::int64_t parseStartUs) {
        job.submittedUs = NowUs();
        Counters().ParseUs += static_cast<std::uint64_t>(job.submittedUs - parseStartUs);
        {
            std::lock_guard lock(jobMutex);
            // Counted before the job is moved into the queue, which empties its events.
            waitingEvents += job.events.size();
            jobs.push_back(std::move(job));
        }
        jobReady.notify_one();
    }

    // Picks the final answer. The request's own refusal comes first, whatever happened to its
    // batch, then a failed insert, and only then the pending success.
    void Stored(const Done& d) {
        auto it = connections.find(d.fd);
        if (it == connections.end() || it->second->id != d.id) return;  // gone meanwhile
        Connection& c = *it->second;
        Response res = std::move(c.pending);
        if (d.status) {
            Response refused;
            AllowOrigin(c.request, refused);
            refused.status = d.status;
            refused.body = d.body;
            res = std::move(refused);
        } else if (!d.stored) {
            // Dropping the pending answer also drops its origin headers, so they are set again;
            // without them a page on another origin could not read the status.
            res = {};
            AllowOrigin(c.request, res);
            res.status = 503;
            res.headers.emplace_back("Retry-After", "5");
            res.body = "storage failed";
        } else if (Options().LoseReplies > 0.0 && Draw() < Options().LoseReplies) {
            ++Counters().LostReplies;
            // The events are already stored, so a client that sends them again gives the store
            // duplicates to recognise.
            res = {};
            res.status = 503;
            res.body = "stored, but this answer is lost on purpose";
        }
        // Kept because Send may destroy c, while Resume looks the connection up again.
        const int fd = c.fd;
        Send(c, res);
        Counters().AnswerUs += static_cast<std::uint64_t>(NowUs() - d.doneUs);
        Resume(fd);
    }

    // Builds the whole answer in c.out and starts sending at once; what the socket does not take
    // follows when Loop sees EPOLLOUT. Expects closeAfter to be decided already, since it sets the
    // Connection header.
    void Send(Connection& c, const Response& res) {
        std::string& out = c.out;
        out = "HTTP/1.1 " + std::to_string(res.status) + " " + StatusText(res.status) + "\r\n";
        // A 204 has no body by definition, so neither its type nor its length is sent; res.body is
        // ignored.
        if (res.status != 204) {
            out += "Content-Type: " + res.type + "\r\n";
            out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
        }
        for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
        if (c.closeAfter)
            out += "Connection: close\r\n";
        else if (c.http10)
            out += "Connection: keep-alive\r\n";
        out += "\r\n";
        if (res.status != 204) out += res.body;
        c.outSent = 0;
        c.state = State::Writing;
        c.writeStart = NowMs();
        Writable(c);
    }

    // Sends from outSent on. If the socket takes 200 of 300 bytes, the next call goes on with the
    // last 100. MSG_NOSIGNAL turns a vanished peer into an error here instead of a SIGPIPE that
    // would end the process.
    void Writable(Connection& c) {
        while (c.outSent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
            if (n > 0) {
                c.outSent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                Watch(c, EPOLLOUT | EPOLLRDHUP);
                return;
            }
            Close(c.fd);
            return;
        }
        if (c.closeAfter) {
            ::shutdown(c.fd, SHUT_WR);
            Close(c.fd);
            return;
        }
        // Ready for the next request, and its idle time starts now. Bytes already in c.in are not
        // handled here: the loop in Process goes on with them, or Resume does when the answer came
        // from elsewhere. Calling Process here would recurse once per request sent ahead.
        c.out.clear();
        c.state = State::Head;
        c.lastActivity = NowMs();
        Watch(c, EPOLLIN | EPOLLRDHUP);
    }

    // After an answer went out from outside Process: a client may have sent its next request already.
    void Resume(int fd) {
        auto it = connections.find(fd);
        if (it != connections.end() && it->second->state == State::Head && !it->second->in.empty())
            Process(*it->second);
    }

    void Sweep() {
        const std::int64_t now = NowMs();
        const auto& o = Options();
        std::vector<int> late;
        for (auto& [fd, c] : connections) {
            bool tooLate = false;
            switch (c->state) {
                case State::Head:
                    // Two clocks: a started head is timed from its first byte, a quiet connection
                    // from its last activity. With a header timeout of 5000 and a start at 1000,
                    // the connection is late at 6001 even if a byte came at 5900.
                    tooLate = c->requestStart ? now - c->requestStart > o.HeaderTimeoutMs
                                              : now - c->lastActivity > o.IdleTimeoutMs;
                    break;
                case State::Body:
                    tooLate = now - c->bodyStart > o.BodyTimeoutMs;
                    break;
                case State::Writing:
                    tooLate = now - c->writeStart > o.BodyTimeoutMs;
                    break;
                case State::Storing:
                    break;
            }
            if (tooLate) late.push_back(fd);
        }
        // Closed in a second pass because Close erases from the map that the first loop walks
        // through.
        for (int fd : late) {
            ++Counters().TimedOut;
            Close(fd);
        }
    }

    void Loop() {
        std::vector<epoll_event> events(1024);
        std::int64_t lastSweep = NowMs();
        while (!stopping) {
            // Wakes at least every 200 ms, so timeouts are checked and stopping is noticed without
            // any traffic. On an error n is -1 and the loop over events does nothing.
            const int n = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), 200);
            for (int i = 0; i < n; ++i) {
                const int fd = events[static_cast<size_t>(i)].data.fd;
                const std::uint32_t what = events[static_cast<size_t>(i)].events;
                if (fd == listenFd) {
                    Accept();
                    continue;
                }
                if (fd == wakeFd) {
                    std::uint64_t count = 0;
                    // The counter is read before done is taken. In the other order, a result added
                    // between the two would have its wake-up swallowed and stay unanswered until
                    // the next one.
                    [[maybe_unused]] auto ignored = ::read(wakeFd, &count, sizeof(count));
                    std::vector<Done> finished;
                    {
                        std::lock_guard lock(doneMutex);
                        finished.swap(done);
                    }
                    for (const Done& d : finished) Stored(d);
                    continue;
                }
                // An earlier event of the same round may have closed this connection.
                auto it = connections.find(fd);
                if (it == connections.end()) continue;
                Connection& c = *it->second;
                if (what & EPOLLOUT) {
                    Writable(c);
                    Resume(fd);
                } else if (c.state == State::Storing) {
                    // The peer went away while its events were being stored: nothing to answer.
                    if (what & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Close(fd);
                } else if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                    Readable(c);
                }
            }
            if (NowMs() - lastSweep >= 200) {
                Sweep();
                lastSweep = NowMs();
            }
        }
    }

    void Writer() {
        EventStore& store = owner._store;
        for (;;) {
            std::vector<Job> batch;
            {
                std::unique_lock lock(jobMutex);
                if (jobs.empty() && !writerStop) {
                    // Idle runs without the lock, so parsers can still submit and the loop can
                    // still check the queue. Jobs that arrive meanwhile are seen by the wait
                    // below, which tests before it sleeps.
                    lock.unlock();
                    store.Idle();
                    lock.lock();
                }
                jobReady.wait(lock, [&] { return writerStop || !jobs.empty(); });
                if (jobs.empty()) return;
                // A transaction costs about the same for ten events as for hundreds: when few are
                // waiting, a moment's wait lets the requests already being parsed join this one.
                if (waitingEvents < LINGER_BELOW_EVENTS && !writerStop)
                    jobReady.wait_for(lock, std::chrono::microseconds(LINGER_US),
                                      [&] { return writerStop || waitingEvents >= LINGER_BELOW_EVENTS; });
                std::size_t count = 0;
                // The first job is taken whatever its size, or one with 7000 events would block
                // the queue for ever. After that a job must fit: of 3000, 1500 and 800 the first
                // two make 4500, and the third would make 5300 and waits for the next batch.
                while (!jobs.empty() &&
                       (batch.empty() || count + jobs.front().events.size() <= MAX_BATCH_EVENTS)) {
                    count += jobs.front().events.size();
                    batch.push_back(std::move(jobs.front()));
                    jobs.pop_front();
                }
            }
            const std::int64_t takenUs = NowUs();
            std::uint64_t queued = 0;
            for (const Job& j : batch) queued += static_cast<std::uint64_t>(takenUs - j.submittedUs);
            std::vector<StoredEvent> events;
            std::vector<Refused> bad;
            // Empties the jobs' lists but leaves fd, id, status and message, from which the
            // results are built below.
            for (Job& j : batch) {
                std::move(j.events.begin(), j.events.end(), std::back_inserter(events));
                std::move(j.bad.begin(), j.bad.end(), std::back_inserter(bad));
            }
            std::string error;
            bool ok = true;
            // A failure here is only logged: ok stays true, so good events in the same batch are
            // still confirmed and refused requests still get their own status.
            if (!bad.empty() && !store.InsertBad(bad, error))
                std::fprintf(stderr, "vantrel-collect: cannot keep refused events: %s\n", error.c_str());
            InsertResult result;
            error.clear();
            // One insert for the whole batch, so its failure makes every request in it without a
            // refusal status of its own answer 503.
            if (!events.empty() && !store.Insert(events, result, error)) {
                std::fprintf(stderr, "vantrel-collect: cannot store events: %s\n", error.c_str());
                ok = false;
            }
            const auto committedUs = static_cast<std::uint64_t>(NowUs() - takenUs);
            Counters().Stored += result.Inserted;
            Counters().Duplicates += result.Duplicates;
            Counters().Jobs += batch.size();
            Counters().QueueUs += queued;
            // Every job in the batch waited for the whole insert, so its time counts once per job:
            // 12 jobs and 3000 microseconds add 36000, and dividing by the jobs gives 3000 again.
            Counters().CommitUs += committedUs * batch.size();
            ++Counters().Transactions;
            {
                std::lock_guard lock(jobMutex);
                // The minimum keeps this unsigned count from wrapping round to a huge number,
                // which would make every request "busy".
                waitingEvents -= std::min(waitingEvents, events.size());
            }
            {
                std::lock_guard lock(doneMutex);
                const std::int64_t doneUs = NowUs();
                for (const Job& j : batch) done.push_back({j.fd, j.id, ok, j.status, j.message, doneUs});
            }
            // Comes after the results are in done, so the loop finds them when it wakes.
            Wake();
        }
    }
};

CollectServer::CollectServer(EventStore& store, ServerOptions options)
    : _impl(std::make_unique<Impl>(*this)), _store(store), _options(std::move(options)) {
    // A seed other than 0 makes the draws for refused requests and lost replies repeatable; 0
    // takes a fresh seed from the system.
    _impl->random.seed(_options.Seed ? _options.Seed : std::random_device{}());
}

// Defined here because destroying the unique_ptr needs the complete Impl.
CollectServer::~CollectServer() = default;

// Opens the listening socket and the descriptors the loop needs. On failure error is set and
// listenFd stays -1, which makes Serve return at once.
bool CollectServer::Bind(std::string& error) {
    auto& impl = *_impl;
    // Every open connection is a descriptor: take all the process may have.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(_options.Port);
    if (getaddrinfo(_options.Host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot listen on " + _options.Host + ":" + port + ": unknown address";
        return false;
    }
    int fd = -1;
    // Takes the first address that can be bound and listened on; the condition on fd ends the loop
    // there.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        // Lets a restarted collector bind the port while old connections on it are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 4096) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        error = "cannot listen on " + _options.Host + ":" + port + ": " + std::strerror(errno);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    // Asks for the real port, since with port 0 the kernel picks a free one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    _port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    impl.listenFd = fd;
    impl.epollFd = epoll_create1(EPOLL_CLOEXEC);
    impl.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int watched : {impl.listenFd, impl.wakeFd}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = watched;
        epoll_ctl(impl.epollFd, EPOLL_CTL_ADD, watched, &ev);
    }
    return true;
}

// Blocks until Stop is called. The threads are started and joined here, so none outlives the call.
void CollectServer::Serve() {
    auto& impl = *_impl;
    if (impl.listenFd < 0) return;
    {
        std::lock_guard lock(impl.jobMutex);
        impl.writerStop = false;
    }
    // One writer per transaction the store can run at once; each takes what is waiting when it is free.
    std::vector<std::thread> writers;
    // At least one writer, even if the store reports 0, or no request would ever be answered.
    for (int i = 0; i < std::max(1, _store.ConcurrentInserts()); ++i)
        writers.emplace_back([&impl] { impl.Writer(); });
    {
        std::lock_guard lock(impl.parseMutex);
        impl.parseStop = false;
    }
    // Parsing and checking against the schemas is the collector's heaviest work per event.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> parsers;
    // A quarter of the cores, between one and four: 2 cores give 1 parser, 8 give 2 and 32 give 4.
    // hardware_concurrency may return 0, which the line above turns into 1.
    for (unsigned i = 0; i < std::clamp(cores / 4, 1u, 4u); ++i)
        parsers.emplace_back([&impl] { impl.Parser(); });
    impl.Loop();
    // What was handed on is parsed and stored before Serve returns.
    {
        std::lock_guard lock(impl.parseMutex);
        // Set under the mutex, so a parser that has just tested the condition and is about to
        // sleep cannot miss the notification.
        impl.parseStop = true;
    }
    impl.parseReady.notify_all();
    // The parsers must have ended before the writers are told to stop: they submit jobs until
    // their queue is empty, and writers that had already left would not store them.
    for (auto& t : parsers) t.join();
    {
        std::lock_guard lock(impl.jobMutex);
        impl.writerStop = true;
    }
    impl.jobReady.notify_all();
    for (auto& t : writers) t.join();
    // The loop has ended, so the last results in done are not answered; those clients see their
    // connection close.
    for (auto& [fd, c] : impl.connections) ::close(fd);
    impl.connections.clear();
    _counters.Connections = 0;
}

void CollectServer::Stop() {
    // Set before the wake-up, so the loop finds it true when it wakes. Without the wake-up it
    // would notice only when epoll_wait next returns, up to 200 ms later.
    _impl->stopping = true;
    if (_impl->wakeFd >= 0) _impl->Wake();
}

}  // namespace Collect

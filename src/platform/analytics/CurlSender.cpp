// The native sender: one worker thread with one libcurl handle (kept alive between requests), so
// no request ever runs on the frame. The main thread only sets flags and wakes it. libcurl and the
// TLS libraries below it are loaded by that thread when a collector is configured, so a game that
// sends nothing never maps them (they are most of the libraries a start would otherwise load).
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/analytics/EventQueue.h"
#include "platform/analytics/EventSender.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/log/Log.h"

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Post fills this in, except RetryAfter, which ReadHeader sets while the request is still running.
struct PostResult {
    long Status = 0;  // 0: no answer
    std::optional<double> RetryAfter;
    std::string Error;
};

// Throws the answer's body away; without a write function libcurl would print it to stdout.
// Reporting fewer bytes than it was given would fail the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl calls this once per header line, which has no terminating zero, so the length decides.
// For "Retry-After: 120" the first 12 characters match NAME in either case, and the rest, leading
// space and line end included, goes to ParseRetryAfter.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    constexpr std::string_view NAME = "retry-after:";
    if (line.size() > NAME.size()) {
        bool match = true;
        for (size_t i = 0; i < NAME.size() && match; ++i)
            match = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == NAME[i];
        if (match) {
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            static_cast<PostResult*>(user)->RetryAfter =
                Tracker::ParseRetryAfter(line.substr(NAME.size()), now);
        }
    }
    return bytes;
}

// libcurl calls this regularly during a transfer, and a nonzero return ends it. That lets the
// destructor stop a running request instead of waiting for its timeout.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

#ifdef __APPLE__
constexpr const char* CURL_LIBRARY = "libcurl.4.dylib";
#else
constexpr const char* CURL_LIBRARY = "libcurl.so.4";
#endif

// The libcurl calls the sender makes, found in the library once it is loaded.
struct Curl {
    // decltype takes only the type of each function, so nothing here makes the program link
    // against libcurl.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_reset) easy_reset = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;

    // Loads the library once per process (it stays loaded); null with one error line when it cannot.
    static const Curl* Get() {
        // The initializer of a static runs once even when threads race for it, and a null result
        // is kept too: a failed load is not tried again.
        static const Curl* loaded = []() -> const Curl* {
            void* lib = dlopen(CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                const char* why = dlerror();
                Log::Error(std::string("Analytics: cannot load ") + CURL_LIBRARY + " (" + (why ? why : "?") +
                           "); events stay queued and nothing is sent");
                return nullptr;
            }
            static Curl curl;
            bool ok = true;
            auto find = [&](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
                ok = ok && fn;
            };
            find(curl.global_init, "curl_global_init");
            find(curl.easy_init, "curl_easy_init");
            find(curl.easy_cleanup, "curl_easy_cleanup");
            find(curl.easy_reset, "curl_easy_reset");
            find(curl.easy_setopt, "curl_easy_setopt");
            find(curl.easy_perform, "curl_easy_perform");
            find(curl.easy_getinfo, "curl_easy_getinfo");
            find(curl.easy_strerror, "curl_easy_strerror");
            find(curl.slist_append, "curl_slist_append");
            find(curl.slist_free_all, "curl_slist_free_all");
            if (!ok) {
                Log::Error(std::string("Analytics: ") + CURL_LIBRARY +
                           " lacks a function the sender needs; events stay queued and nothing is sent");
                return nullptr;
            }
            curl.global_init(CURL_GLOBAL_DEFAULT);
            return &curl;
        }();
        return loaded;
    }
};

// The main thread plans a send by setting _due under _mutex and waking the worker. Run waits for
// that time; Attempt sends one batch without the lock, then sets the next _due from the outcome.
// _due stays set during an attempt, and Attempt looks at the queue again before clearing it, so an
// event arriving meanwhile is not forgotten.
class CurlSender final : public EventSender {
public:
    CurlSender(EventQueue& queue, std::string url) : _queue(queue), _url(std::move(url)) {
        _random.seed(std::random_device{}());
        _thread = std::thread([this] { Run(); });
    }

    // _stop ends the loop and _abort cuts a running request short. The join must come before the
    // members the worker uses are destroyed. Events not yet acknowledged stay in the queue.
    ~CurlSender() override {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _abort = true;
        _wake.notify_all();
        _thread.join();
    }

    void Notify() override {
        std::lock_guard lock(_mutex);
        // A time already set is kept, so a steady stream of events cannot push the send back: an
        // event at 0 s sets 10 s, and one at 4 s leaves it there.
        if (!_due) _due = std::max(Clock::now() + PERIOD, _backoffUntil);
        _wake.notify_all();
    }

    void SendNow() override {
        std::lock_guard lock(_mutex);
        const auto at = std::max(Clock::now(), _backoffUntil);
        _due = _due ? std::min(*_due, at) : at;
        _wake.notify_all();
    }

    void Flush(std::chrono::milliseconds wait) override {
        const auto deadline = Clock::now() + wait;
        SendNow();
        std::unique_lock lock(_mutex);
        // Done when no request runs, nothing is due before the deadline, and any event left in the
        // queue has a time set. With a 3 s wait and 30 s of backoff left this returns at once,
        // since waiting could not help.
        _wake.wait_until(lock, deadline, [&] {
            return !_inFlight && (!_due || *_due > deadline) && (_queue.Size() == 0 || _due);
        });
    }

    bool TakeDelivered() override {
        std::lock_guard lock(_mutex);
        return std::exchange(_delivered, false);
    }

    SenderStats Stats() const override {
        std::lock_guard lock(_mutex);
        return _stats;
    }

private:
    void Run() {
        _curl = Curl::Get();
        CURL* curl = _curl ? _curl->easy_init() : nullptr;
        std::unique_lock lock(_mutex);
        while (!_stop) {
            if (!_due) {
                // Events can be here without a Notify, for example those kept from an earlier run.
                if (_queue.Size() > 0) {
                    _due = std::max(Clock::now() + PERIOD, _backoffUntil);
                } else {
                    _wake.wait(lock);
                    continue;
                }
            }
            if (Clock::now() < *_due) {
                _wake.wait_until(lock, *_due);
                continue;
            }
            // Set before the lock is let go, so Flush does not take the sender for idle while a
            // batch is out.
            _inFlight = true;
            lock.unlock();
            Attempt(curl);
            lock.lock();
            _inFlight = false;
            _wake.notify_all();
        }
        lock.unlock();
        if (curl) _curl->easy_cleanup(curl);
    }

    // One batch, from the queue to the collector and back. Runs without the lock: the main thread
    // never waits for the network or for the queue's disk writes done here.
    void Attempt(CURL* curl) {
        // Peek counts only the texts, so the size BodySize gives for a full batch without text is
        // taken off the limit first.
        const size_t budget = Tracker::MAX_BATCH_BYTES - Tracker::BodySize(0, Tracker::MAX_BATCH_EVENTS);
        std::vector<QueuedEvent> batch = _queue.Peek(Tracker::MAX_BATCH_EVENTS, budget);
        if (batch.empty()) {
            std::lock_guard lock(_mutex);
            if (_queue.Size() == 0) _due.reset();
            return;
        }
        std::vector<std::string> texts;
        texts.reserve(batch.size());
        for (auto& e : batch) texts.push_back(std::move(e.Text));
        const std::string body = Tracker::BuildBody(texts, Tracker::DeviceTimeMs());
        // Events pushed during the request have higher numbers: with 5 to 9 sent, a 10 that came
        // meanwhile survives RemoveThrough(9).
        const std::uint64_t last = batch.back().Seq;

        PostResult result;
        Tracker::Verdict verdict;
        // Peek hands out the first event even when it alone is over the budget. A body that is too
        // large is dropped without a request, under 413, HTTP's status for exactly that.
        if (body.size() > Tracker::MAX_BATCH_BYTES) {
            result.Status = 413;
            verdict = Tracker::Verdict::Drop;
        } else {
            result = Post(curl, body);
            verdict = Tracker::Judge(result.Status);
        }
        if (verdict == Tracker::Verdict::Retry && _abort) return;  // shutting down: the queue keeps it
        if (verdict != Tracker::Verdict::Retry) _queue.RemoveThrough(last);
        if (verdict == Tracker::Verdict::Drop)
            Log::Error("Analytics: the collector rejected a batch of " + std::to_string(batch.size()) +
                       " event(s) with HTTP status " + std::to_string(result.Status) +
                       "; the batch is dropped");

        std::lock_guard lock(_mutex);
        ++_stats.Requests;
        const auto now = Clock::now();
        if (verdict == Tracker::Verdict::Retry) {
            ++_failures;
            ++_stats.Refused;
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            // Delay gets the number of failures in a row, a random number from 0 up to 1, and the
            // collector's Retry-After if it sent one. Notify and SendNow both respect the
            // resulting time.
            _backoffUntil = now + Tracker::Backoff::Delay(_failures, unit(_random), result.RetryAfter);
            _due = _backoffUntil;
            return;
        }
        if (verdict == Tracker::Verdict::Sent) {
            _stats.Sent += batch.size();
            _delivered = true;
        } else {
            _stats.Dropped += batch.size();
        }
        _failures = 0;
        _backoffUntil = {};
        // More waiting: the next batch goes at once.
        if (_queue.Size() > 0)
            _due = now;
        else
            _due.reset();
    }

    PostResult Post(CURL* curl, const std::string& body) {
        PostResult result;
        if (!curl) return result;
        const Curl& c = *_curl;
        // Clears the last request's options, with their pointers to its body and result, but keeps
        // the open connection for reuse.
        c.easy_reset(curl);
        curl_slist* headers = nullptr;
        headers = c.slist_append(headers, "Content-Type: application/json; charset=UTF-8");
        // The empty value removes the Expect header libcurl may add to a larger POST, which would
        // hold the body back for an interim answer.
        headers = c.slist_append(headers, "Expect:");
        c.easy_setopt(curl, CURLOPT_URL, _url.c_str());
        c.easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so body must live until easy_perform
        // returns. The call is variadic and converts nothing: each option needs exactly the type
        // libcurl reads, hence the 1L values and the curl_off_t cast.
        c.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        c.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        c.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        c.easy_setopt(curl, CURLOPT_USERAGENT, _userAgent.c_str());
        c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        c.easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
        c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        c.easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
        c.easy_setopt(curl, CURLOPT_HEADERDATA, &result);
        c.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        c.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        c.easy_setopt(curl, CURLOPT_XFERINFODATA, &_abort);
        const CURLcode code = c.easy_perform(curl);
        // CURLE_OK means an answer arrived, even one with an HTTP error status; Judge sorts those
        // out.
        if (code == CURLE_OK) {
            c.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
        } else {
            result.Status = 0;
            result.Error = c.easy_strerror(code);
        }
        c.slist_free_all(headers);
        return result;
    }

    EventQueue& _queue;
    const std::string _url;
    const std::string _userAgent = Tracker::UserAgent();
    const Curl* _curl = nullptr;  // the worker's alone
    mutable std::mutex _mutex;
    // Wakes both the worker and a waiting Flush, so notify_one could reach the wrong one.
    std::condition_variable _wake;
    bool _stop = false;
    // Atomic because Progress reads it during a transfer without the lock.
    std::atomic<bool> _abort{false};
    bool _inFlight = false;
    bool _delivered = false;
    std::optional<Clock::time_point> _due;
    Clock::time_point _backoffUntil{};
    int _failures = 0;
    SenderStats _stats;
    std::mt19937 _random;
    std::thread _thread;
};

}  // namespace

// The sender keeps a reference, so the queue must outlive it.
std::unique_ptr<EventSender> MakeEventSender(EventQueue& queue, std::string url) {
    return std::make_unique<CurlSender>(queue, std::move(url));
}

}  // namespace Platform
#endif

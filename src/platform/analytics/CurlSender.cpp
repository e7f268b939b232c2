// The native sender: one worker thread with one libcurl handle (kept alive between requests), so
// no request ever runs on the frame. The main thread only sets flags and wakes it.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "platform/analytics/EventQueue.h"
#include "platform/analytics/EventSender.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/log/Log.h"

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

struct PostResult {
    long Status = 0;  // 0: no answer
    std::optional<double> RetryAfter;
    std::string Error;
};

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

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

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

class CurlSender final : public EventSender {
public:
    CurlSender(EventQueue& queue, std::string url) : _queue(queue), _url(std::move(url)) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        _random.seed(std::random_device{}());
        _thread = std::thread([this] { Run(); });
    }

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
        CURL* curl = curl_easy_init();
        std::unique_lock lock(_mutex);
        while (!_stop) {
            if (!_due) {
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
            _inFlight = true;
            lock.unlock();
            Attempt(curl);
            lock.lock();
            _inFlight = false;
            _wake.notify_all();
        }
        lock.unlock();
        if (curl) curl_easy_cleanup(curl);
    }

    // One batch, from the queue to the collector and back. Runs without the lock: the main thread
    // never waits for the network or for the queue's disk writes done here.
    void Attempt(CURL* curl) {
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
        const std::string body = Tracker::BuildBody(texts);
        const std::uint64_t last = batch.back().Seq;

        PostResult result;
        Tracker::Verdict verdict;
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
        curl_easy_reset(curl);
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=UTF-8");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, _url.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, Tracker::ClientVersion().c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &_abort);
        const CURLcode code = curl_easy_perform(curl);
        if (code == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
        } else {
            result.Status = 0;
            result.Error = curl_easy_strerror(code);
        }
        curl_slist_free_all(headers);
        return result;
    }

    EventQueue& _queue;
    const std::string _url;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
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

std::unique_ptr<EventSender> MakeEventSender(EventQueue& queue, std::string url) {
    return std::make_unique<CurlSender>(queue, std::move(url));
}

}  // namespace Platform
#endif

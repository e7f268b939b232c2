// The browser's sender: fetch with keepalive (so a request outlives a closing tab), one request at
// a time, timers from the page; when the page hides, the waiting events also go in a beacon. A
// beacon brings no answer, so its events stay queued and go again later: the collector keeps one
// copy per event id. Outside the browser this file is empty (the native sender is CurlSender).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/analytics/EventQueue.h"
#include "platform/analytics/EventSender.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {
class BrowserSender;
BrowserSender* g_sender = nullptr;
}  // namespace
}  // namespace Platform

extern "C" void vantrel_analytics_answer(int status, double retryAfter);

namespace {
// JavaScript inside: kept as written.
// clang-format off
EM_JS(void, vantrel_analytics_post, (const char* url, const char* body), {
    const answer = (status, retry) => _vantrel_analytics_answer(status, retry);
    let request;
    try {
        request = fetch(UTF8ToString(url), {method: "POST", body: UTF8ToString(body), keepalive: true,
            credentials: "omit", headers: {"Content-Type": "application/json; charset=UTF-8"}});
    } catch (e) {
        setTimeout(() => answer(0, -1), 0);
        return;
    }
    request.then((r) => {
        const header = r.headers.get("Retry-After");
        const seconds = header === null ? -1 : (/^[0-9]+$/.test(header.trim()) ? Number(header)
            : Math.max(0, (Date.parse(header) - Date.now()) / 1000) || -1);
        answer(r.status, seconds);
    }, () => answer(0, -1));
});
EM_JS(int, vantrel_analytics_beacon, (const char* url, const char* body), {
    try {
        return navigator.sendBeacon(UTF8ToString(url),
            new Blob([UTF8ToString(body)], {type: "text/plain;charset=UTF-8"})) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on
}  // namespace

namespace Platform {
namespace {

using Clock = std::chrono::steady_clock;

class BrowserSender final : public EventSender {
public:
    BrowserSender(EventQueue& queue, std::string url) : _queue(queue), _url(std::move(url)) {
        g_sender = this;
        _random.seed(std::random_device{}());
    }
    ~BrowserSender() override {
        if (_timer) emscripten_clear_timeout(_timer);
        if (g_sender == this) g_sender = nullptr;
    }

    void Notify() override {
        if (!_due) Schedule(Clock::now() + PERIOD);
    }
    void SendNow() override { Schedule(Clock::now()); }
    // Nothing can be waited for on the page's one thread: what is waiting leaves now.
    void Flush(std::chrono::milliseconds) override { SendNow(); }

    // The page may never come back, so what waits leaves now, each batch once: a fetch already under
    // way (keepalive outlives the page) keeps its batch, and a beacon carries the next one. No fetch
    // follows for a while, so the beacon's batch is not sent twice on the way out; a beacon brings no
    // answer, so its events stay queued and go by fetch later (the collector keeps one per event id).
    void OnHide() override {
        const std::uint64_t carried = _inFlight ? _lastSeq : 0;
        std::vector<QueuedEvent> waiting = _queue.Peek(Tracker::MAX_BATCH_EVENTS + _lastCount, SIZE_MAX);
        std::vector<QueuedEvent> batch;
        std::size_t bytes = 0;
        for (auto& e : waiting) {
            if (e.Seq <= carried) continue;
            if (batch.size() >= Tracker::MAX_BATCH_EVENTS ||
                (!batch.empty() && bytes + e.Text.size() > Budget()))
                break;
            bytes += e.Text.size();
            batch.push_back(std::move(e));
        }
        _quietUntil = Clock::now() + PERIOD;
        if (_timer) emscripten_clear_timeout(_timer);
        _timer = 0;
        _due.reset();
        if (!batch.empty()) vantrel_analytics_beacon(_url.c_str(), Body(batch).c_str());
        Schedule(_quietUntil);
    }

    bool TakeDelivered() override { return std::exchange(_delivered, false); }
    SenderStats Stats() const override { return _stats; }

    void Answer(long status, std::optional<double> retryAfter) {
        _inFlight = false;
        ++_stats.Requests;
        const auto verdict = Tracker::Judge(status);
        const auto now = Clock::now();
        if (verdict == Tracker::Verdict::Retry) {
            ++_failures;
            ++_stats.Refused;
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            _backoffUntil = now + Tracker::Backoff::Delay(_failures, unit(_random), retryAfter);
            Schedule(_backoffUntil);
            return;
        }
        _queue.RemoveThrough(_lastSeq);
        if (verdict == Tracker::Verdict::Sent) {
            _stats.Sent += _lastCount;
            _delivered = true;
        } else {
            _stats.Dropped += _lastCount;
            Log::Error("Analytics: the collector rejected a batch of " + std::to_string(_lastCount) +
                       " event(s) with HTTP status " + std::to_string(status) + "; the batch is dropped");
        }
        _failures = 0;
        _backoffUntil = {};
        if (_queue.Size() > 0) Schedule(now);
    }

private:
    static std::size_t Budget() {
        return Tracker::MAX_BATCH_BYTES - Tracker::BodySize(0, Tracker::MAX_BATCH_EVENTS);
    }
    static std::string Body(const std::vector<QueuedEvent>& batch) {
        std::vector<std::string> texts;
        for (const auto& e : batch) texts.push_back(e.Text);
        return Tracker::BuildBody(texts, Tracker::DeviceTimeMs());
    }

    // Never before the collector's backoff or the quiet after a hide has passed.
    void Schedule(Clock::time_point at) {
        at = std::max({at, _backoffUntil, _quietUntil});
        if (_due && *_due <= at) return;
        _due = at;
        if (_timer) emscripten_clear_timeout(_timer);
        const double ms =
            std::max<double>(0.0, std::chrono::duration<double, std::milli>(at - Clock::now()).count());
        _timer =
            emscripten_set_timeout([](void* self) { static_cast<BrowserSender*>(self)->Fire(); }, ms, this);
    }

    void Fire() {
        _timer = 0;
        _due.reset();
        if (_inFlight) return;  // the answer schedules what follows
        std::vector<QueuedEvent> batch = _queue.Peek(Tracker::MAX_BATCH_EVENTS, Budget());
        if (batch.empty()) return;
        const std::string body = Body(batch);
        _lastSeq = batch.back().Seq;
        _lastCount = batch.size();
        if (body.size() > Tracker::MAX_BATCH_BYTES) {
            _inFlight = true;
            Answer(413, std::nullopt);
            return;
        }
        _inFlight = true;
        vantrel_analytics_post(_url.c_str(), body.c_str());
    }

    EventQueue& _queue;
    std::string _url;
    bool _inFlight = false;
    bool _delivered = false;
    std::optional<Clock::time_point> _due;
    Clock::time_point _backoffUntil{};
    Clock::time_point _quietUntil{};
    long _timer = 0;
    int _failures = 0;
    std::uint64_t _lastSeq = 0;
    std::size_t _lastCount = 0;
    SenderStats _stats;
    std::mt19937 _random;
};

}  // namespace

std::unique_ptr<EventSender> MakeEventSender(EventQueue& queue, std::string url) {
    return std::make_unique<BrowserSender>(queue, std::move(url));
}

}  // namespace Platform

extern "C" EMSCRIPTEN_KEEPALIVE void vantrel_analytics_answer(int status, double retryAfter) {
    if (Platform::g_sender)
        Platform::g_sender->Answer(status,
                                   retryAfter >= 0 ? std::optional<double>(retryAfter) : std::nullopt);
}
#endif

/*
 * Takes the game's reports and, depending on what is permitted, holds them in memory until the
 * player answers, queues and logs them, or only remembers them in the list of recent events. A
 * queued event gets its envelope first, then its number from the queue while its text is built,
 * and the sender is told afterwards. The queue is made in the constructor; the sender comes with
 * the first permitted start and then stays until the destructor, so sending is gated by _enabled
 * and not by the sender's presence.
 */
#include "platform/analytics/TrackerClient.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/analytics/AnalyticsIdentity.h"
#include "platform/analytics/EventQueue.h"
#include "platform/analytics/TrackerProtocol.h"
#include "platform/analytics/Uuid.h"
#include "platform/log/Log.h"
#include "platform/storage/DiskSpace.h"
#include "platform/storage/PreferenceStore.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// JavaScript inside: kept as written.
// clang-format off
EM_JS(void, vantrel_page_sizes, (int* out), {
    const values = [screen.width, screen.height, window.innerWidth, window.innerHeight];
    for (let i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = Math.round(values[i] || 0);
});
// clang-format on

Platform::TrackerOptions::Sizes PageSizes() {
    int values[4] = {};
    vantrel_page_sizes(values);
    return {values[0], values[1], values[2], values[3]};
}
}  // namespace
#endif

namespace Platform {

std::optional<std::string> TrackerOptions::CollectorFromEnvironment() {
    const char* value = std::getenv(TrackerClient::COLLECTOR_VARIABLE);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

TrackerClient::TrackerClient(TrackerOptions options) : _options(std::move(options)) {
#ifdef __EMSCRIPTEN__
    _platform = "web";
#else
    _platform = "pc";
#endif
    _store = _options.Store ? _options.Store : &PreferenceStore::Current();
    _queue = MakeDurableEventQueue(_options.Directory, _options.Capacity, Tracker::IsEventText);
    _awaiting = _options.Allowed && _options.AskFirst;
    if (!_options.Allowed) {
        // Analytics is off for this game: nothing of it stays on the device.
        _enabled = false;
        Forget();
    } else if (!_awaiting) {
        StartSending();
    }
}

// Identity first made when an event is queued: a game whose analytics is off never makes one.
AnalyticsIdentity& TrackerClient::Identity() const {
    // Forget drops this object together with the stored key, so the next use builds it again from
    // a store without the old id.
    if (!_identity) _identity = std::make_unique<AnalyticsIdentity>(*_store);
    return *_identity;
}

void TrackerClient::StartSending() {
    // An existing sender is kept, which lets SetSendingEnabled call this at every switch to on
    // without putting a second sender on the same queue.
    if (_sender || _options.Collector.empty()) return;
    if (auto url = Tracker::PostUrl(_options.Collector)) {
        _sender = MakeEventSender(*_queue, *url);
        // What an earlier run left behind goes out first.
        if (_queue->Size() > 0) _sender->SendNow();
    } else if (!_reportedBadCollector) {
        _reportedBadCollector = true;
        Log::Error("Analytics: the collector address '" + Tracker::RedactUrl(_options.Collector) +
                   "' is not an http:// or https:// address; nothing is sent");
    }
}

void TrackerClient::Forget() {
    _queue->Clear();
    _held.clear();
    _identity.reset();
    if (_store->HasKey(AnalyticsIdentity::KEY)) {
        _store->DeleteKey(AnalyticsIdentity::KEY);
        _store->Save();
    }
    const std::filesystem::path log = LogPath();
    std::error_code ec;
    if (!log.empty()) std::filesystem::remove(log, ec);
}

TrackerClient::~TrackerClient() {
    if (_sender) {
        // The sender works on _queue, so it is flushed and ended here while the queue still
        // exists.
        _sender->Flush(EventSender::EXIT_WAIT);
        _sender.reset();
    }
}

std::filesystem::path TrackerClient::LogPath() const {
    if (_options.Directory.empty()) return {};
    return _options.Directory / LOG_FILE_NAME;
}

void TrackerClient::Report(std::string_view name, AnalyticsParams params) {
    if (name.empty()) {
        Log::Error("Analytics: refused an event without a name");
        return;
    }
    if (!Tracker::IsValidEventName(name)) {
        Log::Error("Analytics: refused the event '" + std::string(name) +
                   "': names use only letters, digits, '_' and '-'");
        return;
    }
    AnalyticsEvent event{std::string(name), std::move(params)};
    // Once HELD_LIMIT is reached, later reports are not held: of 70 reports before the answer the
    // first 64 can be queued, the last 6 appear only in the recent list.
    if (_awaiting) {
        // Held in memory until the player answers: queued with their own time on yes, gone on no.
        if (_held.size() < HELD_LIMIT) _held.push_back({event, Tracker::DeviceTimeMs()});
    } else if (_enabled) {
        ReportDroppedIfDelivered();
        Enqueue(event, Tracker::DeviceTimeMs());
        if (_sender) _sender->Notify();
        AppendToLog(event);
    }
    if (_recent.size() >= _options.RecentLimit && !_recent.empty()) _recent.pop_front();
    _recent.push_back(std::move(event));
}

// The time comes from the caller because a held event keeps the moment of its report: held at 1000
// and answered at 5000, it is still stamped 1000. Session, language, zone and sizes are those of
// the moment of queuing.
void TrackerClient::Enqueue(const AnalyticsEvent& event, std::int64_t deviceTimeMs) {
    const AnalyticsIdentity& identity = Identity();
    Tracker::Envelope envelope;
    envelope.EventId = NewUuidV4();
    envelope.InstallId = identity.InstallId();
    envelope.SessionId = identity.SessionId();
    envelope.SessionIndex = identity.SessionIndex();
    envelope.DeviceTimeMs = deviceTimeMs;
    envelope.Platform = _platform;
    // An empty answer is cached too, so a device without a readable zone is not searched again
    // until OnForeground resets the value.
    if (!_timezone) _timezone = Tracker::LocalTimezone();
    envelope.Timezone = *_timezone;
    if (_options.Language) envelope.Language = _options.Language();
#ifdef __EMSCRIPTEN__
    const auto sizes = PageSizes();
#else
    const auto sizes = _options.Screen ? _options.Screen() : TrackerOptions::Sizes{};
#endif
    envelope.Resolution = Tracker::SizeText(sizes.ScreenWidth, sizes.ScreenHeight);
    envelope.Viewport = Tracker::SizeText(sizes.WindowWidth, sizes.WindowHeight);
    // The queue picks the number and calls back with it, so the text carries the number the queue
    // gave the event.
    _queue->Push([&](std::uint64_t seq) { return Tracker::BuildEvent(event, envelope, seq); });
}

void TrackerClient::ReportDroppedIfDelivered() {
    if (!_sender || !_sender->TakeDelivered() || _queue->Dropped() == 0) return;
    // Pushed before the count is cleared: a kill in between reports it twice rather than never.
    const std::uint64_t dropped = _queue->Dropped();
    // The parameter is an int, so a count of 3000000000 is reported as 2147483647; the log line
    // below gives the full figure. This event goes straight to Enqueue and so appears in neither
    // the readable log nor the recent list.
    const AnalyticsEvent event{Tracker::DROPPED_EVENT,
                               {{"count", static_cast<int>(std::min<std::uint64_t>(dropped, 0x7FFFFFFF))}}};
    Enqueue(event, Tracker::DeviceTimeMs());
    _queue->TakeDropped();
    Log::Warning("Analytics: the full queue dropped " + std::to_string(dropped) + " old event(s)");
}

void TrackerClient::SendBuffered() {
    if (!_sender || !_enabled) return;
    ReportDroppedIfDelivered();
    _sender->SendNow();
}

void TrackerClient::SetSendingEnabled(bool enabled) {
    if (!_options.Allowed) return;
    // The answer is handled before the comparison with _enabled, which is already true while
    // waiting: a yes would otherwise look like no change and leave the held events stuck.
    if (_awaiting) {
        _awaiting = false;
        std::vector<HeldEvent> held = std::exchange(_held, {});
        _enabled = enabled;
        if (!enabled) {
            Forget();
            return;
        }
        // Queued before StartSending, which sends at once when it finds the queue filled. Report
        // already put these in the recent list, so that is not done again.
        for (const HeldEvent& h : held) {
            Enqueue(h.Event, h.DeviceTimeMs);
            AppendToLog(h.Event);
        }
        StartSending();
        if (_sender) _sender->Notify();
        return;
    }
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (enabled) {
        StartSending();
    } else {
        Forget();
    }
}

void TrackerClient::OnBackground() {
    // The pointer is tested instead of calling Identity(), which would make an install id just
    // because the game was hidden.
    if (_identity) _identity->OnBackground();
    if (_sender && _enabled) _sender->OnHide();
}

void TrackerClient::OnForeground() {
    if (_identity) _identity->OnForeground();
    // A device that travelled while the game was away has changed its zone.
    _timezone.reset();
}

std::size_t TrackerClient::QueuedCount() const { return _queue->Size(); }

SenderStats TrackerClient::Stats() const { return _sender ? _sender->Stats() : SenderStats{}; }

void TrackerClient::AppendToLog(const AnalyticsEvent& event) {
#ifdef __EMSCRIPTEN__
    // The page's file system lives in memory: a log there would only grow.
    (void)event;
    return;
#endif
    const std::filesystem::path path = LogPath();
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(_options.Directory, ec);
    // The readable log gives way first on a nearly full disk, as the queue does (which says so).
    const auto free = DiskSpace::Available(_options.Directory);
    if (free && *free < EventQueue::FREE_SPACE_FLOOR) return;
    // Opened for each event and closed on return, so Forget can delete the file between events and
    // the next one starts a new file.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) {
        const std::string line = AnalyticsEventToJsonLine(event) + '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.flush();
    }
    if (!out) {
        if (!_reportedLogError)
            Log::Error("Analytics: cannot write the readable log '" + path.string() + "'");
        _reportedLogError = true;
        return;
    }
    _reportedLogError = false;
}

}  // namespace Platform

// The game's analytics client: every report gets its envelope (event id, install, session, device
// time, platform, version) and its sequence number, enters the durable queue before Report returns,
// is appended to the readable log analytics.jsonl, and goes to the collector in tp2 batches through
// the platform's sender. It owns the identity, the queue, the sender and the log file.
#pragma once
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/EventSender.h"

namespace Platform {

class AnalyticsIdentity;
class EventQueue;
class PreferenceStore;

struct TrackerOptions {
    // Where the queue and the readable log live; empty: memory only, no log.
    std::filesystem::path Directory;
    // The collector's base address; empty: nothing is sent and the queue keeps events up to its cap.
    std::string Collector;
    // The install id's store; nullptr: PreferenceStore::Current().
    PreferenceStore* Store = nullptr;
    // False when the game's configuration turns analytics off: nothing is queued, logged or sent,
    // no install id is made, and what an earlier run kept (queue, log, install id) is deleted.
    bool Allowed = true;
    // The player has not answered yet: reports wait in memory (no install id, no queue, no log)
    // until SetSendingEnabled gives the answer.
    bool AskFirst = false;
    std::size_t Capacity = 10000;
    // How many of the run's latest events RecentEvents keeps.
    std::size_t RecentLimit = 256;
    // The language the game shows (lang), asked at every event; none: left out.
    std::function<std::string()> Language;
    // The screen's and the window's size in pixels (res, vp), asked at every event; a size not known
    // is 0 and left out. The browser asks its page instead (CSS pixels, as the page's own trackers do).
    struct Sizes {
        int ScreenWidth = 0, ScreenHeight = 0, WindowWidth = 0, WindowHeight = 0;
    };
    std::function<Sizes()> Screen;

    // The collector from the environment variable, when set.
    static std::optional<std::string> CollectorFromEnvironment();
};

class TrackerClient final : public AnalyticsClient {
public:
    static constexpr const char* LOG_FILE_NAME = "analytics.jsonl";
    static constexpr const char* COLLECTOR_VARIABLE = "VANTREL_COLLECTOR";

    explicit TrackerClient(TrackerOptions options);
    // Sends what is waiting, for at most EventSender::EXIT_WAIT.
    ~TrackerClient() override;
    TrackerClient(const TrackerClient&) = delete;
    TrackerClient& operator=(const TrackerClient&) = delete;

    // Refuses (one error line) names that cannot stand in a schema address.
    void Report(std::string_view name, AnalyticsParams params) override;
    void SendBuffered() override;
    // Off deletes what waits, the readable log and the install id (a later "on" is a new install).
    // While the player is asked, the first call is the answer: on queues what was held, off drops it.
    void SetSendingEnabled(bool enabled) override;
    bool SendingEnabled() const override { return _enabled && _options.Allowed && !_awaiting; }
    bool AwaitingConsent() const override { return _awaiting; }
    void OnBackground() override;
    void OnForeground() override;

    // The run's latest reported events, oldest first (at most RecentLimit).
    const std::deque<AnalyticsEvent>& RecentEvents() const { return _recent; }
    std::size_t QueuedCount() const;
    bool IsSending() const { return _sender != nullptr; }
    SenderStats Stats() const;
    // Made (with its install id) on first use.
    AnalyticsIdentity& Identity() const;
    EventQueue& Queue() { return *_queue; }
    std::filesystem::path LogPath() const;

private:
    // Far more than the events of the few seconds a player takes to answer.
    static constexpr std::size_t HELD_LIMIT = 64;
    struct HeldEvent {
        AnalyticsEvent Event;
        std::int64_t DeviceTimeMs = 0;
    };

    void AppendToLog(const AnalyticsEvent& event);
    // Stamps the event with its envelope and its place in the queue, and writes it there.
    void Enqueue(const AnalyticsEvent& event, std::int64_t deviceTimeMs);
    void ReportDroppedIfDelivered();
    void StartSending();
    // Deletes what analytics keeps on the device: the queue, the readable log, the install id.
    void Forget();

    TrackerOptions _options;
    PreferenceStore* _store = nullptr;
    mutable std::unique_ptr<AnalyticsIdentity> _identity;
    std::vector<HeldEvent> _held;
    bool _awaiting = false;
    bool _reportedBadCollector = false;
    std::unique_ptr<EventQueue> _queue;
    std::unique_ptr<EventSender> _sender;
    std::deque<AnalyticsEvent> _recent;
    std::string _platform;
    // Asked for when the first event is queued: in the browser the question starts the page's
    // time zone data (some 10 ms), which a start need not wait for.
    std::optional<std::string> _timezone;
    bool _enabled = true;
    bool _reportedLogError = false;
};

}  // namespace Platform

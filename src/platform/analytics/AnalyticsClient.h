// The game's door to an analytics service: report a named event with ordered values, and ask for the
// buffered events to be sent now. It owns the interface and the process-wide client the game reaches;
// where events go (a queue on disk, a collector) is the implementation's concern (TrackerClient.h).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

// A value of an event: string, integer, float, bool or null (nullptr: a field that is known to have
// no value, as against one left out). The constructors are explicit per type so a string literal
// never turns into a bool.
struct AnalyticsValue {
    std::variant<std::string, int, float, bool, std::nullptr_t> Value;

    AnalyticsValue(const char* text) : Value(std::string(text ? text : "")) {}
    AnalyticsValue(std::string text) : Value(std::move(text)) {}
    AnalyticsValue(std::string_view text) : Value(std::string(text)) {}
    AnalyticsValue(int number) : Value(number) {}
    AnalyticsValue(float number) : Value(number) {}
    AnalyticsValue(double number) : Value(static_cast<float>(number)) {}
    AnalyticsValue(bool flag) : Value(flag) {}
    AnalyticsValue(std::nullptr_t) : Value(nullptr) {}

    friend bool operator==(const AnalyticsValue&, const AnalyticsValue&) = default;
};

struct AnalyticsParam {
    std::string Key;
    AnalyticsValue Value;
    friend bool operator==(const AnalyticsParam&, const AnalyticsParam&) = default;
};

// Parameters keep the order in which they were reported.
using AnalyticsParams = std::vector<AnalyticsParam>;

struct AnalyticsEvent {
    std::string Name;
    AnalyticsParams Params;
};

// The event as one line of JSON without the newline: {"name":...,"params":{...}} with the params in
// reported order. A key given twice keeps its first place and its last value; floats that JSON cannot
// hold (NaN, infinities) are written as null; bytes that are not UTF-8 become U+FFFD.
std::string AnalyticsEventToJsonLine(const AnalyticsEvent& event);

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void Report(std::string_view name, AnalyticsParams params) = 0;
    // Sends what has been reported so far, now.
    virtual void SendBuffered() = 0;

    // The player's choice: off stops sending and deletes the events still waiting; nothing is queued
    // while it is off. On by default.
    virtual void SetSendingEnabled(bool enabled) { (void)enabled; }
    virtual bool SendingEnabled() const { return true; }
    // The game asks the player first and has no answer yet (SetSendingEnabled will be it).
    virtual bool AwaitingConsent() const { return false; }
    // The application went to the background (a hidden page, a minimised window) and came back.
    virtual void OnBackground() {}
    virtual void OnForeground() {}

    // The client the game reports to. Not owned; set by the application at start and reset with
    // nullptr. Without one, a client that keeps events in memory and sends nothing.
    static AnalyticsClient& Current();
    static void SetCurrent(AnalyticsClient* client);
};

}  // namespace Platform

// Who and when an analytics event belongs to: the install id (made once and kept in the preference
// store), the session id and the session index. A session starts at each launch and again when the
// game comes back after 30 minutes or more in the background. It owns only these ids and their
// record in the store; it knows nothing about events or sending.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

class PreferenceStore;

class AnalyticsIdentity {
public:
    // The preference key of the record {"duid": "...", "sessions": N}.
    static constexpr const char* KEY = "analytics_install";
    static constexpr std::chrono::minutes SESSION_TIMEOUT{30};
    using Clock = std::chrono::steady_clock;

    // Reads (or makes) the install id and starts a new session, writing the record at once. A
    // record that cannot be read is replaced by a new install (one error line).
    explicit AnalyticsIdentity(PreferenceStore& store);

    const std::string& InstallId() const { return _installId; }
    const std::string& SessionId() const { return _sessionId; }
    std::int64_t SessionIndex() const { return _sessionIndex; }

    void OnBackground(Clock::time_point now = Clock::now());
    // True when this began a new session (the game was away for SESSION_TIMEOUT or longer).
    bool OnForeground(Clock::time_point now = Clock::now());

private:
    void StartSession();

    PreferenceStore& _store;
    std::string _installId;
    std::string _sessionId;
    std::int64_t _sessionIndex = 0;
    std::optional<Clock::time_point> _backgroundSince;
};

}  // namespace Platform

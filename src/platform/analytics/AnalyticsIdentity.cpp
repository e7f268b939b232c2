/*
 * Loads the install record from the preference store and derives the ids for this launch from it.
 * The constructor takes over a usable install id or makes a new one, then ends in StartSession,
 * the one place that writes the record back. Later, OnBackground notes when the game went away,
 * and OnForeground calls StartSession again if the absence was long enough.
 */
#include "platform/analytics/AnalyticsIdentity.h"

#include <nlohmann/json.hpp>

#include "platform/analytics/Uuid.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace Platform {

AnalyticsIdentity::AnalyticsIdentity(PreferenceStore& store) : _store(store) {
    if (_store.HasKey(KEY)) {
        // With exceptions off, broken text parses to a discarded value, which fails is_object and
        // so reaches the error branch.
        const auto record = nlohmann::ordered_json::parse(_store.GetString(KEY), nullptr, false);
        if (record.is_object() && record.contains("duid") && record["duid"].is_string() &&
            IsUuidText(record["duid"].get<std::string>())) {
            _installId = record["duid"].get<std::string>();
            if (record.contains("sessions") && record["sessions"].is_number_integer())
                _sessionIndex = record["sessions"].get<std::int64_t>();
        } else {
            Log::Error(std::string("Analytics: the install record '") + KEY +
                       "' cannot be read; starting a new install id");
        }
    }
    if (_installId.empty()) _installId = NewUuidV4();
    // A negative stored count restarts at 0, so the session begun below gets index 1.
    if (_sessionIndex < 0) _sessionIndex = 0;
    StartSession();
}

void AnalyticsIdentity::StartSession() {
    _sessionId = NewUuidV4();
    ++_sessionIndex;
    nlohmann::ordered_json record = {{"duid", _installId}, {"sessions", _sessionIndex}};
    _store.SetString(KEY, record.dump());
    _store.Save();
}

void AnalyticsIdentity::OnBackground(Clock::time_point now) {
    // A repeated call keeps the first time, so the absence is measured from its start.
    if (!_backgroundSince) _backgroundSince = now;
}

bool AnalyticsIdentity::OnForeground(Clock::time_point now) {
    if (!_backgroundSince) return false;
    const bool expired = now - *_backgroundSince >= SESSION_TIMEOUT;
    _backgroundSince.reset();
    if (expired) StartSession();
    return expired;
}

}  // namespace Platform

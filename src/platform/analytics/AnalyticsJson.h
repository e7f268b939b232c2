// The JSON form of analytics values, shared by the readable log and the tracker payload. Only the
// analytics sources include it, so nlohmann/json stays out of the game's headers.
#pragma once
#include <nlohmann/json.hpp>

#include "platform/analytics/AnalyticsClient.h"

namespace Platform {

// Floats as the shortest text that reads back as the same float; NaN and infinities as null.
nlohmann::ordered_json AnalyticsValueToJson(const AnalyticsValue& value);
// Parameters in reported order; a key given twice keeps its first place and its last value.
nlohmann::ordered_json AnalyticsParamsToJson(const AnalyticsParams& params);

}  // namespace Platform

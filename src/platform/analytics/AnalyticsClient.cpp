#include "platform/analytics/AnalyticsClient.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/analytics/AnalyticsJson.h"
#include "platform/analytics/TrackerClient.h"

namespace Platform {

using OrderedJson = nlohmann::ordered_json;

OrderedJson AnalyticsValueToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> OrderedJson {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>) {
                if (!std::isfinite(v)) return nullptr;
                // The shortest text that reads back as this float, so 0.1f is written as 0.1 and not
                // as the double 0.10000000149011612.
                char text[32];
                auto result = std::to_chars(text, text + sizeof(text), v);
                *result.ptr = '\0';
                return std::strtod(text, nullptr);
            } else {
                return v;
            }
        },
        value.Value);
}

OrderedJson AnalyticsParamsToJson(const AnalyticsParams& params) {
    OrderedJson json = OrderedJson::object();
    for (const AnalyticsParam& p : params) json[p.Key] = AnalyticsValueToJson(p.Value);
    return json;
}

namespace {
AnalyticsClient*& CurrentClient() {
    static AnalyticsClient* client = nullptr;
    return client;
}
}  // namespace

std::string AnalyticsEventToJsonLine(const AnalyticsEvent& event) {
    OrderedJson line = OrderedJson::object();
    line["name"] = event.Name;
    line["params"] = AnalyticsParamsToJson(event.Params);
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AnalyticsClient& AnalyticsClient::Current() {
    if (AnalyticsClient* client = CurrentClient()) return *client;
    // Never destroyed: a flush during static destruction could reach a log or store already gone. It
    // keeps events in memory and sends nothing: the application sets the real client.
    static TrackerClient* fallback = new TrackerClient(TrackerOptions{});
    return *fallback;
}

void AnalyticsClient::SetCurrent(AnalyticsClient* client) { CurrentClient() = client; }

}  // namespace Platform

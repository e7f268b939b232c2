// The collector's reading of the tracker protocol (Snowplow tp2): a POST body of payload_data, or
// the query of a GET pixel, turned into validated events or a reason each one was refused. It
// owns validation only; storing is EventStore's.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "EventStore.h"

namespace Collect {

// The protocol's documents are a few levels deep; anything deeper is refused before it is parsed.
inline constexpr int MAX_JSON_DEPTH = 12;
// True when `text` nests arrays and objects no deeper than `limit` (strings are skipped as such).
bool NestingWithin(std::string_view text, int limit);

struct Parsed {
    std::vector<StoredEvent> Events;
    std::vector<Refused> Bad;
};

// False (with `error`) when the body is not a payload_data document at all; otherwise every event of
// it is in `out`, accepted or refused.
// `receivedMs` is when the collector got it (0: now), from which an event sent later than it was
// made (`stm` after `dtm`) gets its true time.
bool ParsePostBody(const std::string& body, Parsed& out, std::string& error, std::int64_t receivedMs = 0);
// A URL's query, decoded ('+' and %XX), as the pixel's parameters.
std::multimap<std::string, std::string> ParseQuery(std::string_view query);
// One event from the pixel's query parameters.
void ParsePixel(const std::multimap<std::string, std::string>& query, Parsed& out,
                std::int64_t receivedMs = 0);

}  // namespace Collect

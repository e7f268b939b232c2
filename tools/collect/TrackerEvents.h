// The collector's reading of the tracker protocol (Snowplow tp2): a POST body of payload_data, or
// the query of a GET pixel, turned into validated events or a reason each one was refused. It
// owns validation only; storing is EventStore's.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "EventStore.h"

namespace Collect {

struct Refused {
    std::string Reason;
    std::string Payload;
};

struct Parsed {
    std::vector<StoredEvent> Events;
    std::vector<Refused> Bad;
};

// False (with `error`) when the body is not a payload_data document at all; otherwise every event of
// it is in `out`, accepted or refused.
bool ParsePostBody(const std::string& body, Parsed& out, std::string& error);
// One event from the pixel's query parameters.
void ParsePixel(const std::multimap<std::string, std::string>& query, Parsed& out);

}  // namespace Collect

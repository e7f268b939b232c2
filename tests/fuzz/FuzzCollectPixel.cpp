// The collector's reading of the GET pixel: any query string decodes without a crash into at most
// one event, accepted with a well-formed id or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "TrackerEvents.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string query(reinterpret_cast<const char*>(data), size);
    Collect::Parsed parsed;
    Collect::ParsePixel(Collect::ParseQuery(query), parsed);
    Check(parsed.Events.size() + parsed.Bad.size() == 1, "a pixel is one event");
    for (const auto& e : parsed.Events) Check(e.EventId.size() == 36, "an accepted event without a UUID");
    for (const auto& bad : parsed.Bad) Check(!bad.Reason.empty(), "a refusal without a reason");
    return 0;
}

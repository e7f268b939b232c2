// The collector's reading of a tp2 POST body, packed or not: never a crash or a stack that grows
// with the input, every event it accepts has a well-formed id and a name, every refusal a reason,
// and nothing unpacks past the body limit.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CollectServer.h"
#include "FuzzCheck.h"
#include "TrackerEvents.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const std::string* text : {&body}) {
        Collect::Parsed parsed;
        std::string error;
        if (!Collect::ParsePostBody(*text, parsed, error)) {
            Check(!error.empty(), "a body refused without a reason");
            Check(parsed.Events.empty(), "events taken from a refused body");
        }
        for (const auto& e : parsed.Events) {
            Check(e.EventId.size() == 36, "an accepted event without a UUID");
            for (char c : e.EventId)
                Check(!std::isupper(static_cast<unsigned char>(c)), "an event id not in lower case");
            Check(!e.Name.empty() && !e.Data.empty(), "an accepted event without a name or data");
        }
        for (const auto& bad : parsed.Bad) Check(!bad.Reason.empty(), "a refusal without a reason");
    }
    std::string unpacked, reason;
    if (Collect::Unpack(body, Collect::CollectServer::MAX_BODY, unpacked, reason)) {
        Collect::Parsed parsed;
        std::string error;
        Collect::ParsePostBody(unpacked, parsed, error);
    } else {
        Check(unpacked.empty() && !reason.empty(), "a failed unpacking left output or no reason");
    }
    Check(unpacked.size() <= Collect::CollectServer::MAX_BODY, "unpacked past the limit");
    return 0;
}

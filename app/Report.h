// What a run came to, as the command line, the browser page and tests read it: one JSON object (result,
// state, level number, swipes, blocks, character cell, analytics events, the stored save) or a line of
// text. It reads the session's game and stores; it changes nothing.
#pragma once
#include <string>

#include "platform/scene/Json.h"

namespace Vantrel {
class Session;
}

namespace Vantrel::Driver {

Platform::Json Report(const Session& session);
std::string Summary(const Session& session);

}  // namespace Vantrel::Driver

// Plays a session from a script of swipe tokens ("R U+L continue restart", the notation of the level
// tools) or from the solver's solution of each catalogue level. It owns nothing; the session is the
// caller's.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Vantrel {
class Session;
}

namespace Vantrel::Driver {

// Taps, runs every token in order, then 2 more simulated seconds. False (with `error`) when a token is
// unknown (checked before anything runs) or a button does not appear.
bool RunScript(Session& session, const std::string& script, std::string& error);

// Plays `levels` levels with the solver's solutions; one line per level into `lines`.
bool Autoplay(Session& session, int levels, const std::function<void(const std::string&)>& onLine,
              std::string& error);

}  // namespace Vantrel::Driver

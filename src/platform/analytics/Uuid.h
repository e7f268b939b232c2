// Random identifiers for analytics: RFC 4122 version 4 UUIDs in their usual lower-case text form.
// Owns its own generator, seeded from the system's entropy, so the game's seedable shared random
// generator is never drawn from (replays stay the same) and two installs never share an id.
#pragma once
#include <string>
#include <string_view>

namespace Platform {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" with y one of 8, 9, a, b. Safe from any thread.
std::string NewUuidV4();
// True for the canonical 36-character form of any UUID version, either case.
bool IsUuidText(std::string_view text);

}  // namespace Platform

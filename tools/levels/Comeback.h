// Two commands that serve the game rather than the designer: the par of every shipped level, written
// into the build's assets when the game is built, and the level of a calendar day.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace Vantrel::Tools {

// Writes {"pars": {"levels/ordered/001-first-steps.level": 1, ...}} for every catalogue level, keyed as
// the game names a level file. Exit code as the other commands: 0, 1 (a level without a par), 2.
int WritePars(const std::filesystem::path& assets, const std::filesystem::path& out, size_t maxStates);
// Writes the day's level file to `out`, or to the standard output when `out` is empty.
int WriteDaily(const std::string& date, const std::filesystem::path& out,
               const std::filesystem::path& assets);

}  // namespace Vantrel::Tools

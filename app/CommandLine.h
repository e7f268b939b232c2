// The `vantrel --headless` command line: its flags, its usage line, and the run it asks for (a script,
// autoplay or the default level) with the outcome printed as text or JSON. Owns no state between calls.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessDriver.h"

namespace Vantrel::Driver {

// Parses the command line (argv[0] excluded). No value after one error message in `error`.
std::optional<DriverOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);
std::string UsageLine();

// The whole headless command line: returns the process exit code. Output goes to `out`, error lines
// to `err`.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Vantrel::Driver

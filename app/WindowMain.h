// The window side of the `vantrel` command line: playing in a window (the default) and
// `--screenshot FILE`, both on a game session drawn through the platform's window app.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace Vantrel::Driver {

// True unless the command line asks for the headless driver.
bool WantsWindow(const std::vector<std::string>& args);
std::string WindowUsageLine();
// Runs the window command line; returns the exit code (2: bad flags, no display or no game).
int RunWindow(std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace Vantrel::Driver

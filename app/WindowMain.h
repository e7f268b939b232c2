// The window side of the `vantrel` command line: playing in a window (the default) and
// `--screenshot FILE`, both on the headless driver's game run, drawn through the platform's window app.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace Vantrel::Window {

// True unless the command line asks for the headless driver.
bool WantsWindow(const std::vector<std::string>& args);
std::string UsageLine();
// Runs the window command line; returns the exit code (2: bad flags, no display or no game).
int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace Vantrel::Window

// The game's executable: `vantrel --headless ...` runs the real game with no window (see
// game/driver/HeadlessDriver.h); without --headless it plays one level headless until the window
// build exists.
#include <iostream>
#include <string>
#include <vector>

#include "game/driver/HeadlessDriver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Vantrel::Driver::RunCommandLine(args, std::cout, std::cerr);
}

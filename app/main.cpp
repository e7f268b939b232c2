// The game's executable: `vantrel --headless ...` runs the real game with no window (see
// game/driver/HeadlessDriver.h); without --headless it plays in a window or takes a screenshot
// (see WindowMain.h).
#include <iostream>
#include <string>
#include <vector>

#include "WindowMain.h"
#include "game/driver/HeadlessDriver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Vantrel::Window::UsageLine() << "\n" << Vantrel::Driver::UsageLine() << "\n";
        return 0;
    }
    if (Vantrel::Window::WantsWindow(args)) return Vantrel::Window::Run(args, std::cout, std::cerr);
    return Vantrel::Driver::RunCommandLine(args, std::cout, std::cerr);
}

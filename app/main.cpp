// The game's executable: `vantrel --headless ...` runs the real game with no window (see
// CommandLine.h); without --headless it plays in a window or takes a screenshot (see WindowMain.h).
#include <iostream>
#include <string>
#include <vector>

#include "WindowMain.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Vantrel::Driver::WindowUsageLine() << "\n" << Vantrel::Driver::UsageLine() << "\n";
        return 0;
    }
    if (Vantrel::Driver::WantsWindow(args)) return Vantrel::Driver::RunWindow(args, std::cout, std::cerr);
    return Vantrel::Driver::RunCommandLine(args, std::cout, std::cerr);
}

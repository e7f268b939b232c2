// The game's executable: `vantrel --headless ...` runs the real game with no window (see
// CommandLine.h); without --headless it plays in a window or takes a screenshot (see WindowMain.h).
#include <iostream>
#include <string>
#include <vector>

#include "WindowMain.h"
#include "app/CommandLine.h"
#include "platform/locale/Languages.h"
#include "toolkit/SafeAreaData.h"

// Sorts the command line into one of three outcomes: the help text, the window driver or the
// headless driver. Both drivers are handed the same argument list, without the program name, and
// the same two output streams. Whatever the chosen driver returns becomes the process's exit code.
int main(int argc, char** argv) {
    // Skipping argv[0] leaves the flags alone, so `vantrel --help` gives size 1 with "--help" at
    // index 0, which the test below relies on.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is shown only when it is the sole argument: `vantrel --help --headless` has size 2,
    // skips this block and goes on to a driver.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        // The usage lines, language codes and device names are fetched by calls; the rest is
        // literal text, so a changed flag or script token has to be edited here by hand.
        std::cout
            << Vantrel::Driver::WindowUsageLine() << "\n"
            << Vantrel::Driver::UsageLine() << "\n\n"
            << "Which flags combine:\n"
            << "  --window WxH, --fullscreen, --level, --daily, --data-dir, --simulate-device: playing in a "
               "window\n"
            << "  --quit-after-frames N: the window closes once N frames are shown (timing a start)\n"
            << "  --screenshot FILE takes --script, --level, --window, --simulate-device (its data folder "
               "is\n"
            << "    a fresh one; a level of the game's own shows its own number)\n"
            << "  --headless takes --data-dir, --level, --daily, --script, --json, --autoplay N (not "
               "--window)\n"
            << "  --daily YYYY-MM-DD plays that day's level (the same on every device; "
               "VANTREL_TODAY=YYYY-MM-DD\n"
            << "    sets the day the game's own DAY button plays)\n\n"
            << "Script tokens (--script \"R U L continue\"), played after a tap that starts the level:\n"
            << "  R L U D        a swipe right, left, up (away from you), down, each with its own finger\n"
            << "  R+U            one finger held through several swipes (a swipe off the field then does\n"
            << "                 not fall unless it is the first of the hold)\n"
            << "  continue       press Continue on the win card and start the next level; after --level\n"
            << "                 the next level is the same file again, numbered one higher\n"
            << "  restart        press Restart on the lose card and start the level again\n"
            << "  hint           press the hint button: the JSON's \"hint\" is the move shown (null when\n"
            << "                 no move can win from the field as it stands)\n\n"
            << "--language CODE: the language shown this run, one of " << Platform::LanguageCodes() << "\n"
            << "--simulate-device NAME: " << Pellomar::SafeArea::SafeAreaData::Names() << "\n";
        return 0;
    }
    // With no arguments at all WantsWindow is true, so a bare `vantrel` plays in a window.
    if (Vantrel::Driver::WantsWindow(args)) return Vantrel::Driver::RunWindow(args, std::cout, std::cerr);
    return Vantrel::Driver::RunCommandLine(args, std::cout, std::cerr);
}

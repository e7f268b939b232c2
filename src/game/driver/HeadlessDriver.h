// The headless driver: runs the real game scene with no window, GL or sound device, taps and swipes
// with a scripted finger, and reports the outcome as a short summary or one JSON object. Tests, tools
// and `vantrel --headless` all use it in process. It owns the engine, the stores and the analytics
// client of one run; the game itself is the scene's.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Json.h"

namespace Platform {
class Engine;
class FileAnalyticsClient;
class PreferenceStore;
class ScriptedInput;
}  // namespace Platform
namespace Vantrel {
class Game;
namespace Configs {
class GameConfig;
}
}  // namespace Vantrel

namespace Vantrel::Driver {

struct DriverOptions {
    bool headless = false;
    std::string dataDir;    // empty: the per-user data directory
    std::string levelFile;  // empty: the catalogue
    bool hasScript = false;
    std::string script;
    bool json = false;
    int autoplay = -1;  // levels to autoplay; -1 when not asked
    // Tests adjust a copy of the shipped configuration for one run (never the shared asset).
    std::function<void(Configs::GameConfig&)> configure;
};

// Parses the command line (argv[0] excluded). No value after one error message in `error`.
std::optional<DriverOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);
std::string UsageLine();

// One game run. Construct, Start, then run a script or autoplay; Report reads the outcome.
class HeadlessDriver {
public:
    explicit HeadlessDriver(DriverOptions options);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Loads the scene and (unless told not to) waits for the first level to wait for its tap.
    // False (with `error`) on failure.
    bool Start(std::string& error, bool waitForFirstLevel = true);
    // Taps, runs every token in order, then 2 more simulated seconds. False (with `error`) when a
    // token is unknown or a button does not appear.
    bool RunScript(const std::string& script, std::string& error);
    // Plays `levels` levels with the solver's solutions; one line per level goes to `onLine` as soon
    // as the level is decided (nothing of it is kept, so a long run stays the same size).
    bool Autoplay(int levels, const std::function<void(const std::string&)>& onLine, std::string& error);

    Platform::Json Report() const;
    std::string Summary() const;

    // Running more frames (tests that look at the scene between steps).
    void StepSeconds(float seconds);
    void Tap();

    Game* GetGame() const;
    Platform::Engine& GetEngine() const;
    Platform::ScriptedInput& Input() const;
    Platform::PreferenceStore& Store() const;
    Platform::FileAnalyticsClient& Analytics() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// The whole `vantrel` command line: returns the process exit code. Output goes to `out`, error lines
// to `err`.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Vantrel::Driver

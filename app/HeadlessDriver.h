// The headless driver: a game session with no window, GL or sound device, played by a script of swipes
// or by the solver, and read back as a report. `vantrel --headless`, the screenshot command, tests and
// benchmarks use it in process. It owns its session; the game is the session's scene's.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/JsonFwd.h"

namespace Platform {
class Engine;
class TrackerClient;
class PreferenceStore;
class ScriptedInput;
}  // namespace Platform
namespace Vantrel {
class Game;
class Session;
namespace Configs {
class GameConfig;
}
}  // namespace Vantrel

namespace Vantrel::Driver {

// The command line's options; the session takes the data folder, the level file and `configure`.
struct DriverOptions {
    bool headless = false;
    std::string dataDir;    // empty: the per-user data directory
    std::string levelFile;  // empty: the catalogue
    std::string daily;      // YYYY-MM-DD: that day's level (the command line makes its file)
    bool hasScript = false;
    std::string script;
    bool json = false;
    int autoplay = -1;  // levels to autoplay; -1 when not asked
    // The analytics collector's address; empty: VANTREL_COLLECTOR, then the game configuration.
    std::string collector;
    std::string language;  // a listed code shown for this run; empty: the settings', else English
    // Tests adjust a copy of the shipped configuration for one run (never the shared asset).
    std::function<void(Configs::GameConfig&)> configure;
    // Plays as if a player watched (the consent card is shown); a plain headless run has nobody to ask.
    bool playerPresent = false;
};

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
    // See ScriptRunner.h.
    bool RunScript(const std::string& script, std::string& error);
    // Plays `levels` levels with the solver's solutions; one line per level goes to `onLine` as soon
    // as the level is decided (nothing of it is kept, so a long run stays the same size).
    bool Autoplay(int levels, const std::function<void(const std::string&)>& onLine, std::string& error);

    Platform::Json Report() const;
    std::string Summary() const;

    // Running more frames (tests that look at the scene between steps).
    void StepSeconds(float seconds);
    void Tap();

    Vantrel::Session& Session() const { return *_session; }
    Game* GetGame() const;
    Platform::Engine& GetEngine() const;
    Platform::ScriptedInput& Input() const;
    Platform::PreferenceStore& Store() const;
    Platform::TrackerClient& Analytics() const;

private:
    std::unique_ptr<Vantrel::Session> _session;
};

}  // namespace Vantrel::Driver

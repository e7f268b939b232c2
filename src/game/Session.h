// One run of the game: the preference store, the analytics client, the engine and its scripted finger,
// the game scene loaded from assets and the game found in it. Every way of playing builds one (the
// window, the browser, `vantrel --headless`, tests and benchmarks); the backend decides only whether
// frames are drawn and where input comes from. It owns those services for the run; the game is the
// scene's. Scripts, reports and the command line live in app/.
#pragma once
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "core/Fwd.h"
#include "field/Fwd.h"
#include "game/Fwd.h"

namespace Platform {
class Engine;
class TrackerClient;
class PreferenceStore;
class ScriptedInput;
}  // namespace Platform

namespace Vantrel {

struct SessionOptions {
    std::string dataDir;    // empty: the per-user data directory
    std::string levelFile;  // empty: the catalogue
    // Tests adjust a copy of the shipped configuration for one run (never the shared asset).
    std::function<void(Configs::GameConfig&)> configure;
    // The analytics collector's address; empty: VANTREL_COLLECTOR, then the game configuration.
    std::string collector;
    // A player sees the run (a window, a page) and can answer the consent card; a headless run has
    // nobody to ask and sends as the configuration's "on" would.
    bool playerPresent = false;
    // Told as the start passes a step of its own ("scene": the game scene is built, before the first
    // level loads), for the page's start-up marks.
    std::function<void(const char* step)> onStep;
};

class Session {
public:
    static constexpr float FRAME = 1.0f / 60.0f;
    // The screen the scripted finger works on (a portrait phone).
    static constexpr int SCREEN_WIDTH = 1080;
    static constexpr int SCREEN_HEIGHT = 1920;
    static constexpr float SCREEN_DPI = 400.0f;
    // How long a wait for the game (a level to load, a move to end) may take, in simulated seconds.
    static constexpr float WAIT_LIMIT = 10.0f;

    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the scene and (unless told not to) waits for the first level to wait for its tap.
    // False (with `error`, empty when the level reader has already said why) on failure.
    bool Start(std::string& error, bool waitForFirstLevel = true);
    // Reads and parses the asset files a start needs (the index of typed assets, whose parses the
    // loads then take). It touches nothing but the asset files and their index, so it may run on a
    // thread of its own while a window opens (AssetPreparation); Start does it when nobody has.
    static void PrepareAssets();

    // Runs frames of the fixed step.
    void Frames(int n);
    void StepSeconds(float seconds);
    // Runs frames until predicate holds or `seconds` have passed; true if it came to hold.
    bool Until(const std::function<bool()>& predicate, float seconds);

    // A tap at the centre of the screen.
    void Tap();
    // One finger hold making every swipe of the list (screen pixels each), each once the field mover
    // waits for input again.
    void Hold(const std::vector<glm::vec2>& deltas);

    // The mover waits for a swipe, or the level is decided: nothing more happens without input.
    bool Settled() const;

    // Start has made the stores (whether or not the scene then loaded).
    bool HasStores() const;
    Game* GetGame() const;
    Objects::FieldMover* Mover() const;
    Platform::Engine& GetEngine() const;
    Platform::ScriptedInput& Input() const;
    Platform::PreferenceStore& Store() const;
    Platform::TrackerClient& Analytics() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Session::PrepareAssets on a thread of its own from construction until Wait (or destruction), so the
// asset files are read while the caller opens its window and GL context. Wait before Start. Where
// there are no threads (the browser) the assets are prepared by Start, in turn.
class AssetPreparation {
public:
    AssetPreparation();
    ~AssetPreparation();
    AssetPreparation(const AssetPreparation&) = delete;
    AssetPreparation& operator=(const AssetPreparation&) = delete;
    void Wait();

private:
    std::thread _thread;
};

}  // namespace Vantrel

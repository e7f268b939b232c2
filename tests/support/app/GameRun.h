// One headless run of the real game scene for the presentation and input suites: the catalogue (the
// first level is the tutorial) or a level file written by the test, with an optional tweak of the
// configuration. Everything the game shows or plays is then looked up as objects of the live scene.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "platform/engine/Engine.h"
#include "platform/gestures/Gestures.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "presentation/ui/GameUI.h"

namespace PresentationTests {

// The driver's screen: 1080 x 1920 at 400 dpi, so the swipe threshold of 50 scaled pixels is 100 pixels.
inline constexpr glm::vec2 SCREEN_CENTRE{540.0f, 960.0f};
inline constexpr float FRAME = 1.0f / 60.0f;

struct RunOptions {
    std::string levelText;  // empty: play the catalogue from its first level
    std::function<void(Vantrel::Configs::GameConfig&)> configure;
};

class GameRun {
public:
    explicit GameRun(RunOptions options = {}) {
        namespace fs = std::filesystem;
        static int serial = 0;
        _dir = fs::temp_directory_path() /
               ("vantrel-present-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        Vantrel::Driver::DriverOptions o;
        o.headless = true;
        o.dataDir = (_dir / "data").string();
        if (!options.levelText.empty()) {
            std::ofstream(_dir / "test.level") << options.levelText;
            o.levelFile = (_dir / "test.level").string();
        }
        o.configure = std::move(options.configure);
        _driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(o);
        std::string error;
        EXPECT_TRUE(_driver->Start(error)) << error;
    }
    ~GameRun() {
        _driver.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    Vantrel::Driver::HeadlessDriver& Driver() { return *_driver; }
    Vantrel::Game& Game() { return *_driver->GetGame(); }
    Pellomar::UI::GameUI& Ui() { return *_driver->GetGame()->Ui(); }
    Platform::ScriptedInput& Input() { return _driver->Input(); }

    template <class P>
    bool Open() {
        auto* panel = Ui().Get<P>();
        return panel && panel->IsOpened();
    }

    // The first component of type T anywhere in the running scene, inactive objects included.
    template <class T>
    static T* Find() {
        for (auto& root : Platform::Scene::Current()->Roots())
            if (auto* c = root->GetComponentInChildren<T>(true)) return c;
        return nullptr;
    }
    template <class T>
    static T* FindNamed(const std::string& name) {
        T* found = nullptr;
        for (auto& root : Platform::Scene::Current()->Roots())
            root->ForEachInHierarchy([&](Platform::SceneObject& o) {
                if (!found && o.Name() == name) found = o.GetComponent<T>();
            });
        return found;
    }

    // The first object on screen named `name`, below an object named `under` when one is given.
    static const Platform::SceneObject* FindShown(const std::string& name, const std::string& under = {}) {
        const Platform::SceneObject* found = nullptr;
        for (auto& root : Platform::Scene::Current()->Roots())
            root->ForEachInHierarchy([&](Platform::SceneObject& o) {
                if (found || o.Name() != name || !o.ActiveInHierarchy()) return;
                if (!under.empty()) {
                    bool below = false;
                    for (auto* t = o.GetTransform().Parent(); t && !below; t = t->Parent())
                        below = t->GetObject().Name() == under;
                    if (!below) return;
                }
                found = &o;
            });
        return found;
    }

    Vantrel::Objects::FieldMover& Mover() { return *Find<Vantrel::Objects::FieldMover>(); }
    bool MoverWaiting() { return Mover().State() == Vantrel::Objects::FieldMoverState::WaitingForUserInput; }

    void Step(float seconds) { _driver->StepSeconds(seconds); }
    void Frames(int n) { _driver->GetEngine().Step(n, FRAME); }
    bool Until(const std::function<bool()>& predicate, float seconds = 10.0f) {
        return _driver->GetEngine().StepUntil(predicate, seconds, FRAME);
    }
    void Tap() { _driver->Tap(); }
    // Taps the level into play and lets the character land.
    void Start() {
        Tap();
        EXPECT_TRUE(Until([this] { return MoverWaiting(); })) << "the character never became ready";
    }

    // A whole swipe with its own finger: down, one move, up; then waits until the move is over.
    void Swipe(glm::vec2 delta) {
        Input().FingerDown(0, SCREEN_CENTRE);
        Input().NextFrame();
        Input().FingerMove(0, SCREEN_CENTRE + delta);
        Input().NextFrame();
        Input().FingerUp(0);
        Frames(4);
        Until([this] { return MoverWaiting() || Game().IsShowingResult(); });
    }

    // Presses a button of the UI by its object name (the first one that is on screen and interactable).
    bool Press(const std::string& buttonName, const std::string& underPanel);

    // Plays the day's level of `date` (YYYY-MM-DD) as the day's button does on that day, and waits
    // until it is loaded and waits for its first tap.
    bool PlayDay(const std::string& date);
    // Plays the current level's shortest solution and waits for the win card; false, with why in
    // `error`, when there is no solution to play or no card comes.
    bool PlayToWin(std::string& error);

private:
    std::filesystem::path _dir;
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> _driver;
};

inline constexpr glm::vec2 RIGHT{240.0f, 0.0f};
inline constexpr glm::vec2 LEFT{-240.0f, 0.0f};
inline constexpr glm::vec2 UP{0.0f, 240.0f};
inline constexpr glm::vec2 DOWN{0.0f, -240.0f};

}  // namespace PresentationTests

#include <cstdlib>

#include "game/DailyKeeper.h"
#include "levels/LevelConfig.h"
#include "levels/LevelDaily.h"
#include "levels/LevelSolver.h"
#include "platform/ui/Button.h"
#include "presentation/ui/GamePanels.h"

inline bool PresentationTests::GameRun::Press(const std::string& buttonName, const std::string& underPanel) {
    Platform::Button* target = nullptr;
    for (auto& root : Platform::Scene::Current()->Roots())
        root->ForEachInHierarchy([&](Platform::SceneObject& o) {
            if (target || o.Name() != buttonName || !o.ActiveInHierarchy()) return;
            for (auto* t = o.GetTransform().Parent(); t; t = t->Parent())
                if (t->GetObject().Name() == underPanel) {
                    auto* b = o.GetComponent<Platform::Button>();
                    if (b && b->IsInteractable()) target = b;
                    break;
                }
        });
    if (!target) return false;
    target->Press();
    return true;
}

inline bool PresentationTests::GameRun::PlayDay(const std::string& date) {
    const auto day = Vantrel::Levels::ParseDate(date);
    auto* keeper = Game().GetObject().GetComponent<Vantrel::DailyKeeper>();
    if (!day || !keeper) return false;
    ::setenv("VANTREL_TODAY", date.c_str(), 1);
    keeper->PlayDay(*day);
    ::unsetenv("VANTREL_TODAY");
    return Until(
        [this] { return Game().State() == Vantrel::GameState::WaitingForStart && !Game().IsLoading(); });
}

inline bool PresentationTests::GameRun::PlayToWin(std::string& error) {
    const auto* config = Game().CurrentLevelConfig();
    const auto grid = config ? config->Grid() : std::nullopt;
    if (!grid) {
        error = "the level has no grid to solve";
        return false;
    }
    if (!Driver().RunScript(Vantrel::Levels::MovesToString(Vantrel::Levels::SolveLevel(*grid).moves), error))
        return false;
    if (!Until([this] { return Open<Pellomar::UI::Panels::WinPanel>(); }, 3.0f)) {
        error = "the solution played, but no win card came";
        return false;
    }
    return true;
}

// Plays one level file written by a test through the real game scene, headless, in process, and
// reads the outcome back through the driver's report and the live scene.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/HeadlessDriver.h"
#include "field/Character.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "platform/scene/Json.h"
#include "platform/scene/Scene.h"

namespace FieldTests {

// Plays one level file written by the test through the real game scene, headless.
class MoverRun {
public:
    explicit MoverRun(const std::string& levelText) {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir =
            fs::temp_directory_path() / ("vantrel-field-" + std::to_string(::getpid()) + "-" + info->name());
        fs::create_directories(_dir);
        std::ofstream(_dir / "test.level") << levelText;
        Vantrel::Driver::DriverOptions o;
        o.headless = true;
        o.dataDir = (_dir / "data").string();
        o.levelFile = (_dir / "test.level").string();
        _driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(o);
        std::string error;
        EXPECT_TRUE(_driver->Start(error)) << error;
    }
    ~MoverRun() {
        _driver.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    Platform::Json Run(const std::string& script) {
        std::string error;
        EXPECT_TRUE(_driver->RunScript(script, error)) << error;
        return _driver->Report();
    }
    void Step(float seconds) { _driver->StepSeconds(seconds); }
    Platform::Json Report() const { return _driver->Report(); }

    Vantrel::Objects::FieldMover* Mover() const {
        for (auto& root : Platform::Scene::Current()->Roots())
            if (auto* m = root->GetComponentInChildren<Vantrel::Objects::FieldMover>()) return m;
        return nullptr;
    }

    static Platform::Json Block(const Platform::Json& report, int col, int row) {
        for (const auto& b : report["blocks"])
            if (b["col"] == col && b["row"] == row) return b;
        return nullptr;
    }

private:
    std::filesystem::path _dir;
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> _driver;
};

inline Platform::Json Cell(int col, int row) { return Platform::Json::array({col, row}); }

// The first component of type T anywhere in the running scene, inactive objects included.
template <class T>
T* FindInScene() {
    for (auto& root : Platform::Scene::Current()->Roots())
        if (auto* c = root->GetComponentInChildren<T>(true)) return c;
    return nullptr;
}

inline Vantrel::Game* FindGame() { return FindInScene<Vantrel::Game>(); }

}  // namespace FieldTests

// A UI built in code for the panel and HUD tests: objects are made detached, configured the way a
// template file configures them (references are paths below the UI root), then added to the scene
// in one go so the UI root registers its panels on creation.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenManager.h"

namespace PresentationTests {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Time::Reset();
        root = Platform::SceneObject::Create("UI");
        Platform::Log::SetSink([this](Platform::LogLevel level, std::string_view line) {
            if (level == Platform::LogLevel::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override {
        engine.ResetScene();
        Platform::Log::SetSink({});
    }

    // An object below `parent` (the UI root by default), not yet in the scene.
    Platform::SceneObject& Child(const std::string& name, Platform::SceneObject* parent = nullptr) {
        auto object = Platform::SceneObject::Create(name);
        return (parent ? *parent : *root).AddChild(object);
    }
    template <class T>
    T& Add(const std::string& name, Platform::SceneObject* parent = nullptr) {
        return Child(name, parent).AddComponent<T>();
    }
    // Fills a component's data fields as a template does; references are paths below the root.
    void Configure(Platform::Component& c, const Platform::Json& fields) {
        Platform::JsonFieldReader reader(fields, "test",
                                         [this](const std::string& path) -> Platform::Object* {
                                             if (path == ".") return root.get();
                                             auto* t = root->GetTransform().Find(path);
                                             return t ? &t->GetObject() : nullptr;
                                         });
        c.Reflect(reader);
        ASSERT_TRUE(reader.Ok());
    }
    void AddToScene() { engine.GetScene().Add(root); }

    // An animator whose states count triggers: each "Show" goes one state further (Idle, Shown1,
    // Shown2, ...); "Hide" is a plain parameter with no transition.
    static std::shared_ptr<Platform::AnimatorController> CountingController() {
        auto c = std::make_shared<Platform::AnimatorController>();
        c->Parameters = {{"Show", Platform::AnimatorParameterType::Trigger, 0.0f},
                         {"Hide", Platform::AnimatorParameterType::Trigger, 0.0f}};
        c->States = {{"Idle", "", 1.0f}, {"Shown1", "", 1.0f}, {"Shown2", "", 1.0f}, {"Shown3", "", 1.0f}};
        c->Transitions = {{"Idle", "Shown1", "Show", {}, -1.0f},
                          {"Shown1", "Shown2", "Show", {}, -1.0f},
                          {"Shown2", "Shown3", "Show", {}, -1.0f}};
        c->DefaultState = "Idle";
        return c;
    }
    static Platform::Animator& CountingAnimator(Platform::SceneObject& object) {
        auto& a = object.AddComponent<Platform::Animator>();
        a.SetController(CountingController());
        return a;
    }

    // Advances whole frames of real time; the game clock stands still when the time scale is 0.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60.0f);
    }

    Platform::Engine engine;
    std::shared_ptr<Platform::SceneObject> root;
    std::vector<std::string> errors;
};

}  // namespace PresentationTests

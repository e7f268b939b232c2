/*
 * Checks the life cycle that game objects share: silent until Init, then driven by engine frames
 * and global events, and silent again after teardown. A recording component appends its label and
 * the hook's name to one global log, and most tests compare that log with an exact sequence. The
 * fixture owns an engine with its scene and clears the log, the event handlers and the clock,
 * which would otherwise carry over between tests. The last tests cover the visual root and the
 * cached transform instead of the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "core/GameEvents.h"
#include "platform/engine/Engine.h"
#include "platform/time/Time.h"

using namespace Platform;
using Vantrel::GameEvents;
using Vantrel::Objects::BaseGameObject;

namespace {
std::vector<std::string> g_log;

class Recorder : public BaseGameObject {
public:
    // Assigned after the component has been added, so it must be set before any hook is expected
    // to write to the log.
    std::string Label;
    using BaseGameObject::OnStageStarted;
    void OnUpdate() override { g_log.push_back(Label + ":update"); }
    void OnLateUpdate() override { g_log.push_back(Label + ":late"); }
    void OnLevelLoaded() override { g_log.push_back(Label + ":loaded"); }
    void OnStageStarted() override { g_log.push_back(Label + ":stage"); }
    // Logs first, then hands on to the base class so that its own teardown still runs.
    void OnBeforeBehaviourDestroy() override {
        g_log.push_back(Label + ":teardown");
        BaseGameObject::OnBeforeBehaviourDestroy();
    }
};

class BaseBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        GameEvents::ClearAll();
        Time::Reset();
    }
    // Runs before the engine member is destroyed, so no handler is left registered for a component
    // that is about to go.
    void TearDown() override { GameEvents::ClearAll(); }
    // Leaves the component without Init, because several tests depend on when, or whether, Init is
    // called.
    Recorder& Add(SceneObject& o, const std::string& label) {
        auto& r = o.AddComponent<Recorder>();
        r.Label = label;
        return r;
    }
    Engine engine;
    // Bound from engine, so engine must stay declared above it.
    Scene& scene = engine.GetScene();
};
}  // namespace

TEST_F(BaseBehaviourTest, NothingRunsBeforeInit) {
    auto& o = scene.CreateObject("o");
    Add(o, "a");
    engine.Frame(0.016f);
    GameEvents::LevelLoaded.Raise();
    scene.DestroyImmediate(o);
    EXPECT_TRUE(g_log.empty());
}

// Init is called on b before a to tell two orders apart: frame hooks follow the order of adding
// (a, b), while events follow the order of Init (b, a). Both updates come before either late
// update.
TEST_F(BaseBehaviourTest, InitSwitchesOnHooksAndEventsInInitOrder) {
    auto& o = scene.CreateObject("o");
    auto& a = Add(o, "a");
    auto& b = Add(o, "b");
    b.Init();
    a.Init();
    engine.Frame(0.016f);
    GameEvents::LevelLoaded.Raise();
    GameEvents::StageStarted.Raise(nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:update", "b:update", "a:late", "b:late", "b:loaded",
                                               "a:loaded", "b:stage", "a:stage"}));
}

TEST_F(BaseBehaviourTest, TearDownRunsOnceWhateverTheOrder) {
    auto& o = scene.CreateObject("o");
    auto& a = Add(o, "a");
    a.Init();
    a.BeforeDestroyBehaviour(0);
    a.BeforeDestroyBehaviour(0);
    // A third chance to tear down, after two direct calls; the log must still hold one entry, and
    // no update from the frame.
    scene.Destroy(o);
    engine.Frame(0.016f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:teardown"}));
}

TEST_F(BaseBehaviourTest, TearDownWithChildrenSkipsInactiveAndSilencesHandlersAtOnce) {
    auto& level = scene.CreateObject("level");
    auto& root = Add(level, "level");
    auto& active = scene.CreateObject("active", &level);
    Add(active, "child").Init();
    auto& hidden = scene.CreateObject("hidden", &level);
    auto& inactive = Add(hidden, "hidden");
    inactive.Init();
    // Deactivated after Init, so it is already listening to events when the teardown walk passes
    // over it.
    hidden.SetActive(false);
    root.Init();

    Vantrel::Tools::Utils::BeforeDestroyBaseBehaviourWithChildren(&root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"level:teardown", "child:teardown"}));
    g_log.clear();
    // No frame runs between this and the event, so the destroyed objects still exist when it is
    // raised.
    scene.Destroy(level);
    GameEvents::LevelLoaded.Raise();
    EXPECT_EQ(g_log, (std::vector<std::string>{"hidden:loaded"}))
        << "the torn-down level hears nothing although its objects live until the frame ends";
    EXPECT_TRUE(inactive.IsInited());
}

TEST_F(BaseBehaviourTest, VisualRootDefaultsToFirstChildOrSelf) {
    auto& withKids = scene.CreateObject("withKids");
    auto& first = scene.CreateObject("first", &withKids);
    scene.CreateObject("second", &withKids);
    auto& a = Add(withKids, "a");
    auto& alone = scene.CreateObject("alone");
    auto& b = Add(alone, "b");
    auto& preset = scene.CreateObject("preset");
    scene.CreateObject("kid", &preset);
    auto& c = Add(preset, "c");
    // Set before Init, which fills in a root only where none is given; otherwise the first child,
    // kid, would be taken.
    c.VisualRoot = Ref<Transform>(&preset.GetTransform());
    a.Init();
    b.Init();
    c.Init();
    EXPECT_EQ(a.VisualRoot.Get(), &first.GetTransform());
    EXPECT_EQ(b.VisualRoot.Get(), &alone.GetTransform());
    EXPECT_EQ(c.VisualRoot.Get(), &preset.GetTransform()) << "a root set in data is kept";
}

TEST_F(BaseBehaviourTest, CachedTransformAndPositions) {
    auto& o = scene.CreateObject("o");
    auto& a = Add(o, "a");
    // Works without Init, which this test never calls.
    a.SetPosition({1, 2, 3});
    EXPECT_EQ(a.transform(), &o.GetTransform());
    EXPECT_EQ(o.GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a.MainRb(), nullptr);
}

/*
 * Drives an animator through real engine frames and checks its current state, its finish events
 * and the values it writes to transforms and component fields. The fixture owns an engine and its
 * scene. A test attaches an animator with a controller, sets parameters, then steps frames,
 * because a parameter change moves the state machine only when a frame runs. Time is global and is
 * reset before each fixture test. The last test needs no engine and checks how bad names in
 * controller data are handled.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {
// Stands in for a UI widget: animated through its declared field only.
class FadeProbe : public Component {
public:
    // The initial 1.0 is also the default that the Fade track must give back once its state is
    // left.
    float Alpha = 1.0f;
    // The name given here is the second half of the track property "FadeProbe.Alpha", so renaming
    // it breaks the inline controller below.
    void Reflect(Reflector& r) override { r.Field("Alpha", Alpha); }
};
PLATFORM_COMPONENT(FadeProbe);

class AnimatorTest : public ::testing::Test {
protected:
    // The time scale is static state, so a test that stops time would otherwise leak into the next
    // one.
    void SetUp() override { Time::Reset(); }
    // Both the returned reference and the object pointer refer to things created in the scene, so
    // they are usable only as long as the fixture's engine.
    Animator& MakeAnimator(const std::string& controllerPath, SceneObject*& object) {
        object = &scene.CreateObject("panel");
        auto& a = object->AddComponent<Animator>();
        a.SetController(AssetDatabase::Load<AnimatorController>(controllerPath));
        return a;
    }
    // Must stay declared before the scene reference, which is initialised from it.
    Engine engine;
    Scene& scene = engine.GetScene();
    // A power of two is exact in binary, so step counts add up to exact times: 8 steps are 0.125 s
    // and 32 steps are 0.5 s.
    const float dt = 1.0f / 64.0f;
};
}  // namespace

TEST_F(AnimatorTest, TriggerEntersStatePlaysClipAndReportsTheFinish) {
    SceneObject* panel = nullptr;
    Animator& a = MakeAnimator("animations/panel.json", panel);
    std::vector<std::string> finished;
    a.StateFinished.Subscribe(EventKey(this), [&](const std::string& s) { finished.push_back(s); });

    // Without a trigger the animator stays in its first state and leaves the scale alone.
    engine.Step(2, dt);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_EQ(panel->GetTransform().LocalScale(), glm::vec3(1.0f));

    // The frame that takes the transition shows the clip at time 0 and does not advance it. That
    // is why the next 8 steps land on exactly half the clip: 0.125 / 0.25 = 0.5, and a scale of
    // 0.8 between 0.6 and 1.0.
    a.SetTrigger("Show");
    engine.Frame(dt);
    EXPECT_EQ(a.CurrentStateName(), "Shown");
    EXPECT_NEAR(panel->GetTransform().LocalScale().x, 0.6f, 1e-5f)
        << "the new state shows its first pose at once";

    engine.Step(8, dt);  // 0.125 s of a 0.25 s clip
    EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(panel->GetTransform().LocalScale().x, 0.8f, 1e-4f);
    EXPECT_TRUE(finished.empty());

    // These steps bring the clip to 0.25 s, its end, which is when the finish is reported with the
    // state's name.
    engine.Step(8, dt);
    EXPECT_NEAR(panel->GetTransform().LocalScale().y, 1.0f, 1e-5f);
    EXPECT_EQ(finished, std::vector<std::string>{"Shown"});
    engine.Step(10, dt);
    EXPECT_EQ(finished.size(), 1u) << "a clip that does not loop finishes once";
    EXPECT_EQ(panel->GetTransform().LocalScale().z, 1.0f) << "channels no track drives stay as they were";
}

TEST_F(AnimatorTest, TriggersWaitToBeConsumedAndCanBeReset) {
    SceneObject* panel = nullptr;
    Animator& a = MakeAnimator("animations/camera_rig.json", panel);
    engine.Frame(dt);
    // Set and reset fall between two frames, so no transition ever sees the trigger.
    a.SetTrigger("Wiggle");
    a.ResetTrigger("Wiggle");
    engine.Frame(dt);
    EXPECT_EQ(a.CurrentStateName(), "Rest");

    a.SetTrigger("Wiggle");
    engine.Frame(dt);
    EXPECT_EQ(a.CurrentStateName(), "Wiggle");
    // No trigger is set here, so the controller itself has to lead back to Rest within the limit.
    EXPECT_TRUE(engine.StepUntil([&] { return a.IsInState("Rest"); }, 1.0f, dt));
    EXPECT_NEAR(panel->GetTransform().LocalEulerAngles().z, 0.0f, 1e-3f)
        << "back at rest, back at the default";
}

TEST_F(AnimatorTest, RebindAndWriteDefaultsRestoreWhatTheClipsDrive) {
    SceneObject* panel = nullptr;
    Animator& a = MakeAnimator("animations/panel.json", panel);
    // Has to come before the first frame, since that frame captures the values which
    // WriteDefaultValues and Rebind later restore.
    panel->GetTransform().SetLocalScale(glm::vec3(2.0f));
    engine.Frame(dt);  // binds: 2 is the default now
    a.SetTrigger("Hide");
    engine.Step(20, dt);
    // An assertion, because the restore below proves nothing unless the clip has moved the scale
    // away from 2.
    ASSERT_NEAR(panel->GetTransform().LocalScale().x, 0.6f, 1e-5f);

    // Takes effect at once, with no frame in between.
    a.WriteDefaultValues();
    EXPECT_EQ(panel->GetTransform().LocalScale(), glm::vec3(2.0f));

    // Show is consumed by the frame and moves the animator out of Idle, so the return to Idle
    // below is the work of Rebind. Hide did lead out of Idle earlier in this test, so a Hide that
    // survived the rebind would show in the last frame.
    a.SetTrigger("Show");
    engine.Frame(dt);
    a.SetTrigger("Hide");  // left pending
    a.Rebind();
    EXPECT_EQ(panel->GetTransform().LocalScale(), glm::vec3(2.0f));
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    engine.Frame(dt);
    EXPECT_EQ(a.CurrentStateName(), "Idle") << "a rebind clears pending triggers";
}

TEST_F(AnimatorTest, ParametersListAndMisuseIsReported) {
    SceneObject* panel = nullptr;
    Animator& a = MakeAnimator("animations/panel.json", panel);
    const auto& params = a.GetParameters();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].Name, "Show");
    EXPECT_EQ(params[1].Type, AnimatorParameterType::Trigger);
    EXPECT_TRUE(a.HasParameter("Hide"));
    EXPECT_FALSE(a.HasParameter("Wiggle"));

    // One error comes from a name the controller lacks, the other from setting a trigger as if it
    // were a bool.
    LogCapture log;
    a.SetTrigger("Wiggle");
    a.SetBool("Show", true);
    EXPECT_EQ(log.Errors().size(), 2u);
    // An animator without controller, object or scene must still answer with an empty list.
    Animator empty;
    EXPECT_TRUE(empty.GetParameters().empty());
}

TEST_F(AnimatorTest, ConditionsOnValuesAndReflectedFieldsOfOtherComponents) {
    auto controller = std::make_shared<AnimatorController>();
    AssetDatabase::FillFromJson(*controller, Json::parse(R"({
      "Parameters": [{"Name": "Open", "Type": "Bool"}, {"Name": "Level", "Type": "Int", "Default": 2}],
      "Clips": [{"Name": "Fade", "Loop": true, "Tracks": [
        {"Path": "Label", "Property": "FadeProbe.Alpha", "Curve": {"Keys": [{"Time": 0, "Value": 0}, {"Time": 1, "Value": 1}]}}]}],
      "States": [{"Name": "Closed"}, {"Name": "Open", "Clip": "Fade"}],
      "Transitions": [{"From": "Closed", "To": "Open", "Conditions": [
          {"Parameter": "Open", "Mode": "If"}, {"Parameter": "Level", "Mode": "Greater", "Threshold": 2}]},
        {"From": "Open", "To": "Closed", "Conditions": [{"Parameter": "Open", "Mode": "IfNot"}]}]
    })"),
                                "inline");
    // The animator sits on the root and the track path "Label" is looked up below it, so the
    // child's name has to match.
    auto& root = scene.CreateObject("root");
    auto& label = scene.CreateObject("Label", &root);
    auto& probe = label.AddComponent<FadeProbe>();
    auto& a = root.AddComponent<Animator>();
    a.SetController(controller);
    EXPECT_EQ(a.GetInteger("Level"), 2);

    // Level is still 2 and Greater is strict: 2 > 2 fails, 3 > 2 passes.
    a.SetBool("Open", true);
    engine.Frame(dt);
    EXPECT_EQ(a.CurrentStateName(), "Closed") << "both conditions must hold";
    a.SetInteger("Level", 3);
    engine.Frame(dt);
    ASSERT_EQ(a.CurrentStateName(), "Open");
    // 32 steps are 0.5 s, the middle of the one-second curve from 0 to 1.
    engine.Step(32, dt);
    EXPECT_NEAR(probe.Alpha, 0.5f, 1e-4f);
    int cycles = 0;
    a.StateFinished.Subscribe(EventKey(&cycles), [&](const std::string&) { ++cycles; });
    // Two more seconds take the clip from 0.5 s to 2.5 s, passing its end at 1 s and at 2 s.
    engine.Step(128, dt);
    EXPECT_EQ(cycles, 2) << "a looping clip reports every cycle";

    a.SetBool("Open", false);
    engine.Frame(dt);
    EXPECT_EQ(a.CurrentStateName(), "Closed");
    EXPECT_EQ(probe.Alpha, 1.0f) << "a property the new state leaves alone returns to its default";
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsWhileTimeIsStopped) {
    SceneObject* panel = nullptr;
    Animator& a = MakeAnimator("animations/panel.json", panel);
    a.UseUnscaledTime = true;
    Time::SetTimeScale(0.0f);
    a.SetTrigger("Show");
    // 20 steps are 0.3125 s of unscaled time, more than the 0.25 s the clip lasts.
    engine.Step(20, dt);
    EXPECT_NEAR(panel->GetTransform().LocalScale().x, 1.0f, 1e-5f);
    Time::SetTimeScale(1.0f);
}

TEST(AnimatorControllerData, UnknownNamesAreReportedAndDropped) {
    LogCapture log;
    AnimatorController c;
    AssetDatabase::FillFromJson(c, Json::parse(R"({
      "Parameters": [{"Name": "Go", "Type": "Trigger"}],
      "States": [{"Name": "A", "Clip": "Missing"}, {"Name": "B"}],
      "DefaultState": "Nowhere",
      "Transitions": [{"From": "A", "To": "C", "Trigger": "Go"}, {"From": "A", "To": "B", "Trigger": "Stop"},
                      {"From": "Any", "To": "B", "Trigger": "Go"}]
    })"),
                                "broken.json");
    // One error each for the clip "Missing", the default state "Nowhere", the target "C" and the
    // trigger "Stop". The transition from "Any" survives, the default falls back to the first
    // state, and state A stays with its clip name emptied.
    EXPECT_EQ(log.Errors().size(), 4u);
    EXPECT_EQ(c.Transitions.size(), 1u);
    EXPECT_EQ(c.DefaultStateIndex(), 0);
    EXPECT_TRUE(c.States[0].Clip.empty());
}

/*
 * Drives the gesture layer with scripted touches and mouse input, frame by frame, and checks the
 * finger records and events that come out. Input pushed to the script takes effect when a frame
 * runs, so the tests push, run frames and then look. The detector at the top listens to the static
 * finger events and judges strokes while the finger is still down, using the angle check of its
 * base class. Other tests cover that check alone, the swipe reported on lifting, screen density
 * scaling and selection by a finger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/gestures/FingerSelectable.h"
#include "platform/gestures/FingerSwipeBase.h"
#include "platform/gestures/GestureSettings.h"
#include "platform/gestures/Gestures.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {

// A detector of the kind games build on the base: it judges the finger while it is still down, as
// soon as it has travelled beyond the threshold, and measures the next swipe from there.
class HoldSwipe : public FingerSwipeBase {
public:
    // Borrowed from the fixture; with null, swipes are still handled but not recorded.
    std::vector<std::string>* Log = nullptr;
    // The finger that went down last. Updates of any other finger are ignored.
    Finger* Current = nullptr;

    void OnEnable() override {
        // Needs a current engine, since the pointer is dereferenced unchecked. The fixture has
        // installed the gestures already, so a repeated install must do no harm.
        Gestures::Install(*Engine::Current());
        Gestures::OnFingerDown.Subscribe(this, &HoldSwipe::Down);
        Gestures::OnFingerUpdate.Subscribe(this, &HoldSwipe::Update);
        Gestures::OnFingerUp.Subscribe(this, &HoldSwipe::Up);
    }
    void OnDisable() override {
        // The events are static and outlive this component, so each subscription has to be taken
        // back with the same target and handler.
        Gestures::OnFingerDown.Unsubscribe(this, &HoldSwipe::Down);
        Gestures::OnFingerUpdate.Unsubscribe(this, &HoldSwipe::Update);
        Gestures::OnFingerUp.Unsubscribe(this, &HoldSwipe::Up);
    }

private:
    void Down(Finger& f) { Current = &f; }
    void Up(Finger&) { Current = nullptr; }
    void Update(Finger& f) {
        if (Current != &f) return;
        // Compares scaled pixels, and a distance equal to the threshold does not count yet.
        if (glm::length(f.ScreenPosition - f.StartScreenPosition) * Gestures::ScalingFactor() <=
            Gestures::SwipeThreshold())
            return;
        // After a rejected angle the start stays where it was, so the stroke goes on growing and
        // is judged again at the next update.
        if (!HandleFingerSwipe(f, f.StartScreenPosition, f.ScreenPosition)) return;
        if (Log) Log->push_back(GetObject().Name());
        // Changes the record that the other detectors see too. Those called later in the same
        // update measure no travel, so one stroke is not reported twice.
        f.StartScreenPosition = f.ScreenPosition;
    }
};
PLATFORM_COMPONENT(HoldSwipe);

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Gestures::Reset();
        Gestures::Install(engine);
        script.SetScreen(540, 960, 200.0f);  // one pixel is one scaled pixel
        // The screen size and density reach the gesture code only when a frame runs.
        Frame();
    }
    void TearDown() override { Gestures::Reset(); }
    void Frame() { engine.Frame(0.1f); }

    // Angles are in degrees clockwise from up: 0 is up, 90 is right and 270 is left.
    HoldSwipe& Detector(const char* name, float angle, float arc) {
        auto& d = engine.GetScene().CreateObject(name).AddComponent<HoldSwipe>();
        d.SetRequiredAngle(angle);
        d.SetRequiredArc(arc);
        d.Log = &swipes;
        return d;
    }

    Engine engine;
    // Takes the engine by reference, so it must be declared after it.
    ScriptedInput script{engine};
    std::vector<std::string> calls, swipes;
};

TEST_F(GestureTest, CallbacksComeInDownUpdateUpOrderWithTheFingerRecord) {
    Gestures::OnFingerDown.Subscribe(EventKey(this, 1),
                                     [&](Finger& f) { calls.push_back("down" + std::to_string(f.Index)); });
    Gestures::OnFingerUpdate.Subscribe(
        EventKey(this, 2), [&](Finger& f) { calls.push_back("update" + std::to_string(f.Index)); });
    Gestures::OnFingerUp.Subscribe(EventKey(this, 3), [&](Finger& f) {
        calls.push_back("up" + std::to_string(f.Index));
        // The mouse part below goes through this same handler, and the positions checked here
        // belong to the touch.
        if (f.IsMouse()) return;
        EXPECT_EQ(f.StartScreenPosition, glm::vec2(100, 100));
        EXPECT_EQ(f.ScreenPosition, glm::vec2(130, 140));
        EXPECT_EQ(f.LastScreenPosition, glm::vec2(130, 140));
        EXPECT_TRUE(f.Up);
        // The finger lives for three frames of 0.1 seconds. The first one starts the age at zero
        // and the other two add up to 0.2.
        EXPECT_NEAR(f.Age, 0.2f, 1e-5f);
    });

    script.FingerDown(4, {100, 100});
    Frame();
    ASSERT_EQ(Gestures::Fingers().size(), 1u);
    EXPECT_TRUE(Gestures::Fingers()[0]->Down);
    script.FingerMove(4, {130, 140});
    Frame();
    EXPECT_EQ(Gestures::Fingers()[0]->ScreenDelta(), glm::vec2(30, 40));
    EXPECT_EQ(Gestures::Fingers()[0]->SwipeScreenDelta(), glm::vec2(30, 40));
    script.FingerUp(4);
    Frame();
    // Three frames give two updates, and the mouse press below gives one in two frames.
    EXPECT_EQ(calls, (std::vector<std::string>{"down4", "update4", "update4", "up4"}));
    EXPECT_TRUE(Gestures::Fingers().empty());

    calls.clear();
    script.MouseDown({10, 10});
    // Puts the release one frame after the press.
    script.NextFrame();
    script.MouseUp();
    Frame();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"down-1", "update-1", "up-1"})) << "the mouse is a finger too";
}

TEST_F(GestureTest, OverGuiFlagsComeFromTheUiHook) {
    Gestures::SetPointerOverGuiTest([](glm::vec2 p) { return p.y < 100.0f; });
    script.FingerDown(0, {50, 50});
    script.NextFrame();
    script.FingerMove(0, {50, 500});
    Frame();
    // The pointer is used again after the next frame, so the record must keep its address while
    // the finger stays down.
    Finger* f = Gestures::Fingers()[0];
    EXPECT_TRUE(f->StartedOverGui);
    EXPECT_TRUE(f->IsOverGui);
    // The move to y 500 leaves the GUI area below 100. The current flag follows the finger, while
    // the started flag keeps its value from the press.
    Frame();
    EXPECT_TRUE(f->StartedOverGui);
    EXPECT_FALSE(f->IsOverGui);
}

TEST_F(GestureTest, ScalingFactorFollowsTheScreenDensity) {
    EXPECT_FLOAT_EQ(Gestures::ScalingFactor(), 1.0f);
    script.SetScreen(540, 960, 400.0f);
    Frame();
    // The factor is the reference density divided by the screen's: 200 / 400 is 0.5, and with the
    // reference of 100 set below it is 100 / 400, or 0.25.
    EXPECT_FLOAT_EQ(Gestures::ScalingFactor(), 0.5f);
    auto object = SceneObject::Create("Settings");
    auto& settings = object->AddComponent<GestureSettings>();
    settings.ReferenceDpi = 100.0f;
    settings.SwipeThreshold = 80.0f;
    // The new values must hold as soon as the object joins the scene, since no frame runs before
    // the checks.
    engine.GetScene().Add(object);
    EXPECT_FLOAT_EQ(Gestures::SwipeThreshold(), 80.0f);
    EXPECT_FLOAT_EQ(Gestures::ScalingFactor(), 0.25f);
}

TEST_F(GestureTest, AngleCheckAcceptsStrokesWithinTheArc) {
    FingerSwipeBase base;
    struct Case {
        float angle, arc;
        glm::vec2 delta;
        bool valid;
    };
    // The arc is the full width, so 90 allows 45 degrees to each side, and a negative arc accepts
    // any direction. For example, (1, 1.05) points 46.4 degrees away from right and is refused,
    // while (-0.95, 1) is 43.5 degrees away from up and passes.
    const Case cases[] = {
        {90, 90, {1, 0}, true},                                   // right
        {90, 90, {1, 1}, true},                                   // 45 degrees off: the arc's edge
        {90, 90, {1, 1.05f}, false},                              // just outside
        {90, 90, {-1, 0}, false},                                 // left
        {0, 90, {0, 1}, true},                                    // up
        {0, 90, {-1.05f, 1}, false}, {0, 90, {-0.95f, 1}, true},  // across the 0/360 seam
        {270, 10, {-1, 0}, true},    {180, 90, {0.2f, -1}, true}, {90, -1, {-3, -7}, true},  // any direction
        {90, 90, {0, 0}, false},  // no direction at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << "/" << c.arc << " (" << c.delta.x << "," << c.delta.y << ")");
        base.SetRequiredAngle(c.angle);
        base.SetRequiredArc(c.arc);
        EXPECT_EQ(base.AngleIsValid(c.delta), c.valid);
    }
}

TEST_F(GestureTest, SwipeHandlingRaisesItsEventsOnlyWhenTheAngleMatches) {
    auto holder = SceneObject::Create("swipe");
    FingerSwipeBase& base = holder->AddComponent<FingerSwipeBase>();
    base.SetRequiredAngle(0);
    base.SetRequiredArc(90);
    std::vector<std::string> events;
    base.OnSwipeFinger.Subscribe(EventKey(this),
                                 [&](Finger& f) { events.push_back("finger" + std::to_string(f.Index)); });
    base.OnSwipeDelta.Subscribe(EventKey(this), [&](glm::vec2 d) {
        events.push_back("delta" + std::to_string(static_cast<int>(d.y)));
    });
    Finger finger;
    finger.Index = 2;
    // The stroke points right while the detector wants up, so the call returns false and raises
    // neither event.
    EXPECT_FALSE(base.HandleFingerSwipe(finger, {0, 0}, {80, 0}));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(base.HandleFingerSwipe(finger, {0, 0}, {0, 80}));
    EXPECT_EQ(events, (std::vector<std::string>{"finger2", "delta80"}));

    auto clone = Scene::CloneDetached(*holder);
    FingerSwipeBase& copy = *clone->GetComponent<FingerSwipeBase>();
    EXPECT_EQ(copy.RequiredArc(), 90.0f);
    EXPECT_TRUE(copy.OnSwipeFinger.IsEmpty()) << "a clone starts without the original's subscribers";
}

TEST_F(GestureTest, SwipesWhileTheFingerIsDownFireBeyondTheThresholdOnly) {
    Detector("Right", 90, 90);
    Detector("Up", 0, 90);
    Detector("Left", 270, 90);
    script.FingerDown(0, {100, 100});
    script.NextFrame();
    script.FingerMove(0, {150, 100});  // exactly the threshold
    Frame();
    // The first frame brings the press and the second the move, because of the frame break in the
    // script.
    Frame();
    EXPECT_TRUE(swipes.empty());
    script.FingerMove(0, {151, 100});
    Frame();
    EXPECT_EQ(swipes, std::vector<std::string>{"Right"});
    // Keep holding and turn upwards: the next stroke is measured from where the first fired.
    script.FingerMove(0, {151, 140});
    Frame();
    // Only 40 pixels from the new start at (151, 100), so nothing fires yet.
    EXPECT_EQ(swipes.size(), 1u);
    // From (151, 100) this stroke is (4, 90), about 90 pixels long and 2.5 degrees off straight
    // up.
    script.FingerMove(0, {155, 190});
    Frame();
    EXPECT_EQ(swipes, (std::vector<std::string>{"Right", "Up"}));
    script.FingerUp(0);
    Frame();
    EXPECT_EQ(swipes.size(), 2u);
}

TEST_F(GestureTest, LiftedFingerReportsTheLibrarySwipeWhenItTravelledFarEnough) {
    int count = 0;
    Gestures::OnFingerSwipe.Subscribe(EventKey(this), [&](Finger&) { ++count; });
    // Travels 40 pixels, below the threshold of 50; the second drag covers 60 and counts.
    script.Drag(0, {0, 0}, {0, 40}, 2);
    engine.Step(5, 0.1f);
    EXPECT_EQ(count, 0);
    script.Drag(1, {0, 0}, {0, 60}, 2);
    engine.Step(5, 0.1f);
    EXPECT_EQ(count, 1);
}

TEST_F(GestureTest, SelectableRemembersItsFingerUntilItLifts) {
    auto& selectable = engine.GetScene().CreateObject("Target").AddComponent<FingerSelectable>();
    script.FingerDown(0, {10, 10});
    Frame();
    Finger& f = *Gestures::Fingers()[0];
    selectable.Select(&f);
    EXPECT_TRUE(selectable.IsSelectedBy(f));
    Finger other;
    EXPECT_FALSE(selectable.IsSelectedBy(other));
    script.FingerUp(0);
    Frame();
    EXPECT_FALSE(selectable.IsSelected());
    EXPECT_EQ(selectable.SelectingFinger(), nullptr);

    // With this off, the target stays selected after the lift, but the finger pointer is still
    // cleared because that touch is over.
    selectable.SetDeselectOnUp(false);
    script.FingerDown(0, {10, 10});
    Frame();
    selectable.Select(Gestures::Fingers()[0]);
    script.FingerUp(0);
    Frame();
    EXPECT_TRUE(selectable.IsSelected());
    EXPECT_EQ(selectable.SelectingFinger(), nullptr);
}

}  // namespace

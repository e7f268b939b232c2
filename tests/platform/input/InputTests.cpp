/*
 * Checks how scripted events become the input state that game code reads. Events wait in the
 * script until a frame runs, and a press and its release are spread over two frames so that
 * neither is lost. The tests push events, run a frame and read the static Input functions for
 * touches, keys, the pointer and the screen. The last test reads them with no engine alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void Frame() { engine.Frame(1.0f / 60.0f); }

    Engine engine;
    ScriptedInput script{engine};
};

TEST_F(InputTest, EventsTakeEffectAtTheNextFrameAndTouchesRunThroughTheirPhases) {
    script.FingerDown(7, {100, 200});
    EXPECT_EQ(Input::TouchCount(), 0) << "nothing happens before the frame's input phase";

    // One step pushes its events, runs a single frame and compares the touch. Each step continues
    // from the state the previous one left, so their order matters.
    struct Step {
        const char* name;
        std::function<void()> push;
        TouchPhase phase;
        glm::vec2 position, delta;
    };
    // The first step pushes nothing because the press above is still waiting. The move from (100,
    // 200) to (130, 160) gives the delta (30, -40), and the lift keeps the position with no delta.
    const Step steps[] = {
        {"began", [] {}, TouchPhase::Began, {100, 200}, {0, 0}},
        {"stationary", [] {}, TouchPhase::Stationary, {100, 200}, {0, 0}},
        {"moved",
         [&] {
             script.FingerMove(7, {130, 160});
         },
         TouchPhase::Moved,
         {130, 160},
         {30, -40}},
        {"ended", [&] { script.FingerUp(7); }, TouchPhase::Ended, {130, 160}, {0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.push();
        Frame();
        ASSERT_EQ(Input::TouchCount(), 1);
        const Touch& t = Input::GetTouch(0);
        EXPECT_EQ(t.FingerId, 7);
        EXPECT_EQ(t.Phase, s.phase);
        EXPECT_EQ(t.Position, s.position);
        EXPECT_EQ(t.Delta, s.delta);
    }
    // The ended touch was readable for one frame and is gone in this one.
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
    script.FingerDown(8, {1, 1});
    script.FingerCancel(8);
    Frame();
    // The press takes the first frame, so the cancel pushed with it shows up only in the second.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Canceled);
}

TEST_F(InputTest, APressAndReleasePushedTogetherStillTakeTwoFrames) {
    script.FingerDown(1, {10, 10});
    script.FingerUp(1);
    script.KeyDown("Space");
    script.KeyUp("Space");
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::KeyDown("Space"));
    EXPECT_FALSE(Input::KeyUp("Space")) << "the release waits for the next frame";
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_TRUE(Input::KeyUp("space")) << "key names ignore case";
    // Both releases have been delivered, so nothing is left waiting in the script.
    EXPECT_TRUE(script.Idle());
}

TEST_F(InputTest, KeysAreHeldBetweenTheirDownAndUpFrames) {
    script.KeyDown("R");
    Frame();
    EXPECT_TRUE(Input::KeyDown("R"));
    EXPECT_TRUE(Input::Key("R"));
    Frame();
    EXPECT_FALSE(Input::KeyDown("R"));
    EXPECT_TRUE(Input::Key("R"));
    EXPECT_FALSE(Input::Key("F1"));
    script.KeyDown("R");  // a repeat while held is no new press
    Frame();
    EXPECT_FALSE(Input::KeyDown("R"));
    script.KeyUp("R");
    Frame();
    EXPECT_TRUE(Input::KeyUp("R"));
    EXPECT_FALSE(Input::Key("R"));
}

TEST_F(InputTest, PointerFollowsTheMouseOrTheFirstFinger) {
    script.MouseDown({50, 60});
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::MouseButtonDown(0));
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(50, 60));
    script.MouseMove({70, 90});
    script.Wheel(2.0f);
    Frame();
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_FALSE(Input::PointerDown());
    // The mouse went from (50, 60) to (70, 90).
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(20, 30));
    EXPECT_EQ(Input::MouseWheel(), 2.0f);
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(70, 90));
    script.MouseUp();
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    // The wheel value belongs to a single frame and falls back to zero without new events.
    EXPECT_EQ(Input::MouseWheel(), 0.0f);

    // Fingers: the first one down drives the pointer; a second one does not take it over.
    script.FingerDown(3, {5, 5});
    // Makes the second finger land one frame later, so it is clear which one came first.
    script.NextFrame();
    script.FingerDown(4, {300, 300});
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_FALSE(Input::MouseButton(0)) << "fingers never press the real mouse";
    // Both fingers are down by now, and the pointer still reads the first one's position.
    Frame();
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(5, 5));
    script.FingerUp(3);
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    // In the frame before, the pointer reported its release; only now could the remaining finger
    // have taken over.
    Frame();
    EXPECT_FALSE(Input::PointerHeld()) << "the remaining finger went down while another held the pointer";
}

TEST_F(InputTest, ScreenDefaultsAndBackendSettings) {
    Frame();
    EXPECT_EQ(Input::ScreenWidth(), 540);
    EXPECT_EQ(Input::ScreenHeight(), 960);
    EXPECT_EQ(Input::ScreenDpi(), 160.0f);
    // A density of zero stands for unknown here, while the new size still applies.
    script.SetScreen(1080, 1920, 0.0f);
    Frame();
    EXPECT_EQ(Input::ScreenWidth(), 1080);
    EXPECT_EQ(Input::ScreenDpi(), 160.0f) << "an unknown density keeps the default instead of zero";
}

TEST(InputWithoutEngine, ReadsAsIdle) {
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::PointerHeld());
    // An index without a touch gives a default record instead of failing.
    EXPECT_EQ(Input::GetTouch(3).FingerId, 0);
}

}  // namespace

/*
 * Drives a TouchInput tracker with scripted finger and mouse events and checks, frame by frame,
 * the state, position and delta it reports. Each test pushes events into the scripted input and
 * then lets a frame pass, which lands them, steps the engine and polls the tracker, so the order
 * of pushes and frames is the scenario itself. GoogleTest builds a new fixture for each test, so
 * no touch carries over from one to the next. A touch runs from Started through Moved or
 * Stationary to Tapped or Ended, which last one frame before None.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "toolkit/TouchInput.h"

using namespace Platform;
using Pellomar::Inputs::TouchInput;
using Pellomar::Inputs::TouchInputConfig;
using Pellomar::Inputs::TouchState;

namespace {

class TouchInputTest : public ::testing::Test {
protected:
    explicit TouchInputTest() : _input(_engine) { _input.SetScreen(1080, 1920, 254.0f); }

    // One frame: the pushed events land, then the owner polls the tracker once.
    TouchState Frame() {
        _input.NextFrame();
        _engine.Step(1);
        _tracker.Update();
        return _tracker.State();
    }
    std::vector<TouchState> Frames(int count) {
        std::vector<TouchState> states;
        for (int i = 0; i < count; ++i) states.push_back(Frame());
        return states;
    }

    // _input is built from _engine, so _engine has to be declared before it.
    Engine _engine;
    ScriptedInput _input;
    TouchInput _tracker;
};

TEST_F(TouchInputTest, StillTouchIsATap) {
    _input.FingerDown(0, {100, 100});
    EXPECT_EQ(Frame(), TouchState::Started);
    EXPECT_EQ(Frames(3), std::vector<TouchState>(3, TouchState::Stationary));
    _input.FingerUp(0);
    EXPECT_EQ(Frame(), TouchState::Tapped);
    // The lifted finger is skipped, so there is no position in the tap frame.
    EXPECT_FALSE(_tracker.ScreenPos().has_value());
    EXPECT_EQ(Frame(), TouchState::None);
    EXPECT_EQ(Frame(), TouchState::None);
}

TEST_F(TouchInputTest, PathLengthAboveTheThresholdMakesADrag) {
    // 254 dpi is 100 pixels per centimetre; the threshold is set to exactly what 12 pixels measure.
    const float pixelsPerCm = 254.0f / 2.54f;
    struct Case {
        float pixels;
        TouchState end;
    };
    // 12 pixels measure 0.12 cm, exactly the threshold, and still tap; 13 pixels measure 0.13 cm
    // and end as a drag.
    for (Case c :
         {Case{12.0f, TouchState::Tapped}, Case{13.0f, TouchState::Ended}, Case{0.0f, TouchState::Tapped}}) {
        // A new tracker for each case starts with no path length behind it, while the input and
        // engine are shared; the fourth step sees the touch out before the next case.
        TouchInput tracker(TouchInputConfig{12.0f / pixelsPerCm});
        std::vector<TouchState> states;
        auto step = [&] {
            _input.NextFrame();
            _engine.Step(1);
            tracker.Update();
            states.push_back(tracker.State());
        };
        _input.FingerDown(0, {100, 100});
        step();
        _input.FingerMove(0, {100.0f + c.pixels, 100});
        step();
        _input.FingerUp(0);
        step();
        step();
        // A move event to the same place is no movement, so the 0 pixel case stays Stationary.
        const TouchState moved = c.pixels > 0.0f ? TouchState::Moved : TouchState::Stationary;
        EXPECT_EQ(states, (std::vector<TouchState>{TouchState::Started, moved, c.end, TouchState::None}))
            << c.pixels << " px";
    }
}

TEST_F(TouchInputTest, DeltaIsMeasuredInCentimetres) {
    _input.SetScreen(1080, 1920, 326.0f);
    _input.FingerDown(0, {200, 300});
    Frame();
    EXPECT_EQ(_tracker.ScreenDelta(), glm::vec2(0.0f));
    // At 326 dpi a centimetre is 326 / 2.54 = 128.35 pixels, so this move is 1 cm long. It is the
    // only one, so the total equals the delta.
    _input.FingerMove(0, {200.0f + 128.35f, 300});
    EXPECT_EQ(Frame(), TouchState::Moved);
    EXPECT_NEAR(_tracker.ScreenDelta().x, 128.35f, 1e-3f);
    EXPECT_NEAR(_tracker.Delta().x, 1.0f, 1e-3f);
    EXPECT_NEAR(_tracker.DeltaMagnitude(), 1.0f, 1e-3f);
    EXPECT_NEAR(_tracker.TotalDeltaMagnitude(), 1.0f, 1e-3f);
}

TEST_F(TouchInputTest, ScreenWithoutDensityMeasuresAtTheDefaultDensity) {
    _input.SetScreen(1080, 1920, 0.0f);
    _input.FingerDown(0, {0, 0});
    Frame();
    // This many pixels are 1 cm at the default density, which a density of zero has to fall back
    // to.
    _input.FingerMove(0, {InputState::DEFAULT_DPI / 2.54f, 0});
    Frame();
    EXPECT_NEAR(_tracker.Delta().x, 1.0f, 1e-4f);
}

TEST_F(TouchInputTest, SecondFingerTakesOverWithoutAJump) {
    _input.FingerDown(0, {100, 100});
    Frame();
    _input.FingerDown(1, {500, 900});
    _input.FingerMove(0, {110, 100});
    EXPECT_EQ(Frame(), TouchState::Moved);
    EXPECT_EQ(*_tracker.ScreenPos(), glm::vec2(110, 100));

    _input.FingerUp(0);
    // The tracker goes from (110, 100) to the other finger at (500, 900), but that distance is not
    // a movement: the delta restarts from the new finger's own position.
    EXPECT_EQ(Frame(), TouchState::Stationary);
    EXPECT_EQ(*_tracker.ScreenPos(), glm::vec2(500, 900));
    EXPECT_EQ(_tracker.ScreenDelta(), glm::vec2(0.0f));

    _input.FingerMove(1, {505, 900});
    EXPECT_EQ(Frame(), TouchState::Moved);
    EXPECT_EQ(_tracker.ScreenDelta(), glm::vec2(5, 0));
}

TEST_F(TouchInputTest, WaitForReleaseHidesTheRestOfTheTouch) {
    _input.FingerDown(0, {100, 100});
    Frame();
    _input.FingerMove(0, {300, 100});
    Frame();
    _tracker.WaitForRelease();
    // The state is None at once, before the next Update.
    EXPECT_EQ(_tracker.State(), TouchState::None);
    _input.FingerMove(0, {400, 100});
    EXPECT_EQ(Frame(), TouchState::None);
    _input.FingerUp(0);
    EXPECT_EQ(Frames(2), (std::vector<TouchState>{TouchState::None, TouchState::None}));
    // The wait ended with that touch.
    _input.FingerDown(0, {100, 100});
    EXPECT_EQ(Frame(), TouchState::Started);
}

TEST_F(TouchInputTest, WaitForReleaseWithNoTouchHidesTheNextOne) {
    _tracker.WaitForRelease();
    _input.FingerDown(0, {100, 100});
    // With nothing to release, the wait stays pending and swallows the next touch whole, its
    // release included; the touch after that is reported again.
    EXPECT_EQ(Frames(2), std::vector<TouchState>(2, TouchState::None));
    _input.FingerUp(0);
    EXPECT_EQ(Frames(2), std::vector<TouchState>(2, TouchState::None));
    _input.FingerDown(0, {100, 100});
    EXPECT_EQ(Frame(), TouchState::Started);
}

TEST_F(TouchInputTest, MouseKeepsItsLastPositionWhenReleased) {
    _input.MouseDown({40, 50});
    EXPECT_EQ(Frame(), TouchState::Started);
    _input.MouseMove({80, 50});
    EXPECT_EQ(Frame(), TouchState::Moved);
    _input.MouseUp();
    // Unlike a lifted finger, the released mouse still has a position in this frame. Its path of
    // 40 pixels, 0.4 cm, is long enough for Ended instead of Tapped.
    EXPECT_EQ(Frame(), TouchState::Ended);
    ASSERT_TRUE(_tracker.ScreenPos().has_value());
    EXPECT_EQ(*_tracker.ScreenPos(), glm::vec2(80, 50));
    EXPECT_EQ(Frame(), TouchState::None);
    EXPECT_FALSE(_tracker.ScreenPos().has_value());
}

TEST_F(TouchInputTest, NewTouchRightAfterAnEndStartsOneFrameLater) {
    _input.FingerDown(0, {100, 100});
    EXPECT_EQ(Frame(), TouchState::Started);
    _input.FingerUp(0);
    EXPECT_EQ(Frame(), TouchState::Tapped);
    _input.FingerDown(1, {200, 200});
    // The finger is already down, but the tracker passes through None for a frame after Tapped, so
    // Started is reported late rather than lost.
    EXPECT_EQ(Frame(), TouchState::None);
    EXPECT_EQ(Frame(), TouchState::Started);
}

}  // namespace

// Swipes and the tutorial through the real game: the finger-hold scheme against the live field
// mover, the one-swipe scheme, the pointer callbacks, and the tutorial hints of the first and later
// levels of the catalogue.
#include <gtest/gtest.h>

#include "input/FingerSwipeWithoutFingerUpWaiting.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/TutorialPanel.h"
#include "support/GameRun.h"

using namespace PresentationTests;
using Pellomar::UI::Panels::GameplayPanel;
using Pellomar::UI::Panels::TutorialPanel;
using Vantrel::GameState;
using Vantrel::Objects::FieldMoverState;
using Vantrel::Objects::GameInput;
using Vantrel::Tutorials::Tutorial;
using Vantrel::Tutorials::TutorialType;

namespace {

// Start at the lower left; a move right stops under the column, a move up then ends the level.
constexpr const char* L_FIELD =
    ". . 1\n"
    ". . 1\n"
    "S 1 1\n";

// A finger that is down from construction to destruction, so the block a test puts it in sets how
// long it is held. It keeps a reference to the run and lifts the finger through it, so it must be
// destroyed before the run.
class HeldFinger {
public:
    explicit HeldFinger(GameRun& run) : _run(run) {
        _run.Input().FingerDown(0, SCREEN_CENTRE);
        // The scripted input is closed for this frame first, then the game runs one frame and sees
        // it.
        _run.Input().NextFrame();
        _run.Frames(1);
    }
    ~HeldFinger() {
        _run.Input().FingerUp(0);
        // Two frames let the game take in the lifted finger before a test goes on, for example
        // with a new swipe.
        _run.Frames(2);
    }
    void MoveBy(glm::vec2 delta) {
        // Deltas add up from the screen centre, so a test states each step and not the position.
        _at += delta;
        _run.Input().FingerMove(0, _at);
        _run.Input().NextFrame();
        _run.Frames(1);
    }
    glm::vec2 At() const { return _at; }
    // The gesture system's own record of the finger; its start position is the anchor from which
    // the next swipe is measured.
    static Platform::Finger& Record() { return *Platform::Gestures::Fingers()[0]; }

private:
    GameRun& _run;
    glm::vec2 _at = SCREEN_CENTRE;
};

}  // namespace

TEST(GameSwipes, FingerHoldDragsRightThenUpWithoutLifting) {
    GameRun run({L_FIELD, {}});
    run.Start();
    {
        HeldFinger finger(run);
        finger.MoveBy({120, 0});
        EXPECT_EQ(run.Mover().AcceptedSwipes(), 1);
        // The second swipe can fire only when the mover waits for input again, so the first move
        // has to end here.
        ASSERT_TRUE(run.Until([&] { return run.MoverWaiting(); }));
        EXPECT_EQ(HeldFinger::Record().StartScreenPosition, finger.At())
            << "the next swipe is measured from where this one fired";
        EXPECT_FALSE(GameInput::IsFirstSwipeAfterFingerDown());

        finger.MoveBy({0, 90});
        EXPECT_EQ(run.Mover().AcceptedSwipes(), 1) << "90 pixels is under the threshold";
        // The distance counts from the anchor, not per frame: 90 + 30 = 120 pixels is over the
        // threshold, though neither step is alone.
        finger.MoveBy({0, 30});
        EXPECT_EQ(run.Mover().AcceptedSwipes(), 2);
        // The finger stays down while the last move ends, so the win does not depend on lifting
        // it.
        run.Step(2.0f);
    }
    EXPECT_EQ(run.Game().State(), GameState::ShowingWinResult);
}

TEST(GameSwipes, FingerHoldReanchorsWhileTheCharacterIsBusy) {
    GameRun run({L_FIELD, {}});
    run.Start();
    HeldFinger finger(run);
    finger.MoveBy({120, 0});
    ASSERT_EQ(run.Mover().AcceptedSwipes(), 1);
    ASSERT_NE(run.Mover().State(), FieldMoverState::WaitingForUserInput) << "the move takes several frames";

    // The 110 pixels are past the threshold, but the character is still moving. The anchor follows
    // the finger, so the distance is used up and does not fire later.
    finger.MoveBy({0, 110});
    EXPECT_EQ(HeldFinger::Record().StartScreenPosition, finger.At())
        << "beyond the threshold while busy: re-anchored";
    EXPECT_EQ(run.Mover().AcceptedSwipes(), 1) << "and nothing fired";
    const glm::vec2 anchor = finger.At();

    ASSERT_TRUE(run.Until([&] { return run.MoverWaiting(); }));
    finger.MoveBy({0, 60});
    EXPECT_EQ(run.Mover().AcceptedSwipes(), 1)
        << "170 pixels from the right swipe, but only 60 from the anchor";
    EXPECT_EQ(HeldFinger::Record().StartScreenPosition, anchor);
    // Now 60 + 50 = 110 pixels from the anchor, with the mover waiting: the swipe fires.
    finger.MoveBy({0, 50});
    EXPECT_EQ(run.Mover().AcceptedSwipes(), 2);
}

TEST(GameSwipes, OneSwipeSchemeNeedsANewFingerForEverySwipe) {
    GameRun run({L_FIELD, [](Vantrel::Configs::GameConfig& c) { c.IsFingerHoldControlScheme = false; }});
    run.Start();
    {
        HeldFinger finger(run);
        finger.MoveBy({120, 0});
        ASSERT_TRUE(run.Until([&] { return run.MoverWaiting(); }));
        // Twice the distance that fired the first swipe, and the mover is waiting, so only the
        // scheme can be what holds it back.
        finger.MoveBy({0, 240});
        run.Frames(30);
        EXPECT_EQ(run.Mover().AcceptedSwipes(), 1);
        EXPECT_TRUE(GameInput::IsFirstSwipeAfterFingerDown())
            << "only the finger-hold scheme clears the flag";
    }
    // The end of the block lifted the old finger; this swipe brings a new one and is counted as
    // the second.
    run.Swipe(UP);
    EXPECT_EQ(run.Mover().AcceptedSwipes(), 2);
}

TEST(GameSwipes, PointerCallbacksComeOnlyDuringPlay) {
    GameRun run({L_FIELD, {}});
    run.Start();
    int downs = 0, ups = 0, held = 0;
    // Only the address is used: it gives the three subscriptions a key that no other subscriber
    // shares.
    int key = 0;
    GameInput::OnMouseDown.Subscribe(Platform::EventKey(&key), [&] { ++downs; });
    GameInput::OnMouseUp.Subscribe(Platform::EventKey(&key), [&] { ++ups; });
    GameInput::OnMousePressed.Subscribe(Platform::EventKey(&key), [&] { ++held; });
    auto press = [&] {
        run.Input().MouseDown(SCREEN_CENTRE);
        run.Input().NextFrame();
        // The first of the three frames gives the down callback and the other two count as held;
        // the release comes in a frame of its own.
        run.Frames(3);
        run.Input().MouseUp();
        run.Input().NextFrame();
        run.Frames(1);
    };
    press();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(held, 2) << "held in the two frames after the press frame";
    EXPECT_EQ(ups, 1);

    run.Swipe(RIGHT);
    run.Swipe(UP);
    ASSERT_EQ(run.Game().State(), GameState::ShowingWinResult);
    const int before = downs + held + ups;  // the swipes' fingers were pointer presses during play too
    press();
    EXPECT_EQ(downs + held + ups, before) << "nothing once play is over";
    // These events are static and outlive the test, while the handlers refer to its local
    // counters, so they must be removed before it returns.
    GameInput::OnMouseDown.Unsubscribe(Platform::EventKey(&key));
    GameInput::OnMouseUp.Unsubscribe(Platform::EventKey(&key));
    GameInput::OnMousePressed.Unsubscribe(Platform::EventKey(&key));
}

TEST(Tutorials, FirstLevelKeepsTheSwipeHintUntilTheFirstMoveAndNeverFalls) {
    GameRun run;
    auto* tutorial = GameRun::Find<Tutorial>();
    ASSERT_NE(tutorial, nullptr);
    auto& panel = *run.Ui().Get<TutorialPanel>();
    EXPECT_EQ(tutorial->Type(), TutorialType::FirstLevel);
    EXPECT_TRUE(panel.IsSwipeRightShown());
    EXPECT_FALSE(panel.IsTapToStartShown());

    run.Start();
    EXPECT_TRUE(panel.IsSwipeRightShown()) << "tapping to start leaves the hint";
    // Swiped off the field on purpose; the same swipe on the second level ends it as a fail.
    run.Swipe(LEFT);
    EXPECT_EQ(run.Game().State(), GameState::Playing) << "a swipe off the first level never falls";
    EXPECT_TRUE(panel.IsSwipeRightShown()) << "and does not close the hint";

    run.Swipe(RIGHT);
    EXPECT_FALSE(panel.IsOpened()) << "the first move closes it";
    EXPECT_EQ(run.Game().State(), GameState::ShowingWinResult);
}

TEST(Tutorials, LaterLevelsShowTapToStartUntilTheLevelStarts) {
    GameRun run;
    run.Start();
    run.Swipe(RIGHT);
    ASSERT_TRUE(run.Until([&] { return run.Press("ContinueButton", "WinPanel"); }));
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));

    auto& panel = *run.Ui().Get<TutorialPanel>();
    // Type None does not mean an empty panel: later levels still show the tap hint, which the tap
    // that starts the level closes.
    EXPECT_EQ(GameRun::Find<Tutorial>()->Type(), TutorialType::None);
    EXPECT_TRUE(panel.IsTapToStartShown());
    EXPECT_FALSE(panel.IsSwipeRightShown());
    run.Tap();
    EXPECT_FALSE(panel.IsOpened());
}

TEST(Tutorials, RestartingTheFirstLevelShowsTheSwipeHintAgain) {
    GameRun run;
    run.Start();
    // The first level does not end on this swipe, so the game is still in play and the restart
    // comes from the gameplay panel, not the lose panel.
    run.Swipe(LEFT);
    ASSERT_TRUE(run.Press("RestartButton", "GameplayPanel"));
    // Waiting for Reset first shows that the press really led to a reload.
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::Reset; }));
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    auto& panel = *run.Ui().Get<TutorialPanel>();
    EXPECT_EQ(GameRun::Find<Tutorial>()->Type(), TutorialType::FirstLevel);
    EXPECT_TRUE(panel.IsSwipeRightShown());
}

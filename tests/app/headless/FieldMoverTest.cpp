#include <gtest/gtest.h>

#include <string>

#include "MoverRun.h"
#include "core/config/CharacterFieldMovementConfig.h"
#include "field/BaseBlock.h"
#include "field/Combo.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "input/GameInput.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Json.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

using Vantrel::Objects::Direction;
using Vantrel::Objects::FieldMover;
using Vantrel::Objects::FieldMoverState;

using FieldTests::Cell;
using FieldTests::MoverRun;

TEST(FieldMover, MoveAcrossFourBlocksDamagesTheThreeLeftBehind) {
    MoverRun run("S 1 1 2 . 1\n");
    auto r = run.Run("R");
    EXPECT_EQ(r["result"], "playing");
    EXPECT_EQ(r["character"], Cell(3, 0));
    for (int col = 0; col < 3; ++col) EXPECT_EQ(MoverRun::Block(r, col, 0)["dead"], true) << "col " << col;
    EXPECT_EQ(MoverRun::Block(r, 3, 0)["hp"], 2) << "the block the move ends on is spared";
    EXPECT_EQ(r["swipes"], 1);
}

TEST(FieldMover, HardBlockNextToTheCharacterMakesAZeroLengthMove) {
    MoverRun run("S X 1\n1\n");
    auto r = run.Run("R");
    EXPECT_EQ(r["result"], "playing");
    EXPECT_EQ(r["character"], Cell(0, 0));
    EXPECT_EQ(MoverRun::Block(r, 0, 0)["hp"], 1) << "standing still damages nothing";
    EXPECT_EQ(r["swipes"], 1);
    EXPECT_EQ(run.Mover()->State(), FieldMoverState::WaitingForUserInput);
}

TEST(FieldMover, SwipeOffTheFieldFallsOnlyOnTheFirstSwipeOfAHold) {
    // After R the row behind is dead: L in the same hold is ignored, L in a new hold falls.
    MoverRun run("S 1 1\n. . 1\n");
    auto r = run.Run("R+L");
    EXPECT_EQ(r["result"], "playing");
    EXPECT_EQ(r["character"], Cell(2, 0));
    EXPECT_EQ(r["swipes"], 2);
    r = run.Run("L");
    EXPECT_EQ(r["result"], "lose");
    EXPECT_EQ(run.Mover()->State(), FieldMoverState::CharacterDied);
    EXPECT_EQ(MoverRun::Block(r, 2, 0)["hp"], 1) << "falling does not damage the block left";
}

// Moves count what moved the character in this level; swipes count every swipe the mover took.
TEST(FieldMover, MovesCountOnlySwipesThatMovedTheCharacterInThisLevel) {
    struct Case {
        const char *level, *script;
        int swipes, moves;
        const char* result;
    };
    const Case cases[] = {
        // A hold keeps firing after the character stopped at the edge: those swipes move nothing.
        {"S 1 1\n. . 1\n", "R+R+R D", 4, 2, "win"},
        {"S X 1\n1\n", "R", 1, 0, "playing"},                // blocked at once by a Hard block
        {"S 1 1\n. . 1\n", "R+L L", 3, 2, "lose"},           // ignored off the field, then the fall
        {"S 1 1\n. . 1\n", "R restart R", 2, 1, "playing"},  // a reload starts from none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        MoverRun run(c.level);
        auto r = run.Run(c.script);
        EXPECT_EQ(r["result"], c.result);
        EXPECT_EQ(r["swipes"], c.swipes);
        EXPECT_EQ(r["moves"], c.moves);
        EXPECT_EQ(run.Mover()->Moves(), c.moves);
    }
}

TEST(FieldMover, WinWhenFewerThanTwoBreakableBlocksRemain) {
    MoverRun run("S 1 X\n");
    auto r = run.Run("R");
    EXPECT_EQ(r["result"], "win");
    EXPECT_EQ(r["alive"], 1) << "Hard blocks never count";
    EXPECT_EQ(run.Mover()->State(), FieldMoverState::Win);
}

TEST(FieldMover, SwipesAreDroppedWhileMovingAndAfterTheLevelIsDecided) {
    MoverRun run("S 1 1 1 1 1 1 1\n1\n");
    run.Run("");
    FieldMover* mover = run.Mover();
    ASSERT_EQ(mover->State(), FieldMoverState::WaitingForUserInput);
    Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Right);
    ASSERT_EQ(mover->State(), FieldMoverState::CharacterMoving);
    Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Bottom);
    Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Left);
    run.Step(2.0f);
    auto r = run.Report();
    EXPECT_EQ(r["swipes"], 1);
    EXPECT_EQ(r["character"], Cell(7, 0));

    r = run.Run("L");  // a new hold over dead blocks: a fall
    ASSERT_EQ(r["result"], "lose");
    Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Bottom);
    run.Step(1.0f);
    r = run.Report();
    EXPECT_EQ(r["swipes"], 2);
    EXPECT_EQ(mover->State(), FieldMoverState::CharacterDied);
}

TEST(FieldMover, MoveLastsDistanceOverSpeedTimesTheComboMultiplier) {
    // Speed 10, no combo yet (multiplier 1.1), three grid steps of 1.1: 3.3 units in 0.3 s.
    auto movement = Platform::AssetDatabase::Load<Configs::CharacterFieldMovementConfig>(
        "config/CharacterFieldMovementConfig.json");
    ASSERT_TRUE(movement);
    const float speed = movement->Speed;
    const auto ease = movement->MovementEase;
    movement->Speed = 10.0f;
    movement->MovementEase = Platform::Ease::Linear;
    {
        MoverRun run("pitch: 1.1\nS 1 1 1\n1\n");
        run.Run("");
        FieldMover* mover = run.Mover();
        ASSERT_EQ(mover->State(), FieldMoverState::WaitingForUserInput);
        Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Right);
        int frames = 0;
        while (mover->State() == FieldMoverState::CharacterMoving && frames < 120) {
            run.Step(1.0f / 60.0f);
            ++frames;
        }
        EXPECT_NEAR(frames / 60.0f, 0.3f, 1.5f / 60.0f);
        EXPECT_EQ(run.Report()["character"], Cell(3, 0));
    }
    movement->Speed = speed;
    movement->MovementEase = ease;
}

// A swipe into a Hard neighbour moves nowhere, yet it is a swipe: inside the combo window it
// raises the combo like any other.
TEST(FieldMover, ASwipeIntoAnAdjacentHardBlockStillRaisesTheCombo) {
    MoverRun run("1 S X\n1 1 1\n");
    run.Run("");
    Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Right);
    run.Step(0.1f);  // the move of no length has ended and opened the window
    Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Right);
    const Platform::Json r = run.Report();
    EXPECT_EQ(r["character"], Cell(1, 0)) << "neither swipe moved";
    EXPECT_EQ(r["swipes"], 2);
    Vantrel::Scores::Combo* combo = nullptr;
    for (auto& root : Platform::Scene::Current()->Roots())
        if (auto* c = root->GetComponentInChildren<Vantrel::Scores::Combo>(true)) combo = c;
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->CurrentLevel(), 1) << "the second swipe came inside the window opened by the first";
}

// The win is also checked every frame, not only when a move ends: blocks that die some other way
// while the character waits end the level.
TEST(FieldMover, TheWinIsCheckedEveryFrame) {
    MoverRun run("S 1 1\n");
    run.Run("");
    ASSERT_EQ(run.Report()["result"], "playing");
    for (auto& root : Platform::Scene::Current()->Roots())
        for (auto* block : root->GetComponentsInChildren<Vantrel::Levels::Objects::BaseBlock>())
            if (!block->IsStartBlock()) block->AddDamage(1);
    run.Step(0.1f);
    EXPECT_EQ(run.Report()["result"], "win");
    EXPECT_EQ(run.Mover()->State(), FieldMoverState::Win);
}

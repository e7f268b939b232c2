// The win close-up of the real game's cameras.
#include <gtest/gtest.h>

#include "field/Character.h"
#include "presentation/cameras/GameCameras.h"
#include "support/GameRun.h"

using namespace PresentationTests;

// GameRun without arguments plays the catalogue, whose first level is won by a single swipe to the
// right.
TEST(GameCameraRig, TheWinCameraClosesInOnAWinAndIsOffAgainOnTheNextLevel) {
    GameRun run;
    auto* cameras = GameRun::Find<Vantrel::Cameras::GameCameras>();
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(cameras->WinCam(), nullptr);
    // Checked before play as well, so that the enabled camera after the swipe is known to be a
    // change the win made.
    EXPECT_FALSE(cameras->WinCam()->Enabled());
    EXPECT_TRUE(cameras->GameplayCam()->Enabled());

    run.Start();
    run.Swipe(RIGHT);
    ASSERT_EQ(run.Game().State(), Vantrel::GameState::ShowingWinResult);
    EXPECT_TRUE(cameras->WinCam()->Enabled());
    EXPECT_TRUE(cameras->GameplayCam()->Enabled()) << "the brain chooses by priority; play stays enabled";
    const glm::vec3 target = cameras->WinCameraFollowTarget()->Position();
    const glm::vec3 character = run.Game().Character()->GetTransform().Position();
    EXPECT_NEAR(glm::distance(target, character), 0.0f, 0.6f)
        << "the close-up follows where the character won";

    // Press is tried again on each pass because the win panel opens only some time after the win.
    ASSERT_TRUE(run.Until([&] { return run.Press("ContinueButton", "WinPanel"); }));
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == Vantrel::GameState::WaitingForStart; }));
    // Read only when the next level waits for its tap, by which time the close-up must have ended.
    EXPECT_FALSE(cameras->WinCam()->Enabled());
}

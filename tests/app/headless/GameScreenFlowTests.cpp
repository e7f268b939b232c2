// What the game's screen shows at each step of the catalogue's first two levels, read from the live
// headless scene: panels open or closed, the level label, through a win, continue and fade, a fall
// and a restart.
#include "presentation/ui/ComboPanel.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/TutorialPanel.h"
#include "support/GameRun.h"

using namespace PresentationTests;
using namespace Pellomar::UI::Panels;
using Vantrel::GameState;

namespace {

// Filled by position at each call, so the order of the fields is the meaning of every braces list
// below; a reordering would still compile.
struct Screen {
    bool gameplay, win, lose, fade, tutorial;
};

// Checks all panels at each step, so one that stays open by mistake is caught too; the step's name
// tells which call failed.
void ExpectScreen(GameRun& run, Screen s, const char* step) {
    EXPECT_EQ(run.Open<GameplayPanel>(), s.gameplay) << step << ": gameplay";
    EXPECT_EQ(run.Open<WinPanel>(), s.win) << step << ": win";
    EXPECT_EQ(run.Open<LosePanel>(), s.lose) << step << ": lose";
    EXPECT_EQ(run.Open<FadePanel>(), s.fade) << step << ": fade";
    EXPECT_EQ(run.Open<TutorialPanel>(), s.tutorial) << step << ": tutorial";
    EXPECT_TRUE(run.Open<ComboPanel>()) << step << ": the combo panel never closes";
}

}  // namespace

TEST(GameScreen, PanelsThroughAWinContinueAFallAndARestart) {
    GameRun run;
    ExpectScreen(run, {true, false, false, false, true}, "first level loaded");
    EXPECT_EQ(run.Ui().LevelLabelText(), "LEVEL 1");

    run.Start();
    run.Swipe(RIGHT);
    ASSERT_EQ(run.Game().State(), GameState::ShowingWinResult);
    ExpectScreen(run, {true, false, false, false, false}, "just won: the win panel waits for its delay");
    // Just over a second, enough for the win delay of the game's own config.
    run.Step(1.1f);
    ExpectScreen(run, {false, true, false, false, false}, "win panel");

    ASSERT_TRUE(run.Press("ContinueButton", "WinPanel"));
    // One frame lets the press take effect; the old level or its follower must exist under the
    // fade.
    run.Frames(1);
    EXPECT_TRUE(run.Open<FadePanel>()) << "the fade covers the switch";
    EXPECT_EQ(run.Game().CurrentLevel() != nullptr, true);
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    EXPECT_EQ(run.Ui().LevelLabelText(), "LEVEL 2");
    // The level is ready before the fade has closed, so the screen is compared only after this
    // second wait.
    ASSERT_TRUE(run.Until([&] { return !run.Open<FadePanel>(); }));
    ExpectScreen(run, {true, false, false, false, true}, "second level loaded");

    run.Start();
    ExpectScreen(run, {true, false, false, false, false}, "second level playing");
    run.Swipe(LEFT);  // off the field
    ASSERT_EQ(run.Game().State(), GameState::ShowingFailResult);
    ExpectScreen(run, {false, false, true, false, false}, "fell");

    ASSERT_TRUE(run.Press("RestartButton", "LosePanel"));
    run.Frames(1);
    // Unlike Continue, where only the fade is checked, a restart must leave no panel but the fade
    // and the combo panel after one frame.
    ExpectScreen(run, {false, false, false, true, false}, "restart: everything closed at once, the fade up");
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    EXPECT_EQ(run.Ui().LevelLabelText(), "LEVEL 2");
    ASSERT_TRUE(run.Until([&] { return !run.Open<FadePanel>(); }));
    ExpectScreen(run, {true, false, false, false, true}, "second level again");
}

// Sound and haptics: which feedback players the real game plays at each moment (win, lose, block
// break, button clicks, the swipe sound rising with the combo), the level-start pulse, and the
// mapping of haptic strengths onto the haptics service.
#include <gtest/gtest.h>

#include "platform/audio/FeedbackPlayer.h"
#include "platform/haptics/Haptics.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/feedback/TriggerHaptic.h"
#include "support/GameRun.h"

using namespace PresentationTests;
using Platform::HapticPulse;
using Platform::Haptics;
using Vantrel::GameState;
using Vantrel::Sounds::GameSound;
using Vantrel::Tools::HapticType;

namespace {

// Running totals since the game was loaded, not counts per step. The tests fill this by position
// as {win, lose, block break, click}, so the order of the fields must stay.
struct Plays {
    int win, lose, blockBreak, click;
};

Plays Count(const GameSound& sound) {
    return {sound.WinFeedback()->PlayCount(), sound.LoseFeedback()->PlayCount(),
            sound.BlockBreakFeedback()->PlayCount(), sound.ButtonClickFeedback()->PlayCount()};
}

void ExpectPlays(const GameSound& sound, Plays expected, const char* step) {
    const Plays p = Count(sound);
    EXPECT_EQ(p.win, expected.win) << step << ": win";
    EXPECT_EQ(p.lose, expected.lose) << step << ": lose";
    EXPECT_EQ(p.blockBreak, expected.blockBreak) << step << ": block break";
    EXPECT_EQ(p.click, expected.click) << step << ": button click";
}

}  // namespace

// The table pairs each strength with its pulse. A total of 1 together with a count of 1 for the
// expected pulse rules out a second pulse of another kind.
TEST(HapticStrengths, EachStrengthIsOnePulseOfItsKindAndUnknownOnesNothing) {
    auto& haptics = Haptics::Shared();
    const std::pair<HapticType, HapticPulse> cases[] = {{HapticType::Light, HapticPulse::SelectionTick},
                                                        {HapticType::Medium, HapticPulse::Vibration},
                                                        {HapticType::Heavy, HapticPulse::DefaultPulse}};
    for (auto [type, pulse] : cases) {
        // The haptics object is shared by the whole process, so the counts are cleared before each
        // call and none carries over from an earlier case or test.
        haptics.ResetCounts();
        Vantrel::Tools::Utils::TriggerHaptic(type, "test");
        EXPECT_EQ(haptics.TotalCount(), 1);
        EXPECT_EQ(haptics.Count(pulse), 1) << static_cast<int>(type);
    }
    haptics.ResetCounts();
    Vantrel::Tools::Utils::TriggerHaptic(static_cast<HapticType>(7), "out of range");
    EXPECT_EQ(haptics.TotalCount(), 0);
}

TEST(GameFeedback, EveryMomentPlaysItsOwnPlayerOnce) {
    GameRun run;  // the catalogue: "S 1", then a column the character can fall off
    auto* sound = GameRun::Find<GameSound>();
    ASSERT_NE(sound, nullptr);
    ExpectPlays(*sound, {0, 0, 0, 0}, "loaded");

    auto& haptics = Haptics::Shared();
    // Clears whatever came before, so the counts below belong to Start alone.
    haptics.ResetCounts();
    run.Start();
    EXPECT_EQ(haptics.Count(HapticPulse::SelectionTick), 1) << "one light pulse when the level starts";
    EXPECT_EQ(haptics.TotalCount(), 1);

    run.Swipe(RIGHT);
    ASSERT_EQ(run.Game().State(), GameState::ShowingWinResult);
    ExpectPlays(*sound, {1, 0, 1, 0}, "won: the start block broke");

    // The press itself is the condition waited for. The click total of 1 afterwards shows that the
    // wait added no extra clicks.
    ASSERT_TRUE(run.Until([&] { return run.Press("ContinueButton", "WinPanel"); }));
    ExpectPlays(*sound, {1, 0, 1, 1}, "continue");
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));

    run.Start();
    run.Swipe(LEFT);
    ASSERT_EQ(run.Game().State(), GameState::ShowingFailResult);
    // The fail result is already showing here, so time is run on before the lose sound is counted.
    // The block break total stays at 1 because the fall breaks nothing.
    run.Step(2.0f);
    ExpectPlays(*sound, {1, 1, 1, 1}, "fell: the explosion death plays the lose sound");

    ASSERT_TRUE(run.Press("RestartButton", "LosePanel"));
    ExpectPlays(*sound, {1, 1, 1, 2}, "restart");
}

TEST(GameFeedback, TwoPlaysInOneFramePlayTwice) {
    GameRun run;
    auto* sound = GameRun::Find<GameSound>();
    // No step runs between these calls, so they share a frame. Two block breaks must count as 2
    // rather than merge, and the lose player stays at 0.
    sound->PlayBlockBreak();
    sound->PlayBlockBreak();
    sound->PlayWin();
    EXPECT_EQ(sound->BlockBreakFeedback()->PlayCount(), 2);
    EXPECT_EQ(sound->WinFeedback()->PlayCount(), 1);
    EXPECT_EQ(sound->LoseFeedback()->PlayCount(), 0);
}

TEST(GameFeedback, QuickSwipesRaiseTheSwipePitchWithTheCombo) {
    // A ring: four quick moves round it, the last of which wins.
    GameRun run({"1 1 1 1\n1 . . 1\n1 . . 1\nS 1 1 1\n", {}});
    auto* swipe = GameRun::FindNamed<Platform::FeedbackPlayer>("Swipe");
    ASSERT_NE(swipe, nullptr);
    run.Start();
    std::vector<float> pitches;
    // S is the lower left corner, so the path runs along the bottom, up the right side, back along
    // the top and down the left.
    for (glm::vec2 delta : {RIGHT, UP, LEFT, DOWN}) {
        const int before = swipe->PlayCount();
        run.Swipe(delta);
        // A swipe that played nothing would leave the previous pitch in LastPitch, so a new play
        // is required before the pitch is recorded.
        ASSERT_GT(swipe->PlayCount(), before);
        pitches.push_back(swipe->LastPitch());
    }
    // Starts at 1 because each pitch is compared with the one before it; four swipes give three
    // strict rises.
    for (size_t i = 1; i < pitches.size(); ++i)
        EXPECT_GT(pitches[i], pitches[i - 1]) << "swipe " << i << " came within the combo window";
}

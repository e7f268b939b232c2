#include <gtest/gtest.h>

#include <vector>

#include "platform/render/QualityGovernor.h"

using Platform::QualityGovernor;

namespace {

constexpr float SLOW = QualityGovernor::BUDGET_SECONDS * 2.0f;
constexpr float FAST = QualityGovernor::BUDGET_SECONDS * 0.2f;
constexpr float FINE = QualityGovernor::BUDGET_SECONDS * 0.8f;  // between the two thresholds

// Feeds frames and returns the level after each one.
std::vector<int> Feed(QualityGovernor& governor, float seconds, int frames) {
    std::vector<int> levels;
    for (int i = 0; i < frames; ++i) {
        governor.AddFrame(seconds);
        levels.push_back(governor.Level());
    }
    return levels;
}

int Changes(const std::vector<int>& levels) {
    int changes = 0;
    for (std::size_t i = 1; i < levels.size(); ++i) changes += levels[i] != levels[i - 1];
    return changes;
}

}  // namespace

TEST(QualityGovernor, StepsDownWhileFramesRunLongThenHolds) {
    QualityGovernor governor;
    Feed(governor, SLOW, 10 * QualityGovernor::WINDOW);
    EXPECT_EQ(governor.Level(), static_cast<int>(QualityGovernor::LEVELS.size()) - 1);
    EXPECT_FALSE(governor.Current().Shadows);
    EXPECT_EQ(governor.Current().Samples, 1);
    // The lowest step also thins the particles out and draws the world at a smaller size.
    EXPECT_LT(governor.Current().ParticleDensity, 1.0f);
    EXPECT_LT(governor.Current().RenderScale, 1.0f);
    EXPECT_EQ(QualityGovernor::LEVELS.front().RenderScale, 1.0f);
}

TEST(QualityGovernor, FramesInsideTheBandChangeNothing) {
    QualityGovernor governor;
    Feed(governor, SLOW, 3 * QualityGovernor::WINDOW);
    const int settled = governor.Level();
    EXPECT_EQ(Changes(Feed(governor, FINE, 20 * QualityGovernor::WINDOW)), 0);
    EXPECT_EQ(governor.Level(), settled);
}

TEST(QualityGovernor, RoomToSpareStepsBackUp) {
    QualityGovernor governor;
    Feed(governor, SLOW, 10 * QualityGovernor::WINDOW);
    Feed(governor, FAST, 20 * QualityGovernor::WINDOW);
    EXPECT_EQ(governor.Level(), 0);
}

// A device that is fast at the lower level and slow at the higher one must not swing between them at
// the pace of the decision window: every step up that is taken back waits twice as long next time.
TEST(QualityGovernor, NeverFlickersBetweenTwoLevels) {
    QualityGovernor governor;
    Feed(governor, SLOW, 3 * QualityGovernor::WINDOW);
    const int low = governor.Level();
    ASSERT_GT(low, 0);
    std::vector<int> levels;
    for (int frame = 0; frame < 200 * QualityGovernor::WINDOW; ++frame) {
        governor.AddFrame(governor.Level() < low ? SLOW : FAST);
        levels.push_back(governor.Level());
    }
    EXPECT_LE(Changes(levels), 14) << "about log2 of the run's length in round trips, not one per window";
}

TEST(QualityGovernor, PinnedLevelStaysAndUnknownModesAreRefused) {
    QualityGovernor governor;
    ASSERT_TRUE(governor.SetMode("medium"));
    Feed(governor, SLOW, 10 * QualityGovernor::WINDOW);
    EXPECT_EQ(governor.Level(), QualityGovernor::Find("medium"));
    EXPECT_FALSE(governor.SetMode("ultra"));
    EXPECT_TRUE(governor.Pinned());
    ASSERT_TRUE(governor.SetMode("auto"));
    EXPECT_FALSE(governor.Pinned());
}

// "auto" may start low (a browser that could be drawing in software): frames shown at every 60 Hz
// refresh are room enough to climb to the best level, while a slow device stays where it started.
TEST(QualityGovernor, AStartLowClimbsAtSixtyHertzAndHoldsWhenSlow) {
    const int lowest = static_cast<int>(QualityGovernor::LEVELS.size()) - 1;
    QualityGovernor fast;
    fast.StartAt(lowest);
    EXPECT_EQ(fast.Level(), lowest);
    Feed(fast, 1.0f / 60.0f, 10 * QualityGovernor::WINDOW);
    EXPECT_EQ(fast.Level(), 0);

    QualityGovernor slow;
    slow.StartAt(lowest);
    EXPECT_EQ(Changes(Feed(slow, SLOW, 10 * QualityGovernor::WINDOW)), 0);

    QualityGovernor pinned;
    ASSERT_TRUE(pinned.SetMode("medium"));
    pinned.StartAt(lowest);
    EXPECT_EQ(pinned.Level(), QualityGovernor::Find("medium")) << "a pinned level is the player's choice";
}

/*
 * Checks the bookkeeping around haptic pulses, which works with or without a device: counts per
 * kind, the total and the last pulse played. Most tests use an object of their own; the last uses
 * the shared one.
 */
#include <gtest/gtest.h>

#include "platform/haptics/Haptics.h"
#include "platform/log/Log.h"

namespace {

using Platform::HapticPulse;
using Platform::Haptics;

TEST(HapticsTest, EachPulseIsRecordedUnderItsOwnKind) {
    Haptics haptics;
    struct Step {
        void (Haptics::*call)();
        HapticPulse kind;
    };
    const Step steps[] = {{&Haptics::SelectionTick, HapticPulse::SelectionTick},
                          {&Haptics::Vibrate, HapticPulse::Vibration},
                          {&Haptics::DefaultPulse, HapticPulse::DefaultPulse}};
    // Keeps growing across the kinds, while the count of each kind stays at its own two.
    int total = 0;
    for (const Step& step : steps) {
        (haptics.*step.call)();
        (haptics.*step.call)();
        total += 2;
        EXPECT_EQ(haptics.Count(step.kind), 2);
        EXPECT_EQ(haptics.Last(), step.kind);
        EXPECT_EQ(haptics.TotalCount(), total);
    }
    haptics.ResetCounts();
    EXPECT_EQ(haptics.TotalCount(), 0);
    EXPECT_FALSE(haptics.Last().has_value());
}

TEST(HapticsTest, AnUnnamedPulseDoesNothing) {
    Platform::LogCapture log;
    Haptics haptics;
    haptics.Play(static_cast<HapticPulse>(3));
    haptics.Play(static_cast<HapticPulse>(-1));
    EXPECT_EQ(haptics.TotalCount(), 0);
    // Count must accept a kind without a name as well, and answers 0.
    EXPECT_EQ(haptics.Count(static_cast<HapticPulse>(3)), 0);
    EXPECT_FALSE(haptics.Last().has_value());
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Infos().empty());
}

TEST(HapticsTest, WithoutADevicePulsesAreCountedButNotFelt) {
    Platform::LogCapture log;
    Haptics haptics;
    // Everything below assumes that opening failed, so a machine with a device skips it.
    if (haptics.Open()) GTEST_SKIP() << "this machine has a rumble device";
    EXPECT_FALSE(haptics.HasDevice());
    // A missing device is reported as information, not as an error.
    EXPECT_EQ(log.Infos().size(), 1u);
    haptics.Vibrate();
    EXPECT_EQ(haptics.Count(HapticPulse::Vibration), 1);
    haptics.Close();
    EXPECT_TRUE(log.Errors().empty());
}

TEST(HapticsTest, SharedIsOneInstance) {
    EXPECT_EQ(&Haptics::Shared(), &Haptics::Shared());
    // The shared object outlives the test, so its counts are cleared before use and again
    // afterwards.
    Haptics::Shared().ResetCounts();
    Haptics::Shared().SelectionTick();
    EXPECT_EQ(Haptics::Shared().Count(HapticPulse::SelectionTick), 1);
    Haptics::Shared().ResetCounts();
}

}  // namespace

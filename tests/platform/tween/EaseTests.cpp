/*
 * Checks the easing functions as pure arithmetic, apart from any tween. EaseValue maps progress to
 * an eased value, and EaseName and EaseFromName convert between the enum and the spelling used in
 * data, which ReadJson also accepts. Loops run up to Ease::Count, so a newly added ease is covered
 * by the end-point and name tests without further work.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/scene/Json.h"
#include "platform/tween/Ease.h"

using namespace Platform;

namespace {
struct EasePoint {
    Ease ease;
    float t;
    float expected;
};
}  // namespace

// The loop needs the enumerators to be numbered from 0 without gaps, with Count last.
TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (size_t i = 0; i < static_cast<size_t>(Ease::Count); ++i) {
        auto ease = static_cast<Ease>(i);
        EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-5f) << EaseName(ease);
        EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-5f) << EaseName(ease);
    }
}

TEST(Ease, KnownValuesOfTheStandardCurves) {
    // Many in-out curves are sampled at 0.25 because their midpoint is 0.5 whatever the shape;
    // InOutQuad there gives 2 * 0.25 * 0.25 = 0.125. Elastic and back curves leave the range 0 to
    // 1 on purpose. OutBounce is taken on three of its arcs: at 0.2 it is 7.5625 * 0.04 = 0.3025.
    const EasePoint points[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, (1.0f - std::sqrt(0.5f)) * 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.9f, 0.988125f},
    };
    for (const auto& p : points)
        EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 1e-4f) << EaseName(p.ease) << " at " << p.t;
}

// Progress is clamped to 0..1 before the curve is applied, and NaN counts as 0. An unknown ease
// returns the progress itself.
TEST(Ease, ProgressOutsideTheUnitRangeAndBadValuesAreSafe) {
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutBounce, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InBack, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(200), 0.3f), 0.3f) << "a bad number in data eases linearly";
}

TEST(Ease, NamesRoundTripAndReadFromData) {
    for (size_t i = 0; i < static_cast<size_t>(Ease::Count); ++i) {
        auto ease = static_cast<Ease>(i);
        ASSERT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    EXPECT_EQ(EaseFromName("OutBounce"), Ease::OutBounce);
    // Names match by exact case, and an unknown name gives an empty optional, not a default ease.
    EXPECT_FALSE(EaseFromName("outbounce").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());

    Ease read = Ease::Linear;
    std::string error;
    EXPECT_TRUE(ReadJson(Json("InOutSine"), read, error));
    EXPECT_EQ(read, Ease::InOutSine);
    EXPECT_FALSE(ReadJson(Json("Wobbly"), read, error));
    // The message must quote the bad name so that the faulty data can be found.
    EXPECT_NE(error.find("Wobbly"), std::string::npos);
}

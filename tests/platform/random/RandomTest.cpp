/*
 * Checks the ranges, edge cases and repeatability of the static Random generator. Its state is
 * shared by the whole program, so tests that draw many values seed it first and see the same
 * sequence on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/random/Random.h"

namespace {

using Platform::Random;

TEST(Random, IntegerRangeIsHalfOpen) {
    Random::Seed(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // Checks that both ends behave: -2 can occur and 3 cannot, with no value between them left
    // out.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Random::Range(4, 5), 4);
}

TEST(Random, EmptyIntegerRangeReturnsItsStart) {
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(9, -9), 9);
}

TEST(Random, IntegerRangeSpanningEveryIntStaysInside) {
    Random::Seed(5);
    // The width of this range, 2^32 - 1, does not fit in an int, so computing it as one would
    // overflow.
    for (int i = 0; i < 1000; ++i) ASSERT_LT(Random::Range(INT_MIN, INT_MAX), INT_MAX);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random::Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(Random, FloatRangesAreClosed) {
    Random::Seed(3);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::Range(-1.0f, 0.5f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 0.5f);
        // Bounds given in reverse order are accepted and cover the same range.
        const float reversed = Random::Range(4.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 4.0f);
        const float unit = Random::Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
}

// Uniform in volume, not in radius: the ball of half the radius holds an eighth of the points.
TEST(Random, InsideUnitSphereFillsTheBall) {
    Random::Seed(9);
    const int count = 4000;
    int inner = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 p = Random::InsideUnitSphere();
        const float r2 = p.x * p.x + p.y * p.y + p.z * p.z;
        ASSERT_LE(r2, 1.0f);
        if (r2 <= 0.25f) ++inner;
    }
    // Chance alone moves the share by about 0.005 at this count, so 0.03 is a wide margin.
    EXPECT_NEAR(inner / static_cast<double>(count), 0.125, 0.03);
}

TEST(Random, SeedRepeatsTheSequence) {
    auto draw = [] {
        std::vector<float> values;
        for (int i = 0; i < 5; ++i)
            values.push_back(static_cast<float>(Random::Range(0, 1000)) + Random::Value());
        // Each value mixes an integer and a float draw, so both kinds must repeat.
        return values;
    };
    Random::Seed(77);
    const auto first = draw();
    Random::Seed(77);
    EXPECT_EQ(draw(), first);
}

}  // namespace

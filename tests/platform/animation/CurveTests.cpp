/*
 * Evaluates curves at chosen times and compares the results with values worked out by hand: on and
 * between keys, outside the key range under each wrap mode, and for curves with no key, one key or
 * keys read out of order.
 */
#include <gtest/gtest.h>

#include "platform/animation/AnimationCurve.h"
#include "platform/scene/Json.h"

using namespace Platform;

TEST(AnimationCurve, HitsKeysAndInterpolatesBetweenThem) {
    // Arguments are start time, start value, end time, end value, so this line rises by 2 per unit
    // of time.
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
    // With flat tangents the value is 3t² - 2t³, which at 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    struct Case {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&linear, 0.0f, 0.0f}, {&linear, 2.0f, 4.0f}, {&linear, 0.5f, 1.0f},
        {&linear, 1.5f, 3.0f}, {&ease, 0.5f, 0.5f},   {&ease, 0.25f, 0.15625f},  // flat tangents: smoothstep
        {&ease, 1.0f, 1.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
}

TEST(AnimationCurve, WrapModesBeyondTheKeys) {
    // Inside the span the value is t - 1. Loop takes 3.5 back to 1.5, giving 0.5; PingPong mirrors
    // 3.5 to 2.5, giving 1.5.
    AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);  // spans [1, 3]
    struct Case {
        CurveWrap mode;
        float t, expected;
    } cases[] = {
        {CurveWrap::Clamp, 5.0f, 2.0f},    {CurveWrap::Clamp, -4.0f, 0.0f},
        {CurveWrap::Loop, 3.5f, 0.5f},     {CurveWrap::Loop, 0.5f, 1.5f},
        {CurveWrap::PingPong, 3.5f, 1.5f}, {CurveWrap::PingPong, 5.5f, 0.5f},
        {CurveWrap::PingPong, 0.5f, 0.5f},
    };
    for (const auto& k : cases) {
        c.PreWrap = c.PostWrap = k.mode;
        EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-5f)
            << "mode " << static_cast<int>(k.mode) << " t=" << k.t;
    }
}

TEST(AnimationCurve, DegenerateCurvesAndUnsortedData) {
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve({{0.5f, 7.0f}}).Evaluate(-3.0f), 7.0f);
    EXPECT_EQ(AnimationCurve::Constant(0, 1, 3).Evaluate(0.4f), 3.0f);

    std::string error;
    AnimationCurve read;
    const Json j =
        Json::parse(R"({"Keys": [{"Time": 1, "Value": 10}, {"Time": 0, "Value": 0}], "PostWrap": "Loop"})");
    ASSERT_TRUE(ReadJson(j, read, error)) << error;
    EXPECT_EQ(read.StartTime(), 0.0f);
    EXPECT_EQ(read.Duration(), 1.0f);
    EXPECT_EQ(read.PostWrap, CurveWrap::Loop);
    // The exact end time still yields the last key, although Loop could have wrapped it to the
    // start value 0.
    EXPECT_FLOAT_EQ(read.Evaluate(1.0f), 10.0f);
}

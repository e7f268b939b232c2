/*
 * Checks how a UI panel is fitted inside the part of the screen that is not covered by notches or
 * rounded corners, and how layout and lens adapt to the screen's shape. Most tests set a screen
 * size and safe area, build a panel with MakePanel and step the engine, after which SafeArea has
 * turned the pixel rectangle into anchors between 0 and 1. Others ask SafeAreaData directly for
 * the rectangles of simulated devices. The last one runs iPhoneXSetup on a canvas and a virtual
 * camera. Screen is shared state, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/JsonFieldReader.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "toolkit/SafeArea.h"
#include "toolkit/SafeAreaData.h"
#include "toolkit/iPhoneXSetup.h"

using namespace Platform;
using Pellomar::SafeArea::DeviceType;
using Pellomar::SafeArea::SafeArea;
using Pellomar::SafeArea::SafeAreaData;

namespace {

// The tolerance is in pixels: a table fraction multiplied by a side of up to 2960 pixels does not
// come out exact.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-2f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-2f);
    EXPECT_NEAR(actual.Width, expected.Width, 1e-2f);
    EXPECT_NEAR(actual.Height, expected.Height, 1e-2f);
}

class SafeAreaTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }

    // A panel with a rect transform and a SafeArea configured as data would.
    SafeArea& MakePanel(const Json& fields) {
        // The object is filled from JSON before it joins the scene, so the component's first frame
        // already sees its switches.
        auto obj = SceneObject::Create("Panel");
        obj->AddComponent<RectTransform>();
        SafeArea& area = obj->AddComponent<SafeArea>();
        // Object references resolve to null, since the test data only holds plain switches.
        JsonFieldReader reader(fields, "test", [](const std::string&) -> Object* { return nullptr; });
        area.Reflect(reader);
        EXPECT_TRUE(reader.Ok());
        _engine.GetScene().Add(obj);
        return area;
    }
    static RectTransform& Rect(SafeArea& area) { return *area.GetObject().GetComponent<RectTransform>(); }

    Engine _engine;
};

TEST_F(SafeAreaTest, EdgesMoveInOnlyWhereChosen) {
    Screen::SetSize(1125, 2436);
    // Leaves 40 pixels free at the left and right (1125 - 40 - 1045 = 40), 102 at the bottom and
    // 88 at the top. Y counts from the bottom, so the upper edge is at 2348 of 2436.
    Screen::SetSafeArea({40, 102, 1045, 2436 - 102 - 88});
    struct Case {
        const char* fields;
        glm::vec2 min, max;
    };
    const Case cases[] = {
        {R"({})", {0, 0}, {1, 1}},
        {R"({"Top": true})", {0, 0}, {1, (2436.0f - 88.0f) / 2436.0f}},
        {R"({"Left": true, "Bottom": true})", {40.0f / 1125.0f, 102.0f / 2436.0f}, {1, 1}},
        {R"({"Right": true, "Top": true, "Bottom": true})",
         {0, 102.0f / 2436.0f},
         {1085.0f / 1125.0f, (2436.0f - 88.0f) / 2436.0f}},
        // Without the horizontal extent the full width is used, whatever the safe area's x.
        {R"({"X": false, "Left": true, "Right": true, "Top": true})",
         {0, 0},
         {1, (2436.0f - 88.0f) / 2436.0f}},
        {R"({"Y": false, "Top": true, "Bottom": true, "Left": true})", {40.0f / 1125.0f, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SafeArea& area = MakePanel(Json::parse(c.fields));
        // Starts from anchors that match no expected result, so an edge that is switched off must
        // be written as 0 or 1 rather than left alone.
        Rect(area).SetAnchors({0.3f, 0.3f}, {0.6f, 0.6f});
        _engine.Step(1);
        EXPECT_NEAR(Rect(area).AnchorMin().x, c.min.x, 1e-6f) << c.fields;
        EXPECT_NEAR(Rect(area).AnchorMin().y, c.min.y, 1e-6f) << c.fields;
        EXPECT_NEAR(Rect(area).AnchorMax().x, c.max.x, 1e-6f) << c.fields;
        EXPECT_NEAR(Rect(area).AnchorMax().y, c.max.y, 1e-6f) << c.fields;
        // The rectangle remembered is the one reported, not the one adjusted for the switches.
        EXPECT_EQ(area.LastSafeArea(), Screen::SafeArea()) << c.fields;
    }
}

TEST_F(SafeAreaTest, AppliesAgainOnlyWhenTheSafeAreaChangesOrAfterReenabling) {
    Screen::SetSize(1125, 2436);
    Screen::SetSafeArea({0, 102, 1125, 2246});
    SafeArea& area = MakePanel(Json::parse(R"({"Top": true})"));
    _engine.Step(1);
    // The upper edge is (102 + 2246) / 2436, about 0.964, so it can be told apart from the value
    // after rotation, which is 1.
    const float top = Rect(area).AnchorMax().y;

    // Authored anchors are not restored, and an unchanged safe area does no work.
    Rect(area).SetAnchorMax({0.5f, 0.5f});
    _engine.Step(2);
    // The anchors changed by hand survive two frames because the safe area is still the one last
    // applied.
    EXPECT_EQ(Rect(area).AnchorMax(), glm::vec2(0.5f, 0.5f));

    // Rotating the device: the new safe area lands on the next frame.
    Screen::SetSize(2436, 1125);
    Screen::SetSafeArea({132, 63, 2172, 1062});
    _engine.Step(1);
    EXPECT_NEAR(Rect(area).AnchorMax().y, (63.0f + 1062.0f) / 1125.0f, 1e-6f);
    EXPECT_NE(Rect(area).AnchorMax().y, top);

    Rect(area).SetAnchorMax({0.5f, 0.5f});
    area.SetEnabled(false);
    // Disabling forgets the remembered rectangle, so after enabling the unchanged safe area counts
    // as new and is applied again.
    EXPECT_EQ(area.LastSafeArea(), UiRect());
    area.SetEnabled(true);
    _engine.Step(1);
    EXPECT_NEAR(Rect(area).AnchorMax().x, 1.0f, 1e-6f);
}

TEST_F(SafeAreaTest, PanelWithoutRectTransformIsReportedOnce) {
    LogCapture log;
    auto obj = SceneObject::Create("Bare");
    obj->AddComponent<SafeArea>();
    _engine.GetScene().Add(obj);
    // Three frames but one error: the missing RectTransform must not be logged again on later
    // frames.
    _engine.Step(3);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Cannot apply safe area - no RectTransform found on Bare");
}

TEST_F(SafeAreaTest, DeviceTablesScaleToTheScreenInBothOrientations) {
    struct Case {
        DeviceType device;
        int width, height;
        UiRect fraction;
    };
    // The tables hold fractions of the screen, chosen by orientation. For iPhoneX in portrait,
    // 0.04187192 * 2436 gives a bottom inset of 102 pixels and 0.9039409 * 2436 a height of 2202.
    // The two Pixel entries have the same width and differ only in which side holds the inset of
    // 171 of 2960 pixels.
    const Case cases[] = {
        {DeviceType::iPhoneX, 1125, 2436, {0, 0.04187192f, 1, 0.9039409f}},
        {DeviceType::iPhoneX, 2436, 1125, {0.054187194f, 0.056f, 0.89162564f, 0.944f}},
        {DeviceType::iPhoneXsMax, 1242, 2688, {0, 0.03794643f, 1, 0.9129464f}},
        {DeviceType::Pixel3XL_LSL, 2960, 1440, {0, 0, 0.94222975f, 1}},
        {DeviceType::Pixel3XL_LSR, 2960, 1440, {0.05777027f, 0, 0.94222975f, 1}},
        {DeviceType::XiaomiMi8Se, 1080, 2244, {0, 0.045454547f, 1, 0.9812834f}},
        {DeviceType::HuaweiP20, 1080, 2244, {0, 0.04187192f, 1, 0.9236453f}},
        {DeviceType::HuaweiP20, 2244, 1080, {0.054187194f, 0.056f, 0.89162564f, 0.944f}},
        // A square screen counts as landscape.
        {DeviceType::iPhoneX, 1000, 1000, {0.054187194f, 0.056f, 0.89162564f, 0.944f}},
        // No device, but a 2244-pixel-tall screen is taken for the Huawei.
        {DeviceType::None, 1080, 2244, {0, 0.04187192f, 1, 0.9236453f}},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        SCOPED_TRACE(SafeAreaData::Name(c.device) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        ExpectRect(SafeAreaData::Get(c.device),
                   {c.fraction.X * w, c.fraction.Y * h, c.fraction.Width * w, c.fraction.Height * h});
    }
}

TEST_F(SafeAreaTest, NoDeviceGivesThePlatformSafeAreaAndBadValuesAreLogged) {
    // Here 2244 is the width, so the rule that takes a 2244-pixel-tall screen for the Huawei does
    // not apply and the platform's rectangle comes through.
    Screen::SetSize(2244, 1080);
    Screen::SetSafeArea({10, 20, 2000, 1000});
    EXPECT_EQ(SafeAreaData::Get(DeviceType::None), UiRect(10, 20, 2000, 1000));

    LogCapture log;
    // A value outside the enumeration still gives the platform's rectangle, but with one logged
    // error.
    EXPECT_EQ(SafeAreaData::Get(static_cast<DeviceType>(42)), UiRect(10, 20, 2000, 1000));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("'sim'"), std::string::npos);
}

TEST_F(SafeAreaTest, DeviceNamesParseIgnoringCase) {
    EXPECT_EQ(SafeAreaData::Parse("iPhoneX"), DeviceType::iPhoneX);
    EXPECT_EQ(SafeAreaData::Parse("pixel3xl_lsr"), DeviceType::Pixel3XL_LSR);
    EXPECT_EQ(SafeAreaData::Parse("none"), DeviceType::None);
    // The whole name has to match; a beginning shared by several devices is not enough.
    EXPECT_FALSE(SafeAreaData::Parse("iPhone").has_value());
    EXPECT_FALSE(SafeAreaData::Parse("").has_value());
    // Parse accepts None, but the list of names leaves it out.
    EXPECT_EQ(SafeAreaData::Names().find("None"), std::string::npos);
}

TEST_F(SafeAreaTest, TallAndWideScreensBlendTheScalerAndTheLens) {
    struct Case {
        int width, height;
        float match, sensor;
    };
    // 16:9 portrait, 4:3, and the clamped extremes.
    const Case cases[] = {{1080, 1920, 0.04f, 0.7744f},
                          {1536, 2048, 0.84f, 1.2633f},
                          {1000, 1000, 0.9f, 1.3f},
                          {1125, 2436, 0.0f, 0.75f}};
    // Height / width is clamped to 1.3 to 1.8, and the expected values fall in a straight line
    // between the ends: match from 0.9 to 0, sensor from 1.3 to 0.75. For 1536x2048 the ratio is
    // 1.3333, so match is 0.9 * (1.8 - 1.3333) / 0.5 = 0.84. 2436 / 1125 is about 2.17 and clamps
    // to 1.8.
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        auto obj = SceneObject::Create("Canvas");
        CanvasScaler& scaler = obj->AddComponent<CanvasScaler>();
        iPhoneXSetup& setup = obj->AddComponent<iPhoneXSetup>();
        VirtualCamera& cam = _engine.GetScene().CreateObject("Cam").AddComponent<VirtualCamera>();
        cam.FieldOfView = 60.0f;
        // The camera is assigned before the object joins the scene, because Setup needs it on the
        // first step.
        setup.vcam = Ref<VirtualCamera>(&cam);
        _engine.GetScene().Add(obj);
        _engine.Step(1);  // Setup runs at start

        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(scaler.MatchWidthOrHeight(), c.match, 0.01f);
        EXPECT_NEAR(setup.SensorSize().x, c.sensor, 0.01f);
        EXPECT_EQ(setup.SensorSize().y, 1.0f);
        EXPECT_NEAR(setup.aspect, std::clamp(static_cast<float>(c.height) / c.width, 1.3f, 1.8f), 1e-5f);
        // Applying again does not compound the lens change.
        const float fov = cam.FieldOfView;
        // A second run must start from the authored 60 degrees, not from the angle the first run
        // left in the camera.
        setup.Setup();
        EXPECT_FLOAT_EQ(cam.FieldOfView, fov);
        EXPECT_FLOAT_EQ(fov, iPhoneXSetup::FieldOfViewForSensor(60.0f, setup.SensorSize().x,
                                                                static_cast<float>(c.width) / c.height));
    }
    // A sensor of the screen's own shape keeps the authored view.
    EXPECT_NEAR(iPhoneXSetup::FieldOfViewForSensor(60.0f, 0.5f, 0.5f), 60.0f, 1e-4f);
}

}  // namespace

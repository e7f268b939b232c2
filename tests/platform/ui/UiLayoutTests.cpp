/*
 * Compares rectangles laid out by RectTransform and CanvasScaler with rectangles worked out by
 * hand. The tests set a Screen size, create a canvas and usually an element through UiSystem, set
 * anchors, pivot, size or position, and read the result back relative to the parent or in screen
 * pixels. Screen coordinates start at the lower-left corner with y pointing up. Screen, Time and
 * UiSystem keep static state, so the fixture resets them before each test and starts from a 400 x
 * 200 screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/JsonFieldReader.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

using namespace Platform;

namespace {

// The tolerance of 0.001 absorbs float rounding, and EXPECT instead of ASSERT lets the remaining
// fields and cases still report.
void ExpectRect(const UiRect& actual, const UiRect& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-3f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f) << what;
    EXPECT_NEAR(actual.Width, expected.Width, 1e-3f) << what;
    EXPECT_NEAR(actual.Height, expected.Height, 1e-3f) << what;
}

class UiLayoutTest : public ::testing::Test {
protected:
    // The size is set after the reset so that the reset cannot replace it. The engine is a member,
    // so it already exists when this runs.
    void SetUp() override {
        Time::Reset();
        Screen::Reset();
        Screen::SetSize(400, 200);
        UiSystem::Reset();
    }
    void TearDown() override { Screen::Reset(); }

    // A canvas without a scaler: one canvas unit per pixel, 400 x 200.
    SceneObject& Canvas1to1() { return UiSystem::CreateCanvas(scene, "Canvas", nullptr, false); }

    Engine engine;
    Scene& scene = engine.GetScene();
};

struct AnchorCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Coordinates are measured from the parent's pivot. The canvas spans -200 to 200 by -100 to
    // 100, so onScreen is this rectangle moved by (200, 100).
    UiRect inParent;  // parent (the canvas) has its pivot at its centre
    UiRect onScreen;
};

// The size is the span between the anchors plus sizeDelta, and the pivot lies at the anchor point
// plus anchoredPosition. The stretched case is 400 - 20 = 380 wide. The off-centre pivot puts the
// left edge at 40 - 0.25 * 80 = 20 and the bottom at 0 - 0.75 * 40 = -30.
TEST_F(UiLayoutTest, AnchorsPivotAndSizeGiveTheRectangles) {
    const AnchorCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {-50, -25, 100, 50},
         {150, 75, 100, 50}},
        {"lower-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {-190, -80, 100, 50},
         {10, 20, 100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {-190, -80, 380, 160},
         {10, 20, 380, 160}},
        {"upper-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {50, 50},
         {145, 45, 50, 50},
         {345, 145, 50, 50}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {-200, 70, 400, 30}, {0, 170, 400, 30}},
        {"off-centre pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 0.75f},
         {40, 0},
         {80, 40},
         {20, -30, 80, 40},
         {220, 70, 80, 40}},
    };
    SceneObject& canvas = Canvas1to1();
    for (const AnchorCase& c : cases) {
        SceneObject& element = UiSystem::CreateElement(canvas, c.name);
        auto& rect = *element.GetComponent<RectTransform>();
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetSizeDelta(c.sizeDelta);
        rect.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rect.RectInParent(), c.inParent, c.name);
        ExpectRect(rect.ScreenRect(), c.onScreen, c.name);
        EXPECT_NEAR(rect.AnchoredPosition().x, c.anchoredPosition.x, 1e-4f) << c.name;
        EXPECT_NEAR(rect.AnchoredPosition().y, c.anchoredPosition.y, 1e-4f) << c.name;
    }
}

TEST_F(UiLayoutTest, OffsetsMoveOneEdgeAndKeepTheOther) {
    SceneObject& canvas = Canvas1to1();
    auto& rect = *UiSystem::CreateElement(canvas, "Panel").GetComponent<RectTransform>();
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetOffsetMin({10, 20});
    rect.SetOffsetMax({-30, -40});
    // Offsets run from the anchor corners to the rectangle's corners, so it spans 10 to 370 by 20
    // to 160. sizeDelta is offsetMax minus offsetMin, in x -30 - 10 = -40.
    ExpectRect(rect.ScreenRect(), {10, 20, 360, 140}, "insets");
    EXPECT_NEAR(rect.OffsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(rect.OffsetMax().y, -40, 1e-4f);
    EXPECT_NEAR(rect.SizeDelta().x, -40, 1e-4f);

    // The upper-right corner has to stay at (370, 160), so the size grows by the inset that is
    // removed.
    rect.SetOffsetMin({0, 0});
    ExpectRect(rect.ScreenRect(), {0, 0, 370, 160}, "left and bottom edges back");
}

TEST_F(UiLayoutTest, AnElementAnchoredToACornerFollowsTheScreenSize) {
    SceneObject& canvas = Canvas1to1();
    auto& rect = *UiSystem::CreateElement(canvas, "Badge").GetComponent<RectTransform>();
    rect.SetAnchors({1, 1}, {1, 1});
    rect.SetPivot({1, 1});
    rect.SetSizeDelta({50, 50});
    rect.SetAnchoredPosition({-10, -10});
    ExpectRect(rect.ScreenRect(), {340, 140, 50, 50}, "before");

    Screen::SetSize(800, 300);
    // No Layout call comes after the resize, so reading ScreenRect must pick up the new size by
    // itself. The left edge is 800 - 10 - 50 = 740.
    ExpectRect(rect.ScreenRect(), {740, 240, 50, 50}, "after a resize");
    EXPECT_NEAR(rect.AnchoredPosition().x, -10, 1e-4f);
    EXPECT_NEAR(rect.AnchoredPosition().y, -10, 1e-4f);

    // Changing the anchors keeps the anchored position, so the element jumps to the new anchor.
    rect.SetAnchors({0, 0}, {0, 0});
    // The pivot is still the upper-right corner and now lies at (-10, -10), which puts the 50 x 50
    // element off the screen.
    ExpectRect(rect.ScreenRect(), {-60, -60, 50, 50}, "re-anchored");
}

TEST_F(UiLayoutTest, MovingTheTransformMovesTheAnchoredPosition) {
    SceneObject& canvas = Canvas1to1();
    SceneObject& element = UiSystem::CreateElement(canvas, "Hint");
    auto& rect = *element.GetComponent<RectTransform>();
    rect.SetSizeDelta({20, 20});
    // What a tween on the local position or a world-space placement does.
    element.GetTransform().SetPosition({300, 50, 0});
    // This relies on the default centred anchors and pivot. The canvas centre is (200, 100), so
    // (300, 50) reads back as (100, -50).
    EXPECT_NEAR(rect.AnchoredPosition().x, 100, 1e-3f);
    EXPECT_NEAR(rect.AnchoredPosition().y, -50, 1e-3f);
    ExpectRect(rect.ScreenRect(), {290, 40, 20, 20}, "placed");
}

TEST_F(UiLayoutTest, ScreenPointToLocalPointIsRelativeToThePivotUnderAScaledCanvas) {
    Screen::SetSize(1080, 1920);
    SceneObject& canvas = UiSystem::CreateCanvas(scene, "Canvas");
    auto& scaler = *canvas.GetComponent<CanvasScaler>();
    scaler.SetReferenceResolution({540, 960});  // two pixels per canvas unit
    auto& rect = *UiSystem::CreateElement(canvas, "Button").GetComponent<RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({100, 40});
    rect.SetAnchoredPosition({10, 10});
    ExpectRect(rect.ScreenRect(), {20, 20, 200, 80}, "scaled");

    glm::vec2 local;
    // The conversion removes the canvas scale as well as the offset. The pivot is at pixel (20,
    // 20), so (120, 60) becomes (100 / 2, 40 / 2).
    ASSERT_TRUE(rect.ScreenPointToLocalPoint({120, 60}, local));
    EXPECT_NEAR(local.x, 50, 1e-3f);
    EXPECT_NEAR(local.y, 20, 1e-3f);
    EXPECT_TRUE(rect.ContainsScreenPoint({219, 99}));
    EXPECT_FALSE(rect.ContainsScreenPoint({221, 50}));
}

TEST_F(UiLayoutTest, ScalerBlendsWidthAndHeightFitOnALogScale) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    // For 2160 x 1920 the width and height ratios are 2 and 1. Averaging their logarithms gives
    // sqrt(2), where a linear blend would give 1.5. At 540 x 960 both ratios are 0.5, so the match
    // has no effect.
    const Case cases[] = {
        {{1080, 1920}, 0.0f, 1.0f}, {{1080, 1920}, 1.0f, 1.0f}, {{540, 960}, 0.3f, 0.5f},
        {{2160, 1920}, 0.0f, 2.0f}, {{2160, 1920}, 1.0f, 1.0f}, {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{2160, 1920}, 7.0f, 1.0f},  // match is clamped to [0, 1]
    };
    CanvasScaler scaler;
    scaler.SetReferenceResolution({1080, 1920});
    for (const Case& c : cases) {
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST_F(UiLayoutTest, CanvasFollowsTheScreenThroughItsScaler) {
    Screen::SetSize(2160, 1920);
    SceneObject& canvas = UiSystem::CreateCanvas(scene, "Canvas");
    canvas.GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.0f);
    UiSystem::Layout();
    auto& rect = *canvas.GetComponent<RectTransform>();
    // No reference resolution is set here, so the test depends on a default width of 1080: 2160 /
    // 1080 = 2.
    EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), 2.0f, 1e-5f);
    ExpectRect(rect.Rect(), {-540, -480, 1080, 960}, "canvas units");
    ExpectRect(rect.ScreenRect(), {0, 0, 2160, 1920}, "covers the screen");
}

TEST_F(UiLayoutTest, BadScalerDataFallsBackToOneWithOneErrorLine) {
    LogCapture log;
    CanvasScaler scaler;
    scaler.SetReferenceResolution({0, 1920});
    // A reference width of 0 gives no usable ratio. The second call shows that the error is logged
    // once, not again on every evaluation.
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({1080, 1920}), 1.0f);
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({1080, 1920}), 1.0f);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(UiLayoutTest, DataFilesAuthorRectTransformsAndClonesKeepThem) {
    SceneObject& canvas = Canvas1to1();
    auto element = SceneObject::Create("FromData");
    auto& rect = element->AddComponent<RectTransform>();
    const Json data = Json::parse(R"({"AnchorMin":[1,0],"AnchorMax":[1,0],"Pivot":[1,0],
                                      "AnchoredPosition":[-4,6],"SizeDelta":[30,10]})");
    JsonFieldReader reader(data, "test");
    rect.Reflect(reader);
    ASSERT_TRUE(reader.Ok());
    scene.Add(element, &canvas);
    // The fields were read before the element joined the canvas and must survive that. The right
    // edge is 400 - 4 = 396, so the left is 396 - 30 = 366.
    ExpectRect(rect.ScreenRect(), {366, 6, 30, 10}, "loaded");

    SceneObject& copy = scene.Instantiate(*element, &canvas);
    ExpectRect(copy.GetComponent<RectTransform>()->ScreenRect(), {366, 6, 30, 10}, "cloned");
}

}  // namespace

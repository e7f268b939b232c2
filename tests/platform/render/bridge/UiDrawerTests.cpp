// The UI drawer: what a small canvas turns into (batch items, no GL), and one hidden GL window that
// draws it and pauses on focus loss. GL parts skip when no GL ES context can be made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/gestures/Gestures.h"
#include "platform/log/Log.h"
#include "platform/render/AssetPath.h"
#include "platform/render/UiBatch.h"
#include "platform/render/bridge/UiDrawer.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CircularFill.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

using namespace Platform;

namespace {

constexpr glm::vec4 RED{1, 0, 0, 1};

// Setup resets the process-wide Time, Screen and UiSystem state that earlier tests may have
// changed. The 400 x 200 screen over a 200 x 100 reference gives a scale of exactly 2, so expected
// pixel values in these tests are canvas units doubled.
class UiDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Screen::Reset();
        Screen::SetSize(400, 200);
        UiSystem::Reset();
        // Reference 200 x 100 on a 400 x 200 screen: two pixels per canvas unit.
        canvas = &UiSystem::CreateCanvas(scene, "Canvas");
        auto* scaler = canvas->GetComponent<CanvasScaler>();
        scaler->SetMode(CanvasScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({200, 100});
    }
    void TearDown() override {
        // LoadFont changes what the static TextLabel::Measure returns. Setting an empty measurer
        // here keeps one test's font out of the next test's measurements.
        TextLabel::SetMeasurer({});
        Screen::Reset();
    }
    // An element of `size` canvas units whose lower-left corner sits at `lowerLeft` canvas units.
    SceneObject& Element(const char* name, glm::vec2 lowerLeft, glm::vec2 size,
                         SceneObject* parent = nullptr) {
        SceneObject& e = UiSystem::CreateElement(parent ? *parent : *canvas, name);
        auto* rect = e.GetComponent<RectTransform>();
        // Both anchors and the pivot sit at (0, 0), so the size delta is the element's whole size
        // and the anchored position is its offset from the parent's lower-left corner. With spread
        // anchors the size would depend on the parent as well.
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(lowerLeft);
        return e;
    }
    std::vector<UiItem> Draw() {
        UiBatch batch;
        // The 200 is the screen height in pixels. It must match SetUp, because it turns the
        // canvas's upward y into the batch's downward y.
        drawer.Draw(batch, 200.0f, &scene);
        return batch.Items();
    }

    Engine engine;
    // Initialised from engine, so it must stay declared after it: members are built in declaration
    // order.
    Scene& scene = engine.GetScene();
    SceneObject* canvas = nullptr;
    UiDrawer drawer;
};

TEST_F(UiDrawerTest, ImagesBecomeShapesInTopLeftPixelsWithScaledCorners) {
    auto& panel = Element("Panel", {10, 20}, {50, 30}).AddComponent<UiImage>();
    panel.SetShape(UiImageShape::RoundedRect);
    panel.SetCornerRadius(5);
    panel.SetColour(RED);
    Element("Dot", {100, 50}, {20, 10}).AddComponent<UiImage>().SetShape(UiImageShape::Circle);
    Element("Plain", {0, 0}, {10, 10}).AddComponent<UiImage>();

    const auto items = Draw();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Shape, UiShape::RoundedRect);
    // x 20, width 100, height 60; the top edge is 200 - (40 + 60) pixels from the top.
    EXPECT_EQ(items[0].Rect, glm::vec4(20, 100, 100, 60));
    // Corner radii scale with the canvas: 5 units x 2 = 10 pixels.
    EXPECT_FLOAT_EQ(items[0].Params.x, 10.0f);
    EXPECT_EQ(items[0].Colour, RED);
    EXPECT_EQ(items[1].Shape, UiShape::Ring);              // a circle is a full ring without a hole
    // The dot's box is 40 x 20 pixels with its lower-left corner at (200, 100), so its centre is
    // at x 220 and 200 - 110 = 90 from the top. A radius of 10 around that gives a square starting
    // at (210, 80).
    EXPECT_EQ(items[1].Rect, glm::vec4(210, 80, 20, 20));  // radius: half the shorter side
    EXPECT_FLOAT_EQ(items[1].Params.x, 0.0f);
    EXPECT_FLOAT_EQ(items[2].Params.x, 0.0f);
}

TEST_F(UiDrawerTest, CanvasGroupsFadeEverythingBelowThemAndInvisibleItemsAreSkipped) {
    // The group covers the whole canvas, so its children's positions read the same as canvas
    // positions.
    SceneObject& group = Element("Group", {0, 0}, {200, 100});
    group.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& a = Element("A", {0, 0}, {10, 10}, &group).AddComponent<UiImage>();
    a.SetColour({1, 1, 1, 0.5f});
    auto& hidden = Element("Hidden", {0, 0}, {10, 10}, &group).AddComponent<UiImage>();
    // Zero alpha yields no item at all, which leaves three: A, the fill's track and the fill
    // itself.
    hidden.SetAlpha(0.0f);
    auto& fill = Element("Fill", {50, 0}, {40, 40}, &group).AddComponent<CircularFill>();
    fill.SetThickness(5);
    fill.SetFillAmount(1.5f);  // drawn full, never more
    fill.SetTrackColour({0, 0, 0, 0.8f});

    const auto items = Draw();
    ASSERT_EQ(items.size(), 3u);
    // An image's own alpha and the group's multiply: 0.5 x 0.5 = 0.25. The track below follows the
    // same rule with 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(items[0].Colour.a, 0.25f);
    // Track first (group alpha only), then the fill.
    EXPECT_EQ(items[1].Shape, UiShape::Ring);
    EXPECT_FLOAT_EQ(items[1].Colour.a, 0.4f);
    EXPECT_FLOAT_EQ(items[2].Colour.a, 0.5f);
    EXPECT_FLOAT_EQ(items[2].Params.y, 1.0f);
    // Rect.z is the full width, twice the outer radius: 40 units x 2 = 80 pixels. The inner radius
    // in Params.x is (20 - 5) x 2 = 30 pixels.
    EXPECT_FLOAT_EQ(items[2].Rect.z, 80.0f);    // outer radius 20 units = 40 px
    EXPECT_FLOAT_EQ(items[2].Params.x, 30.0f);  // inner radius (20 - 5) units
}

TEST_F(UiDrawerTest, FillsStartWhereToldAndRunEitherWay) {
    struct Case {
        const char* name;
        bool clockwise;
        // Angles go in as degrees and come out as fractions of a turn, so 90 becomes 0.25. A
        // counter-clockwise fill is expressed by moving the start back by the amount: 0 - 0.25 =
        // -0.25, which is not wrapped to 0.75.
        float start, amount, expectedStart;
    };
    const Case cases[] = {
        {"clockwise from the top", true, 0.0f, 0.25f, 0.0f},
        {"clockwise from the right", true, 90.0f, 0.5f, 0.25f},
        {"counter-clockwise ends at the start", false, 0.0f, 0.25f, -0.25f},
    };
    for (const Case& c : cases) {
        UiSystem::Reset();
        SceneObject& e = Element(c.name, {0, 0}, {40, 40});
        auto& fill = e.AddComponent<CircularFill>();
        fill.SetClockwise(c.clockwise);
        fill.SetStartAngle(c.start);
        fill.SetFillAmount(c.amount);
        // The radial image must give the same Params as the ring, so both are set up alike and
        // checked in one loop. As a child of e it also goes away with it.
        auto& image = Element("wipe", {50, 0}, {40, 40}, &e).AddComponent<UiImage>();
        image.SetFillMethod(UiFillMethod::Radial360);
        image.SetFillClockwise(c.clockwise);
        image.SetFillStartAngle(c.start);
        image.SetFillAmount(c.amount);
        const auto items = Draw();
        ASSERT_EQ(items.size(), 2u) << c.name;  // no track: it is fully transparent
        for (const UiItem& item : items) {
            EXPECT_FLOAT_EQ(item.Params.y, c.amount) << c.name;
            EXPECT_FLOAT_EQ(item.Params.z, c.expectedStart) << c.name;
        }
        // Without this the next case would draw this case's two items too, and its size check
        // would fail.
        scene.DestroyImmediate(e);
    }
}

TEST_F(UiDrawerTest, MissingFontLogsOnceAndStillDrawsShapes) {
    LogCapture log;
    EXPECT_FALSE(drawer.LoadFont("no/such/font.ttf"));
    EXPECT_EQ(log.Errors().size(), 1u);
    Element("Label", {0, 0}, {100, 20}).AddComponent<TextLabel>().SetText("Level 1");
    Element("Box", {0, 0}, {10, 10}).AddComponent<UiImage>();
    // With no font loaded the label adds nothing, so the box is the only item.
    EXPECT_EQ(Draw().size(), 1u);
}

TEST_F(UiDrawerTest, TheFontBecomesTheLabelsMeasure) {
    if (ResolveAssetPath("fonts/ui.ttf").empty())
        GTEST_SKIP() << "fonts/ui.ttf not found (set VANTREL_ASSETS)";
    // Taken before LoadFont, while no measurer is set; afterwards the same call gives the font's
    // own width.
    const glm::vec2 estimate = TextLabel::Measure("iii", 40.0f);
    ASSERT_TRUE(drawer.LoadFont());
    const glm::vec2 narrow = TextLabel::Measure("iii", 40.0f), wide = TextLabel::Measure("WWW", 40.0f);
    EXPECT_NE(narrow.x, estimate.x);
    EXPECT_LT(narrow.x * 2.0f, wide.x);  // real glyph widths, not a fixed advance
    // Doubling the font size from 40 to 80 should double the width; the tolerance of 1 leaves room
    // for rounding.
    EXPECT_NEAR(TextLabel::Measure("WWW", 80.0f).x, wide.x * 2.0f, 1.0f);
    // Text of any size uses a bake at least as large, or the largest there is.
    EXPECT_GE(drawer.FontFor(30.0f)->PixelHeight(), 30.0f * 0.95f);
    // No bake reaches 1000 pixels, so the last entry of FONT_SIZES is used. This relies on the
    // sizes being listed in ascending order.
    EXPECT_EQ(drawer.FontFor(1000.0f)->PixelHeight(),
              UiDrawer::FONT_SIZES[std::size(UiDrawer::FONT_SIZES) - 1]);
}

// The game reads the bakes the build left next to the font; a damaged one is said once and that size is
// baked from the TrueType file instead, so text still draws.
TEST_F(UiDrawerTest, ADamagedBakeFallsBackToTheTrueTypeFont) {
    const std::string ttf = ResolveAssetPath("fonts/ui.ttf");
    if (ttf.empty()) GTEST_SKIP() << "fonts/ui.ttf not found (set VANTREL_ASSETS)";
    const auto dir = std::filesystem::temp_directory_path() / ("vantrel-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "fonts");
    std::filesystem::copy_file(ttf, dir / "fonts/ui.ttf", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / UiDrawer::BakedFontPath(UiDrawer::FONT_SIZES[0]), std::ios::binary) << "not a bake";
    const char* previous = std::getenv("VANTREL_ASSETS");
    const std::string saved = previous ? previous : "";
    ::setenv("VANTREL_ASSETS", dir.c_str(), 1);
    LogCapture log;
    const bool loaded = drawer.LoadFont();
    if (previous)
        ::setenv("VANTREL_ASSETS", saved.c_str(), 1);
    else
        ::unsetenv("VANTREL_ASSETS");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(drawer.FontFor(1.0f)->PixelHeight(), UiDrawer::FONT_SIZES[0]);
    // The size is rasterised from the font when first drawn, even with the file gone by then.
    auto* font = const_cast<Font*>(drawer.FontFor(1.0f));
    EXPECT_TRUE(font->AtlasPixels().empty());
    ASSERT_TRUE(font->LoadPixels());
    EXPECT_FALSE(font->AtlasPixels().empty());
}

// Everything below needs a GL ES context; one window for the whole group keeps it quick.
class WindowAppTest : public UiDrawerTest {
protected:
    // googletest runs this before each test, so each one gets its own app and window. A skip here
    // also skips the test body, while TearDown still runs.
    void SetUp() override {
        UiDrawerTest::SetUp();
        WindowApp::Options options;
        options.Hidden = true;
        options.Size = {400, 200};
        options.Samples = 1;
        app = std::make_unique<WindowApp>(engine);
        if (!app->Open(options)) GTEST_SKIP() << "no GL ES context: " << app->ErrorMessage();
    }
    void TearDown() override {
        // The app was built on the fixture's engine, so it goes first, before the shared state is
        // reset and the engine is destroyed.
        app.reset();
        UiDrawerTest::TearDown();
    }
    std::unique_ptr<WindowApp> app;
};

TEST_F(WindowAppTest, DrawsPanelsAndTextOverTheScene) {
    EXPECT_EQ(Screen::Size(), glm::vec2(400, 200));
    auto& panel = Element("Panel", {20, 20}, {160, 60}).AddComponent<UiImage>();
    panel.SetShape(UiImageShape::RoundedRect);
    panel.SetCornerRadius(20);
    panel.SetColour({0.1f, 0.1f, 0.6f, 1});
    auto& label = Element("Label", {20, 20}, {160, 60}).AddComponent<TextLabel>();
    label.SetText("HELLO");
    label.SetFontSize(30);
    label.SetColour({1, 1, 1, 1});

    app->Step(1.0f / 60.0f);
    const Image shot = app->Capture();
    ASSERT_EQ(shot.Width, 400);
    ASSERT_EQ(shot.Height, 200);
    // Panel body (left of the text), rounded-off corner, text pixels in the middle.
    const glm::u8vec4 body = shot.At(60, 100), corner = shot.At(42, 42);
    // The panel's 0.6 blue is about 153 of 255 and its 0.1 red about 26, so both bounds leave a
    // margin.
    EXPECT_GT(body.b, 120);
    EXPECT_LT(body.r, 60);
    EXPECT_FALSE(corner.b > 120 && corner.r < 60) << "the corner should be rounded off";
    int white = 0;
    for (int y = 70; y < 130; ++y)
        for (int x = 100; x < 300; ++x) {
            const glm::u8vec4 p = shot.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 200) << "no text drawn";
    // The panel and the five letters of HELLO account for six items.
    EXPECT_GE(app->Stats().UiItems, 6);
}

TEST_F(WindowAppTest, FocusLossStopsGameTimeAndMutesUntilFocusReturns) {
    WindowEvent lost;
    lost.Type = WindowEventType::FocusLost;
    app->HandleEvent(lost);
    EXPECT_TRUE(app->Paused());
    EXPECT_TRUE(app->Audio().IsMuted());
    // Frame takes no delta, unlike Step, so this shows the app itself supplying zero time while
    // paused, even for the unscaled clock.
    app->Frame();
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f);

    WindowEvent minimised;
    minimised.Type = WindowEventType::Minimised;
    // Lost focus and being minimised are separate reasons to pause. Regaining focus clears only
    // the first, and the app resumes once the window is restored too.
    app->HandleEvent(minimised);
    WindowEvent gained;
    gained.Type = WindowEventType::FocusGained;
    app->HandleEvent(gained);
    EXPECT_TRUE(app->Paused()) << "still minimised";
    WindowEvent restored;
    restored.Type = WindowEventType::Restored;
    app->HandleEvent(restored);
    EXPECT_FALSE(app->Paused());
    EXPECT_FALSE(app->Audio().IsMuted());
    app->Frame();
    app->Frame();
    EXPECT_GT(Time::DeltaTime(), 0.0f);
    // The cap keeps a long gap between frames from reaching the game as one big step.
    EXPECT_LE(Time::DeltaTime(), WindowApp::MAX_FRAME_DELTA);
}

TEST_F(WindowAppTest, PrimaryPointerClicksButtons) {
    SceneObject& e = Element("Button", {50, 25}, {100, 50});
    e.AddComponent<UiImage>();
    auto& button = e.AddComponent<Button>();
    WindowEvent down;
    down.Type = WindowEventType::PointerDown;
    down.Button = 1;
    // The button spans 100 to 300 by 50 to 150 pixels, so its centre is (200, 100) whichever way y
    // runs.
    down.Position = {200, 100};  // top-left pixels, the button's centre
    app->HandleEvent(down);
    // A frame is stepped after each event so the button sees press and release in separate frames.
    app->Step(1.0f / 60.0f);
    EXPECT_TRUE(button.IsHeld());
    // Copying the press keeps the same button and position, so the release lands where the press
    // did.
    WindowEvent up = down;
    up.Type = WindowEventType::PointerUp;
    app->HandleEvent(up);
    app->Step(1.0f / 60.0f);
    EXPECT_EQ(button.ClickCount(), 1);
    EXPECT_TRUE(Gestures::IsPointOverGui({200, 100}));
    // (5, 5) is on the canvas but outside the button, so a bare canvas does not count as GUI.
    EXPECT_FALSE(Gestures::IsPointOverGui({5, 5}));
}

}  // namespace

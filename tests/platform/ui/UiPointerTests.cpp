/*
 * Drives the UI with simulated pointer events and checks what they hit and what the widgets do in
 * response. A pointer position is matched against the raycast targets from front to back, and a
 * press on a graphic can be handled by a Button or Slider on the same object or on a parent.
 * CanvasGroups further up change alpha, interactability and blocking for what lies below them. The
 * remaining tests cover slider values, ring and image fill, draw order across canvases and label
 * sizing. UiSystem and Screen are static, so the fixture resets them both before and after each
 * test.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CircularFill.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

using namespace Platform;

namespace {

// A 400 x 200 screen with one canvas at one unit per pixel; elements are placed by their screen
// rectangle (lower-left anchors and pivot).
class UiPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Screen::Reset();
        Screen::SetSize(400, 200);
        UiSystem::Reset();
        // Created last, once the screen has its size and UiSystem has been reset, so that neither
        // step disturbs the canvas.
        canvas = &UiSystem::CreateCanvas(scene, "Canvas", nullptr, false);
    }
    // Runs before the engine member is destroyed, so UiSystem is reset while the scene's objects
    // still exist.
    void TearDown() override {
        UiSystem::Reset();
        Screen::Reset();
    }

    // With anchors and pivot at the lower-left corner, the anchored position is the element's own
    // lower-left corner and sizeDelta its full size, since the anchors span nothing.
    SceneObject& Element(SceneObject& parent, const char* name, UiRect onScreen) {
        SceneObject& e = UiSystem::CreateElement(parent, name);
        auto& rect = *e.GetComponent<RectTransform>();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetSizeDelta(onScreen.Size());
        // Positions are relative to the parent's lower-left corner; every parent here starts at (0, 0).
        rect.SetAnchoredPosition(onScreen.Position());
        return e;
    }
    UiImage& ImageAt(SceneObject& parent, const char* name, UiRect onScreen) {
        return Element(parent, name, onScreen).AddComponent<UiImage>();
    }
    // The image gives the button something the pointer can hit. Buttons made here add to the one
    // clicks counter, so a test with several of them sees the total.
    Button& ButtonAt(SceneObject& parent, const char* name, UiRect onScreen) {
        UiImage& image = ImageAt(parent, name, onScreen);
        Button& button = image.GetObject().AddComponent<Button>();
        button.OnClick.Subscribe(EventKey(this), [this] { ++clicks; });
        return button;
    }
    void Click(glm::vec2 down, glm::vec2 up) {
        UiSystem::PointerDown(down);
        UiSystem::PointerUp(up);
    }

    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject* canvas = nullptr;
    int clicks = 0;
};

TEST_F(UiPointerTest, CanvasGroupAlphaMultipliesDownTheHierarchy) {
    SceneObject& outer = Element(*canvas, "Outer", {0, 0, 400, 200});
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    SceneObject& inner = Element(outer, "Inner", {0, 0, 100, 100});
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.SetAlpha(0.5f);
    UiImage& image = ImageAt(inner, "Image", {0, 0, 10, 10});
    image.SetAlpha(0.8f);

    // The factors multiply: 0.5 outer * 0.5 inner * 0.8 image = 0.2.
    EXPECT_NEAR(image.EffectiveAlpha(), 0.2f, 1e-6f);
    EXPECT_NEAR(image.DisplayColour().a, 0.2f, 1e-6f);
    innerGroup.SetIgnoreParentGroups(true);
    // The outer group drops out, which leaves 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(image.EffectiveAlpha(), 0.4f, 1e-6f);
    innerGroup.SetEnabled(false);  // a disabled group counts for nothing, its ignore flag included
    // The number is the same as before but comes from the other group: the inner one is skipped
    // and the outer 0.5 applies again.
    EXPECT_NEAR(image.EffectiveAlpha(), 0.4f, 1e-6f);
    innerGroup.SetAlpha(3.0f);
    EXPECT_FLOAT_EQ(innerGroup.Alpha(), 1.0f);
}

TEST_F(UiPointerTest, PointerOverUiHitsDisplayedTargetsOnly) {
    UiImage& image = ImageAt(*canvas, "Image", {100, 50, 50, 50});
    TextLabel& label = Element(*canvas, "Label", {200, 50, 50, 50}).AddComponent<TextLabel>();
    label.SetText("LEVEL 1");

    EXPECT_TRUE(UiSystem::IsPointerOverUi({120, 70}));
    // The image covers x from 100 up to but not including 150, so 99 misses on the left and 150 on
    // the right.
    EXPECT_FALSE(UiSystem::IsPointerOverUi({99, 70}));
    EXPECT_FALSE(UiSystem::IsPointerOverUi({150, 70}));  // the right edge is outside
    EXPECT_FALSE(UiSystem::IsPointerOverUi({220, 70}));  // captions are not targets by default
    label.SetRaycastTarget(true);
    EXPECT_TRUE(UiSystem::IsPointerOverUi({220, 70}));

    image.SetAlpha(0.0f);  // transparent still catches the pointer
    EXPECT_TRUE(UiSystem::IsPointerOverUi({120, 70}));
    image.SetRaycastTarget(false);
    EXPECT_FALSE(UiSystem::IsPointerOverUi({120, 70}));
    image.SetRaycastTarget(true);
    image.GetObject().SetActive(false);
    EXPECT_FALSE(UiSystem::IsPointerOverUi({120, 70}));
    image.GetObject().SetActive(true);
    // The image's own object is active again here, so the miss comes from the inactive canvas
    // above it.
    canvas->SetActive(false);
    EXPECT_FALSE(UiSystem::IsPointerOverUi({120, 70}));
}

TEST_F(UiPointerTest, GroupThatDoesNotBlockRaycastsLetsThePointerThrough) {
    SceneObject& panel = Element(*canvas, "Panel", {0, 0, 400, 200});
    auto& group = panel.AddComponent<CanvasGroup>();
    // The panel has no graphic of its own, so this image is what the pointer hits, and the group
    // acts on it from the parent.
    ImageAt(panel, "Image", {0, 0, 100, 100});
    EXPECT_TRUE(UiSystem::IsPointerOverUi({10, 10}));
    group.SetBlocksRaycasts(false);
    EXPECT_FALSE(UiSystem::IsPointerOverUi({10, 10}));
    group.SetAlpha(0.0f);
    group.SetBlocksRaycasts(true);  // invisible but blocking: still over UI
    EXPECT_TRUE(UiSystem::IsPointerOverUi({10, 10}));
}

TEST_F(UiPointerTest, PointerDownAndUpOverAButtonClicksOnce) {
    Button& button = ButtonAt(*canvas, "Continue", {100, 50, 100, 40});
    button.GetObject().AddComponent<TextLabel>();  // a caption on the same object changes nothing

    // The two points differ but both lie on the button, which covers 100 to 200 by 50 to 90. A
    // click needs the same button under both, not the same point.
    Click({110, 60}, {190, 80});
    EXPECT_EQ(clicks, 1);
    Click({110, 60}, {300, 150});  // released elsewhere: no click
    EXPECT_EQ(clicks, 1);
    Click({300, 150}, {110, 60});  // pressed elsewhere: no click
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.ClickCount(), 1);
}

TEST_F(UiPointerTest, ButtonsThatCannotInteractSwallowThePressWithoutClicking) {
    Button& button = ButtonAt(*canvas, "Replay", {100, 50, 100, 40});
    button.SetInteractable(false);
    Click({110, 60}, {110, 60});
    // Press runs the click from code and obeys the same interactable rule as the pointer,
    // reporting through its result whether it clicked.
    EXPECT_FALSE(button.Press());
    EXPECT_EQ(clicks, 0);

    button.SetInteractable(true);
    // The group sits on the canvas, so the button is blocked by an ancestor while its own flag
    // stays true.
    auto& group = canvas->AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    Click({110, 60}, {110, 60});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(UiSystem::IsPointerOverUi({110, 60}));  // not interactable, still a UI element

    group.SetInteractable(true);
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, TheFrontMostTargetTakesThePress) {
    ButtonAt(*canvas, "Behind", {100, 50, 100, 40});
    UiImage& cover = ImageAt(*canvas, "Cover", {0, 0, 400, 200});  // a later sibling draws on top
    Click({110, 60}, {110, 60});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(UiSystem::Raycast({110, 60}), &cover);

    // A caption inside the button is a target of its own and passes the press up to the button.
    cover.GetObject().SetActive(false);
    SceneObject& buttonObject = *canvas->FindChild("Behind");
    // This rectangle is relative to the button, not the screen. On screen the caption covers the
    // button's area from (100, 50), so the click at (110, 60) lands on it.
    TextLabel& caption = Element(buttonObject, "Caption", {0, 0, 100, 40}).AddComponent<TextLabel>();
    caption.SetRaycastTarget(true);
    Click({110, 60}, {110, 60});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, HeldButtonShrinksUntilReleasedOrCancelled) {
    Button& button = ButtonAt(*canvas, "Play", {100, 50, 100, 40});
    button.SetPressedScale(0.9f);
    UiSystem::PointerDown({110, 60});
    EXPECT_TRUE(button.IsHeld());
    EXPECT_NEAR(button.GetTransform().LocalScale().x, 0.9f, 1e-6f);
    // Cancelling undoes the shrink as a release would but does not count as a click, even though
    // the pointer is still over the button.
    UiSystem::PointerCancel();
    EXPECT_FALSE(button.IsHeld());
    EXPECT_NEAR(button.GetTransform().LocalScale().x, 1.0f, 1e-6f);
    EXPECT_EQ(clicks, 0);

    UiSystem::PointerDown({110, 60});
    UiSystem::PointerDown({110, 60});  // a second down without an up starts over
    UiSystem::PointerUp({110, 60});
    EXPECT_EQ(clicks, 1);
    // A scale of 1 shows that the second press did not take the shrunken 0.9 as the size to return
    // to.
    EXPECT_NEAR(button.GetTransform().LocalScale().x, 1.0f, 1e-6f);
}

TEST_F(UiPointerTest, DestroyedButtonBetweenDownAndUpIsForgotten) {
    Button& button = ButtonAt(*canvas, "Gone", {100, 50, 100, 40});
    UiSystem::PointerDown({110, 60});
    // The button reference dangles from here on and must not be used again. The release that
    // follows has to cope with a pressed object that no longer exists.
    scene.DestroyImmediate(button.GetObject());
    UiSystem::PointerUp({110, 60});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(UiSystem::IsPointerDown());
}

TEST_F(UiPointerTest, SliderClampsAndNotifiesOnlyOnChange) {
    Slider& slider = Element(*canvas, "Progress", {0, 0, 200, 20}).AddComponent<Slider>();
    std::vector<float> seen;
    // The callback holds a reference to the local vector while the slider lives on in the
    // fixture's scene, so the value must not change after the test body ends.
    slider.OnValueChanged.Subscribe(EventKey(this), [&](float v) { seen.push_back(v); });

    struct Case {
        float set;
        float expected;
    };
    // NaN needs its own case because comparisons with it are false, so plain clamping may let it
    // through. It is expected to become the minimum, 0.
    const Case cases[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 1.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.expected) << c.set;
    }
    // Five sets give four notifications: the second 1.0, reached directly after 2.0 was clamped to
    // 1.0, changes nothing and stays silent.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.0f, 1.0f, 0.0f}));

    seen.clear();
    slider.SetValue(0.8f);
    slider.SetMaxValue(0.5f);  // the value moves with the bound and says so
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
    slider.SetValueWithoutNotify(0.1f);
    // The silent change to 0.1 is missing from the list, while the drop from 0.8 to the new
    // maximum is in it.
    EXPECT_EQ(seen, (std::vector<float>{0.8f, 0.5f}));

    slider.SetMinValue(0.0f);
    slider.SetMaxValue(10.0f);
    slider.SetWholeNumbers(true);
    slider.SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
    // The rounded value is the one normalised: 3 / 10, not 3.4 / 10.
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.3f);
}

TEST_F(UiPointerTest, SliderFillFollowsTheValueAndAPressDragsIt) {
    SceneObject& sliderObject = Element(*canvas, "Slider", {0, 0, 200, 20});
    // The slider object has no graphic, so the background catches the press and passes it up to
    // the slider.
    ImageAt(sliderObject, "Background", {0, 0, 200, 20});
    Slider& slider = sliderObject.AddComponent<Slider>();
    SceneObject& fillObject = UiSystem::CreateElement(sliderObject, "Fill");
    auto& fill = *fillObject.GetComponent<RectTransform>();
    // With no extra size the fill is exactly as wide as its anchor span, so at 0.5 it covers 100
    // of the 200 pixels.
    fill.SetSizeDelta({0, 0});
    slider.SetFillRect(Ref<RectTransform>(&fill));
    slider.SetValue(0.5f);
    EXPECT_FLOAT_EQ(fill.AnchorMax().x, 0.5f);
    EXPECT_NEAR(fill.ScreenRect().Width, 100.0f, 1e-3f);

    // The value follows the pointer's share of the slider's width: 50 / 200 = 0.25, then 150 / 200
    // = 0.75.
    UiSystem::PointerDown({50, 10});
    EXPECT_NEAR(slider.Value(), 0.25f, 1e-5f);
    UiSystem::PointerMove({150, 10});
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-5f);
    // The release position counts too, even outside the slider: 500 / 200 is clamped to 1.
    UiSystem::PointerUp({500, 10});
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    UiSystem::PointerMove({0, 10});  // released: no longer follows
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
}

TEST_F(UiPointerTest, CircularFillKeepsWhatItIsGivenAndDrawsAClampedRing) {
    CircularFill& ring = Element(*canvas, "Energy", {0, 0, 100, 80}).AddComponent<CircularFill>();
    ring.SetThickness(10);
    ring.SetFillAmount(1.5f);
    // The ring stores the amount unclamped and limits it for display, unlike UiImage below, which
    // clamps when it is set.
    EXPECT_FLOAT_EQ(ring.FillAmount(), 1.5f);
    EXPECT_FLOAT_EQ(ring.DisplayedFill(), 1.0f);
    ring.SetFillAmount(0.5f);
    EXPECT_FLOAT_EQ(ring.DisplayedFill(), 0.5f);
    // The outer radius is half the shorter side, 80 / 2 = 40, and the inner one is that minus the
    // thickness of 10.
    EXPECT_FLOAT_EQ(ring.OuterRadius(), 40.0f);
    EXPECT_FLOAT_EQ(ring.InnerRadius(), 30.0f);

    UiImage& image = ImageAt(*canvas, "Wipe", {0, 0, 10, 10});
    image.SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image.FillAmount(), 1.0f);
}

TEST_F(UiPointerTest, GraphicsComeInDrawOrderAcrossCanvases) {
    UiImage& low = ImageAt(*canvas, "Low", {0, 0, 10, 10});
    SceneObject& overlay = UiSystem::CreateCanvas(scene, "Overlay", nullptr, false);
    overlay.GetComponent<Canvas>()->SetSortOrder(5);
    UiImage& top = ImageAt(overlay, "Top", {0, 0, 10, 10});
    SceneObject& background = UiSystem::CreateCanvas(scene, "Background", nullptr, false);
    background.GetComponent<Canvas>()->SetSortOrder(-1);
    UiImage& bottom = ImageAt(background, "Bottom", {0, 0, 10, 10});

    // The canvases were created in a different order from their sort order, so creation order
    // alone would fail here. Graphics runs from back to front and RaycastAll from front to back.
    EXPECT_EQ(UiSystem::Graphics(), (std::vector<UiGraphic*>{&bottom, &low, &top}));
    EXPECT_EQ(UiSystem::RaycastAll({5, 5}), (std::vector<UiGraphic*>{&top, &low, &bottom}));
}

TEST_F(UiPointerTest, AutoSizedLabelPicksTheLargestFittingSize) {
    TextLabel& label = Element(*canvas, "Title", {0, 0, 110, 100}).AddComponent<TextLabel>();
    label.SetText("ABCD");
    label.SetFontSize(30);
    EXPECT_FLOAT_EQ(label.ResolvedFontSize(), 30.0f);
    label.SetAutoSize(true);
    label.SetFontSizeRange(10, 80);
    TextLabel::SetMeasurer([](std::string_view text, float size) {
        return glm::vec2(static_cast<float>(text.size()) * size * 0.5f, size);
    });
    EXPECT_FLOAT_EQ(label.ResolvedFontSize(), 55.0f);  // 4 glyphs * 55 / 2 = 110
    label.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // 26 characters need 26 * 10 / 2 = 130 even at the minimum, more than the 110 available.
    EXPECT_FLOAT_EQ(label.ResolvedFontSize(), 10.0f);  // nothing fits: the minimum
    // The measurer is static and would carry over into later tests. The checks above are EXPECTs,
    // so this line is reached even when one fails.
    TextLabel::SetMeasurer({});
}

}  // namespace

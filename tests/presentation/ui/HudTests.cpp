// The HUD widgets and pop-up panels on a UI built in code: level labels, energy ring and multiplier
// pulse, the progress bar, combo and "perfect" pop-ups with their throttles, and the tutorial hint
// that follows a world object.
#include <set>

#include "UiFixture.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CircularFill.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/ComboPanel.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/PerfectFx.h"
#include "presentation/ui/PerfectPanel.h"
#include "presentation/ui/TutorialPanel.h"

using namespace PresentationTests;
using Pellomar::FX::ComboFx;
using Pellomar::UI::GameUI;
using Pellomar::UI::Panels::ComboPanel;
using Pellomar::UI::Panels::PerfectPanel;
using Pellomar::UI::Panels::TutorialPanel;

namespace {

// The tests add objects and components first, fill their fields through Configure using object
// paths, and only then call AddToScene; the widgets are driven and read after that. Run lets a
// stretch of time pass, while engine.Frame advances by one frame of a chosen length.
class Hud : public UiFixture {
protected:
    // Pop-ups below a panel other than its template, in child order.
    template <class T>
    static std::vector<T*> PopUps(Platform::SceneObject& panel, const T* templ) {
        std::vector<T*> out;
        for (auto& child : panel.Children())
            if (auto* c = child->GetComponent<T>(); c && c != templ && !child->IsMarkedForDestruction())
                out.push_back(c);
        return out;
    }
};

}  // namespace

TEST_F(Hud, LevelLabelsEnergyRingAndMultiplierTexts) {
    auto& ui = root->AddComponent<GameUI>();
    Add<Platform::TextLabel>("Level");
    Add<Platform::TextLabel>("LevelShadow");
    auto& energy = Add<Pellomar::UI::EnergyUI>("Energy");
    auto& ring = Add<Platform::CircularFill>("Ring");
    auto& multiplier = Add<Platform::TextLabel>("Multiplier");
    Configure(energy, {{"EnergyCircle", "Ring"}, {"MultiplierTexts", {"Multiplier"}}});
    Configure(ui, {{"LevelTexts", {"Level", "LevelShadow"}}, {"EnergyUI", "Energy"}});
    AddToScene();

    ui.SetCurrentLevel(7);
    for (auto& label : ui.LevelTexts()) EXPECT_EQ(label->Text(), "LEVEL 7");
    ui.SetCurrentLevel(12);
    EXPECT_EQ(ui.LevelLabelText(), "LEVEL 12");

    // Energy is divided by 100 to give the fill: 50 gives 0.5, 150 gives 1.5 and -10 gives -0.1,
    // so neither end is clipped on the way to the ring.
    const std::pair<float, float> energies[] = {{50, 0.5f}, {150, 1.5f}, {-10, -0.1f}};
    for (auto [value, fill] : energies) {
        ui.SetEnergy(value);
        EXPECT_FLOAT_EQ(ring.FillAmount(), fill) << value << " is passed on unclamped";
    }
    ui.InitLevelProgress();
    EXPECT_EQ(ring.FillAmount(), 0.0f);
    ui.SetMultiplier(3);
    EXPECT_EQ(multiplier.Text(), "x3");
}

TEST_F(Hud, TheMultiplierPulseGrowsAndShrinksBackAndRestartsFromOne) {
    auto& energy = Add<Pellomar::UI::EnergyUI>("Energy");
    // The duration covers one leg of the pulse. With linear easing, growth from 1 to 1.2 takes 0.2
    // s and stands at 1.1 after 0.1 s; the shrink takes another 0.2 s.
    Configure(energy, {{"NewMultiplierAnimationDuration", 0.2}, {"NewMultiplierAnimationEase", "Linear"}});
    AddToScene();
    energy.Init();
    auto& t = energy.GetTransform();

    energy.StartBiggerMultiplierAnimation();
    Run(0.1f);
    EXPECT_NEAR(t.LocalScale().x, 1.1f, 0.02f);
    // Restarted halfway through the growth. Had the new pulse begun at the current 1.1, its peak
    // and its resting size could both drift upwards.
    energy.StartBiggerMultiplierAnimation();
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f)) << "a new pulse starts from 1";
    Run(0.2f);
    EXPECT_NEAR(t.LocalScale().x, 1.2f, 0.02f);
    EXPECT_NEAR(t.LocalScale().y, 1.2f, 0.02f);
    EXPECT_FLOAT_EQ(t.LocalScale().z, 1.0f);
    Run(0.3f);
    EXPECT_NEAR(t.LocalScale().x, 1.0f, 1e-4f) << "two yoyo loops end where they began";
}

TEST_F(Hud, ProgressBarSnapsToFullAndShowsItsFillAboveTheThreshold) {
    auto& bar = Add<Pellomar::UI::FailProgressUI>("Progress");
    bar.GetObject().AddComponent<Platform::CanvasGroup>();
    auto& slider = Add<Platform::Slider>("Slider");
    auto& fill = Child("Fill");
    Configure(bar, {{"ProgressSlider", "Slider"},
                    {"SliderFill", "Fill"},
                    {"ShowFillAreaThreshold", 0.25},
                    {"ShowDuration", 0.4}});
    AddToScene();
    bar.Init();
    EXPECT_EQ(bar.Group()->Alpha(), 0.0f);
    EXPECT_EQ(slider.Value(), 0.0f);

    // This value is still a float just below 1, so the exact comparison passes only if the bar
    // rounds it up to full.
    bar.SetProgress(0.9999999f);
    EXPECT_EQ(slider.Value(), 1.0f);
    // The threshold itself does not count as above it: 0.25 hides the fill and 0.2501 shows it.
    // Going back to 0.1 checks that a fill once shown is hidden again.
    const std::pair<float, bool> fills[] = {{0.25f, false}, {0.2501f, true}, {0.1f, false}};
    for (auto [progress, shown] : fills) {
        bar.SetProgress(progress);
        EXPECT_EQ(fill.ActiveSelf(), shown) << progress;
    }

    // With game time stopped, a fade on scaled time would stay at 0. The scale is global, so it is
    // put back at the end for the tests that follow.
    Platform::Time::SetTimeScale(0.0f);
    bar.Show();
    Run(0.5f);
    EXPECT_FLOAT_EQ(bar.Group()->Alpha(), 1.0f) << "fades on real time";
    Platform::Time::SetTimeScale(1.0f);
}

TEST_F(Hud, ComboPopUpsAreThrottledOnGameTimeAndRemoveThemselves) {
    auto& ui = root->AddComponent<GameUI>();
    auto& panel = Add<ComboPanel>("Combo");
    auto& templ = Add<ComboFx>("ComboFx", &panel.GetObject());
    Add<Platform::TextLabel>("Text", &templ.GetObject());
    Configure(templ, {{"ComboTextField", "Combo/ComboFx/Text"}});
    Configure(panel, {{"ComboFxTemplate", "Combo/ComboFx"}, {"MinDelayBetweenShow", 0.5}});
    engine.Frame(0.25f);
    AddToScene();
    EXPECT_FALSE(templ.GetObject().ActiveSelf());
    (void)ui;

    panel.ShowCombo(2);
    EXPECT_TRUE(PopUps(panel.GetObject(), &templ).empty()) << "too soon after the UI was made";
    // A wait equal to the minimum is accepted. Frame lengths of 0.25 and 0.5 have exact binary
    // values, so the limit can be hit without a rounding error.
    engine.Frame(0.5f);  // exactly the minimum delay
    panel.ShowCombo(3);
    auto shown = PopUps(panel.GetObject(), &templ);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetObject().Name(), "ComboFx");
    EXPECT_TRUE(shown[0]->GetObject().ActiveSelf());
    EXPECT_EQ(shown[0]->ComboTextField->Text(), "x3");

    engine.Frame(0.25f);
    panel.ShowCombo(4);
    EXPECT_EQ(PopUps(panel.GetObject(), &templ).size(), 1u);
    engine.Frame(0.4f);  // 0.65 s after the pop-up; a refused call does not restart the wait
    panel.ShowCombo(5);
    EXPECT_EQ(PopUps(panel.GetObject(), &templ).size(), 1u) << "the first one is gone after 0.6 s";
    // The count alone could not tell the old pop-up from a new one; the text shows that x3 has
    // gone and x5 took its place.
    EXPECT_EQ(PopUps(panel.GetObject(), &templ)[0]->ComboTextField->Text(), "x5");
}

TEST_F(Hud, PerfectPopUpsShowEveryTextVariantOnceBeforeRepeating) {
    root->AddComponent<GameUI>();
    auto& panel = Add<PerfectPanel>("Perfect");
    // The template lives outside the panel, in a holder that is switched off below, so whatever
    // PopUps finds under the panel is a copy.
    auto& holder = Child("Templates");
    auto& templ = Add<Pellomar::UI::PerfectFx>("PerfectFx", &holder);
    templ.GetObject().AddComponent<Platform::CanvasGroup>();
    auto& texts = Child("Texts", &templ.GetObject());
    for (const char* name : {"Great", "Perfect", "Wow"}) Child(name, &texts);
    Configure(templ, {{"TextsRoot", "Templates/PerfectFx/Texts"}});
    Configure(panel, {{"PerfectFxTemplate", "Templates/PerfectFx"}, {"MinDelayBetweenShow", 0.0}});
    holder.SetActive(false);
    AddToScene();
    EXPECT_TRUE(panel.IsOpened());

    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) panel.ShowPerfect();
    auto shown = PopUps(panel.GetObject(), static_cast<Pellomar::UI::PerfectFx*>(nullptr));
    ASSERT_EQ(shown.size(), 3u);
    // Three pop-ups with exactly one visible text apiece and three different names between them
    // mean that no variant came twice in the first round. The order of the variants is left open.
    for (auto* fx : shown) {
        int visible = 0;
        for (auto& child : fx->TextsRoot->GetObject().Children())
            if (child->ActiveSelf()) {
                ++visible;
                seen.insert(child->Name());
            }
        EXPECT_EQ(visible, 1);
    }
    EXPECT_EQ(seen.size(), 3u);

    const float startY = shown[0]->GetTransform().LocalPosition().y;
    // At 0.3 s the pop-up has risen but is only about to fade, hence the margin down to 0.9 for a
    // frame of fading. By 0.7 s all three have removed themselves.
    Run(0.3f);
    EXPECT_GT(shown[0]->GetTransform().LocalPosition().y, startY);
    EXPECT_GT(shown[0]->GetObject().GetComponent<Platform::CanvasGroup>()->Alpha(), 0.9f)
        << "fading starts at 0.3 s";
    Run(0.4f);
    EXPECT_TRUE(PopUps(panel.GetObject(), static_cast<Pellomar::UI::PerfectFx*>(nullptr)).empty());
}

TEST_F(Hud, TheInteractionHintFollowsItsTargetUntilThePanelIsShownAgain) {
    Platform::Screen::SetSize(1080, 1920);
    // The camera and the UI are told the screen size separately. The two must agree, since the
    // expected hint position projects with one and converts with the other.
    Platform::RenderCamera::SetScreenSize({1080, 1920});
    auto& ui = root->AddComponent<GameUI>();
    auto& panel = Add<TutorialPanel>("Tutorial");
    Add<Platform::RectTransform>("Tap", &panel.GetObject());
    Add<Platform::RectTransform>("Swipe", &panel.GetObject());
    auto& hint = Add<Platform::RectTransform>("Point", &panel.GetObject());
    auto& camera = Add<Platform::RenderCamera>("Camera");
    camera.GetTransform().SetPosition({0, 0, -10});
    auto& target = Child("Target");
    target.GetTransform().SetPosition({1, 2, 0});
    Configure(panel, {{"Camera", "Camera"},
                      {"TapToStart", "Tutorial/Tap"},
                      {"SwipeRight", "Tutorial/Swipe"},
                      {"InteractionTutorial", "Tutorial/Point"}});
    AddToScene();
    // Works out the position afresh from the camera and target as they are at the call, so the
    // same check serves before and after a move. The depth is kept in z.
    auto expected = [&] {
        const glm::vec3 p = camera.WorldToScreenPoint(target.GetTransform().Position());
        const glm::vec2 s = Platform::Screen::FromTopLeft({p.x, p.y});
        return glm::vec3(s.x, s.y, p.z);
    };

    ui.Show<TutorialPanel>(false);
    panel.ShowTapToStart();
    EXPECT_TRUE(panel.IsTapToStartShown());
    EXPECT_FALSE(panel.IsSwipeRightShown());
    panel.ShowInteractionTutorial(&target.GetTransform());
    EXPECT_TRUE(panel.IsInteractionShown());
    EXPECT_FALSE(panel.IsTapToStartShown());
    EXPECT_EQ(hint.GetTransform().Position(), expected()) << "placed at once";

    camera.GetTransform().SetPosition({2, 0, -10});
    Run(1.0f / 60.0f);
    EXPECT_EQ(hint.GetTransform().Position(), expected()) << "and kept over the target";

    panel.Show();
    const glm::vec3 before = hint.GetTransform().Position();
    camera.GetTransform().SetPosition({-3, 0, -10});
    Run(1.0f / 60.0f);
    EXPECT_EQ(hint.GetTransform().Position(), before) << "showing the panel forgets the target";
    Platform::Screen::Reset();
}

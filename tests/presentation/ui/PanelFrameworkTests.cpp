// The panel framework on a UI built in code: registration and exact-type lookup, showing and hiding
// with and without an animation table, the table's delays, durations and completions, and the button
// wrapper.
#include <algorithm>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "presentation/ui/BaseButton.h"
#include "presentation/ui/BaseGameUI.h"
#include "presentation/ui/ComboPanel.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/UIAnimations.h"

using namespace PresentationTests;
using Pellomar::UI::BaseGameUI;
using Pellomar::UI::MenuPanel;
using Pellomar::UI::Animations::UIAnimationEvent;
using Pellomar::UI::Animations::UIAnimationInfo;
using Pellomar::UI::Animations::UIAnimations;

namespace {

// Panels are created by type inside AddComponent, so the fixture cannot hand them its log; they
// reach it through this pointer. It is set only between SetUp and TearDown, and a PanelA or PanelB
// shown or hidden outside that span would dereference null.
std::vector<std::string>* journal = nullptr;

// Panels that write what happens to them into the test's journal.
class PanelA : public MenuPanel {
public:
    void Show() override {
        journal->push_back("show " + GetObject().Name());
        MenuPanel::Show();
    }
    void Hide() override {
        journal->push_back("hide " + GetObject().Name());
        MenuPanel::Hide();
    }

protected:
    void OnAnimationPlayed(const std::string& eventName) override {
        journal->push_back("played " + eventName);
    }
};
// Derived from PanelA so that a lookup by exact type gives a different answer from one that
// accepts subclasses.
class PanelB : public PanelA {};
// Writes nothing to the journal. One test uses it as a type with no panel in the UI, another as a
// panel whose group never blocks touches.
class PanelC : public MenuPanel {};

class Panels : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        journal = &log;
    }
    // The base teardown comes first, while the journal is still set, so a panel that is shown or
    // hidden during it can still write.
    void TearDown() override {
        UiFixture::TearDown();
        journal = nullptr;
    }

    // A table on the panel's own object with one event that triggers the panel's animator.
    static UIAnimations& Table(MenuPanel& panel, std::vector<UIAnimationEvent> events) {
        auto& table = panel.GetObject().AddComponent<UIAnimations>();
        table.animations = std::move(events);
        return table;
    }
    // The trigger is "Show" whatever the event is called, so a "Hide" or "Pop" event also moves
    // the animator by that trigger. The total duration belongs to the event and times its
    // completion; the delay belongs to the single entry and holds back only its trigger.
    static UIAnimationEvent Event(const std::string& name, float total, float delay = 0.0f,
                                  const char* animator = ".") {
        UIAnimationEvent e;
        e.eventName = name;
        e.totalDuration = total;
        UIAnimationInfo info;
        info.animatorPath = animator;
        info.trigger = "Show";
        info.delay = delay;
        e.animations.push_back(info);
        return e;
    }

    std::vector<std::string> log;
    std::function<void()> Note(const std::string& what) {
        return [this, what] { log.push_back(what); };
    }
};

}  // namespace

TEST_F(Panels, TheRootRegistersEveryPanelClosedAndFindsThemByExactType) {
    auto& ui = root->AddComponent<BaseGameUI>();
    auto& hidden = Child("Hidden");
    hidden.SetActive(false);
    auto& a = Add<PanelA>("A");
    auto& b = Add<PanelB>("B", &hidden);  // inactive parents do not hide a panel from the root
    auto& combo = Add<Pellomar::UI::Panels::ComboPanel>("Combo");
    AddToScene();

    ASSERT_EQ(ui.Panels().size(), 3u);
    // B is added after A, yet comes first because its parent was created before A: panels are
    // listed in the order of the tree, not of their creation.
    EXPECT_EQ(ui.Panels()[0].Get(), &b) << "hierarchy order";
    EXPECT_EQ(ui.Panels()[1].Get(), &a);
    EXPECT_FALSE(a.IsOpened());
    EXPECT_FALSE(b.IsOpened());
    EXPECT_TRUE(combo.IsOpened()) << "the combo panel reopens itself";

    EXPECT_EQ(ui.Get<PanelA>(), &a) << "a derived panel does not answer for its base";
    EXPECT_EQ(ui.Get<PanelB>(), &b);
    EXPECT_EQ(ui.Get<PanelC>(), nullptr);
    EXPECT_EQ(ui.Get<MenuPanel>(), nullptr);
}

TEST_F(Panels, ShowClosingOthersHidesEveryOpenPanelTheRequestedOneIncluded) {
    auto& ui = root->AddComponent<BaseGameUI>();
    Add<PanelA>("A");
    Add<PanelB>("B");
    AddToScene();
    ui.Show<PanelA>(false);
    ui.Show<PanelB>(false);
    log.clear();

    // A is already open, so it is hidden like the rest and then shown. Without tables the hides
    // finish inside the call, in list order and all before the show.
    EXPECT_NE(ui.Show<PanelA>(true), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"hide A", "hide B", "show A"}));
    EXPECT_TRUE(ui.Get<PanelA>()->IsOpened());
    EXPECT_FALSE(ui.Get<PanelB>()->IsOpened());
}

TEST_F(Panels, HideAllIsImmediateSparesTheExceptedTypeAndTheAlwaysOpenPanels) {
    auto& ui = root->AddComponent<BaseGameUI>();
    auto& a = Add<PanelA>("A");
    auto& b = Add<PanelB>("B");
    auto& combo = Add<Pellomar::UI::Panels::ComboPanel>("Combo");
    Table(a, {Event("Hide", 0.5f)});
    AddToScene();
    ui.Show<PanelA>(false);
    ui.Show<PanelB>(false);

    ui.HideAll(std::type_index(typeid(PanelB)));
    EXPECT_FALSE(a.IsOpened()) << "no hide animation is waited for";
    EXPECT_TRUE(b.IsOpened());
    ui.HideAll();
    EXPECT_FALSE(b.IsOpened());
    EXPECT_TRUE(combo.IsOpened());
    log.clear();
    Run(1.0f);
    EXPECT_TRUE(log.empty()) << "and no completion follows";
}

TEST_F(Panels, WithoutATableShowReportsNoDurationAndHideFinishesInTheSameCall) {
    root->AddComponent<BaseGameUI>();
    auto& panel = Add<PanelA>("A");
    auto& animator = CountingAnimator(panel.GetObject());
    auto& noShowParameter = Add<Platform::Animator>("Plain", &panel.GetObject());
    auto other = std::make_shared<Platform::AnimatorController>();
    other->Parameters = {{"Other", Platform::AnimatorParameterType::Trigger, 0.0f}};
    noShowParameter.SetController(other);
    AddToScene();

    // -1 stands for "no duration" and comes back for a closed panel as well as for one without a
    // table, so the return value alone does not tell whether anything was hidden.
    EXPECT_EQ(panel.HideAnimated(Note("closed-hide")), -1.0f);
    EXPECT_TRUE(log.empty()) << "a closed panel neither hides nor calls back";

    EXPECT_EQ(panel.ShowAnimated(Note("shown")), -1.0f);
    EXPECT_TRUE(panel.IsOpened());
    Run(0.1f);
    EXPECT_EQ(animator.CurrentStateName(), "Shown1") << "the trigger went to the animator that has it";
    EXPECT_TRUE(errors.empty()) << "animators without the parameter are skipped quietly";

    log.clear();
    EXPECT_EQ(panel.HideAnimated(Note("hidden")), -1.0f);
    // Hiding without a table calls Hide and then the completion before returning, so callers must
    // expect their callback to run inside HideAnimated. Showing is different: its completion is
    // dropped.
    EXPECT_EQ(log, (std::vector<std::string>{"hide A", "hidden"}));
    EXPECT_FALSE(panel.IsOpened());
    Run(1.0f);
    EXPECT_EQ(log.size(), 2u) << "the show completion never runs on this path";
}

TEST_F(Panels, ATableReportsTheDurationAndCompletesOnRealTime) {
    root->AddComponent<BaseGameUI>();
    auto& panel = Add<PanelA>("A");
    CountingAnimator(panel.GetObject());
    auto& table = Table(panel, {Event("Show", 0.5f), Event("Hide", 0.25f)});
    AddToScene();
    Platform::Time::SetTimeScale(0.0f);  // panel timings ignore the game clock

    // Good for one playing only: the log of the hide below has no second "once".
    panel.OnPlayed(Note("once"));
    EXPECT_FLOAT_EQ(panel.ShowAnimated(Note("shown")), 0.5f);
    EXPECT_TRUE(panel.IsOpened());
    EXPECT_EQ(table.CurrentAnimation(), "Show");
    // Just short of the 0.5 s total, so nothing but the opening itself may be logged. The next
    // step crosses the total, and then the OnPlayed callback runs first, the caller's completion
    // second and OnAnimationPlayed last.
    Run(0.45f);
    EXPECT_EQ(log, (std::vector<std::string>{"show A"}));
    Run(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"show A", "once", "shown", "played Show"}));
    EXPECT_EQ(table.CurrentAnimation(), "");

    log.clear();
    // The panel's own Hide is called when the 0.25 s are over, just before the completion; until
    // then the panel counts as open.
    EXPECT_FLOAT_EQ(panel.HideAnimated(Note("hidden")), 0.25f);
    EXPECT_TRUE(panel.IsOpened()) << "visible while the hide plays";
    Run(0.3f);
    EXPECT_EQ(log, (std::vector<std::string>{"hide A", "hidden", "played Hide"}));
    EXPECT_FALSE(panel.IsOpened());
    Platform::Time::SetTimeScale(1.0f);
}

TEST_F(Panels, APanelOnItsWayOutLetsTouchesThroughAndBlocksAgainWhenShown) {
    root->AddComponent<BaseGameUI>();
    auto& plain = Add<PanelA>("A");
    auto& grouped = Add<PanelB>("B");
    auto& groupOfB = grouped.GetObject().AddComponent<Platform::CanvasGroup>();
    Table(plain, {Event("Show", 0.2f), Event("Hide", 0.25f)});
    Table(grouped, {Event("Show", 0.2f), Event("Hide", 0.25f)});
    auto& passing = Add<PanelC>("C");
    // The three panels cover one without a group, one with a blocking group and one whose group
    // was set not to block. The last shows that a hide followed by a show restores the former
    // setting rather than switching blocking on.
    passing.GetObject().AddComponent<Platform::CanvasGroup>().SetBlocksRaycasts(false);
    Table(passing, {Event("Show", 0.2f), Event("Hide", 0.25f)});
    AddToScene();
    for (MenuPanel* panel : std::initializer_list<MenuPanel*>{&plain, &grouped, &passing})
        panel->ShowAnimated();
    Run(0.3f);
    EXPECT_TRUE(Platform::CanvasGroup::AllowsRaycasts(plain.GetObject()) &&
                Platform::CanvasGroup::AllowsRaycasts(grouped.GetObject()));

    for (MenuPanel* panel : std::initializer_list<MenuPanel*>{&plain, &grouped, &passing})
        panel->HideAnimated();
    Run(0.1f);
    ASSERT_TRUE(plain.IsOpened() && grouped.IsOpened()) << "still fading out";
    EXPECT_FALSE(Platform::CanvasGroup::AllowsRaycasts(plain.GetObject())) << "a swipe goes to the field";
    EXPECT_FALSE(Platform::CanvasGroup::AllowsRaycasts(grouped.GetObject()));

    // Shown again mid-hide: it catches touches again, and a group that never blocked still does not.
    for (MenuPanel* panel : std::initializer_list<MenuPanel*>{&plain, &grouped, &passing})
        panel->ShowAnimated();
    // Checked with no time in between: blocking returns within the ShowAnimated call, not at the
    // end of the show animation.
    EXPECT_TRUE(Platform::CanvasGroup::AllowsRaycasts(plain.GetObject()));
    EXPECT_TRUE(groupOfB.BlocksRaycasts());
    EXPECT_FALSE(Platform::CanvasGroup::AllowsRaycasts(passing.GetObject()));
}

TEST_F(Panels, NegativeOrMissingEventsReportWithoutCompletion) {
    root->AddComponent<BaseGameUI>();
    auto& panel = Add<PanelA>("A");
    CountingAnimator(panel.GetObject());
    auto& table = Table(panel, {Event("Show", 0.5f), Event("Hide", -0.5f), Event("Pulse", -2.0f)});
    AddToScene();
    panel.ShowAnimated();
    EXPECT_EQ(table.CurrentAnimation(), "Show");

    // The duration comes back unchanged, negative sign included, and the completion is never run.
    EXPECT_FLOAT_EQ(panel.TriggerAnimations("Pulse", Note("pulse")), -2.0f);
    EXPECT_EQ(table.CurrentAnimation(), "") << "a negative duration empties the current animation";
    EXPECT_EQ(panel.TriggerAnimations("Unknown", Note("unknown")), -1.0f);
    EXPECT_TRUE(errors.empty()) << "an unknown event name is no error";

    log.clear();
    // Unlike the bare trigger above, a hide does run its completion despite the negative duration,
    // because the panel must not stay open waiting for an end that never comes.
    EXPECT_FLOAT_EQ(panel.HideAnimated(Note("hidden")), -0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"hide A", "hidden"})) << "a negative hide closes at once";
    Run(1.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pulse") + std::count(log.begin(), log.end(), "unknown"), 0);
}

TEST_F(Panels, ARepeatedDelayedInfoSetsItsTriggerOnce) {
    root->AddComponent<BaseGameUI>();
    auto& panel = Add<PanelA>("A");
    auto& animator = CountingAnimator(panel.GetObject());
    auto& table = Table(panel, {Event("Pop", 0.0f, 0.2f)});
    AddToScene();
    // Plain Show opens the panel without touching the animator, which therefore still stands in
    // Idle while the delayed trigger is pending.
    panel.Show();
    table.TriggerAnimations("Pop");
    Run(0.1f);
    table.TriggerAnimations("Pop");
    // The first call was due at 0.2 s and the second, made at 0.1 s, is due at 0.3 s. Idle at 0.25
    // s proves the first one dropped; at 0.45 s the second has fired.
    Run(0.15f);
    EXPECT_EQ(animator.CurrentStateName(), "Idle") << "the first delayed call was killed";
    Run(0.2f);
    EXPECT_EQ(animator.CurrentStateName(), "Shown1");
    Run(0.5f);
    EXPECT_EQ(animator.CurrentStateName(), "Shown1");
}

TEST_F(Panels, AnEventTriggeredTwiceRunsBothCompletionsAndTheFirstEmptiesTheName) {
    root->AddComponent<BaseGameUI>();
    auto& panel = Add<PanelA>("A");
    CountingAnimator(panel.GetObject());
    auto& table = Table(panel, {Event("Pop", 0.5f)});
    AddToScene();
    panel.Show();
    table.TriggerAnimations("Pop", Note("first"));
    Run(0.2f);
    table.TriggerAnimations("Pop", Note("second"));
    // The first run ends at 0.5 s and the second, begun at 0.2 s, at 0.7 s. At 0.55 s only "first"
    // is there, at 0.8 s both. Unlike a delayed trigger, a completion is not cancelled when its
    // event starts again.
    Run(0.35f);
    EXPECT_EQ(log, (std::vector<std::string>{"show A", "first"}));
    EXPECT_EQ(table.CurrentAnimation(), "") << "even though the second is still running";
    Run(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"show A", "first", "second"}));
}

TEST_F(Panels, AnInfoWithoutAnimatorLogsAndTheRestOfTheEventStillPlays) {
    root->AddComponent<BaseGameUI>();
    auto& panel = Add<PanelA>("Fade");
    auto& animator = CountingAnimator(panel.GetObject());
    auto event = Event("Show", 0.2f);
    UIAnimationInfo broken;
    broken.trigger = "Show";
    // Put ahead of the valid entry, so the event would stop before reaching it if a missing
    // animator ended the loop.
    event.animations.insert(event.animations.begin(), broken);
    Table(panel, {event});
    AddToScene();

    panel.ShowAnimated(Note("shown"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Fade has null animator for event \"Show\"");
    Run(0.3f);
    EXPECT_EQ(animator.CurrentStateName(), "Shown1");
    EXPECT_EQ(log.back(), "played Show");
}

TEST_F(Panels, FadeInOutRunsItsCallbacksAroundTheFade) {
    root->AddComponent<BaseGameUI>();
    auto& fade = Add<Pellomar::UI::Panels::FadePanel>("Fade");
    CountingAnimator(fade.GetObject());
    Table(fade, {Event("Show", 0.3f), Event("Hide", 0.3f)});
    AddToScene();
    // The fade in ends at 0.3 s, where "in" runs and the hide starts; that ends at 0.6 s with
    // "out". The checks fall just after these two points, at 0.35 s and 0.65 s.
    fade.PlayFadeInOut(Note("in"), Note("out"));
    Run(0.35f);
    EXPECT_EQ(log, (std::vector<std::string>{"in"}));
    EXPECT_TRUE(fade.IsOpened()) << "fading out";
    Run(0.3f);
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));
    EXPECT_FALSE(fade.IsOpened());
}

namespace {

class Buttons : public UiFixture {
protected:
    // Puts the widget and its child objects in place before the BaseButton that uses them; the
    // fields decide which captions, image and click sound it knows. The listeners are added last,
    // so they count only what the test itself does.
    Pellomar::BaseButton& MakeButton(const Platform::Json& fields) {
        auto& object = Child("Play");
        widget = &object.AddComponent<Platform::Button>();
        Add<Platform::TextLabel>("Caption", &object);
        Add<Platform::TextLabel>("Shadow", &object);
        Add<Platform::UiImage>("Image", &object);
        auto& button = object.AddComponent<Pellomar::BaseButton>();
        Configure(button, fields);
        AddToScene();
        button.SetCallback([this] { ++callbacks; });
        // The event is static and outlives the test, so the listener is stored under a key made
        // from this fixture, by which TearDown can remove it. Left in place, the lambda would
        // later use a destroyed fixture.
        Pellomar::BaseButton::PressedEvent.Subscribe(Platform::EventKey(this),
                                                     [this](Pellomar::BaseButton*) { ++pressed; });
        Pellomar::BaseButton::ClickSoundEvent().Subscribe(Platform::EventKey(this),
                                                          [this](std::int32_t s) { sounds.push_back(s); });
        return button;
    }
    void TearDown() override {
        Pellomar::BaseButton::PressedEvent.Unsubscribe(Platform::EventKey(this));
        Pellomar::BaseButton::ClickSoundEvent().Unsubscribe(Platform::EventKey(this));
        UiFixture::TearDown();
    }

    Platform::Button* widget = nullptr;
    int callbacks = 0, pressed = 0;
    std::vector<std::int32_t> sounds;
};

}  // namespace

TEST_F(Buttons, AcceptedClicksRunTheCallbackThenBothNotifications) {
    auto& button = MakeButton({{"ClickSound", 3}, {"Texts", {"Play/Caption", "Play/Shadow"}}});
    widget->Press();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(sounds, (std::vector<std::int32_t>{3}));

    button.SetInteractable(false);
    widget->OnClick.Raise();  // a click that reaches a widget switched off is still refused
    EXPECT_EQ(callbacks + pressed, 2);

    // The new text goes to both captions, but Text returns a single string, so the shadow is
    // looked up on its own.
    button.SetText("GO");
    EXPECT_EQ(button.Text(), "GO");
    EXPECT_EQ(
        root->GetTransform().Find("Play/Shadow")->GetObject().GetComponent<Platform::TextLabel>()->Text(),
        "GO");
}

TEST_F(Buttons, ATextureThatCannotBeReadIsReportedAndTheClickCounts) {
    // The image object is given no texture here, so its pixels cannot be tested for transparency.
    // The button then reports the problem and accepts the click instead of ignoring the press.
    auto& button = MakeButton({{"IgnoreTransparentPixel", true}, {"Image", "Play/Image"}});
    EXPECT_EQ(button.Text(), "") << "no captions";
    button.SetText("ignored");
    EXPECT_EQ(button.Text(), "");
    widget->Press();
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Image: Play is not readable");
}

TEST_F(Panels, APanelShownAgainWhileItsHidePlaysStaysOpen) {
    auto& ui = root->AddComponent<BaseGameUI>();
    auto& a = Add<PanelA>("A");
    CountingAnimator(a.GetObject());
    Table(a, {Event("Show", 0.1f), Event("Hide", 0.3f)});
    AddToScene();
    ui.Show<PanelA>(false);
    Run(0.2f);

    a.HideAnimated(Note("hide finished"));
    ui.Show<PanelA>(true);  // asks the open panel to hide too, then shows it
    // The 0.3 s hide ends well inside this wait. Its completion runs, but "hide A" is missing from
    // the log, so the panel's Hide was never called.
    Run(0.5f);
    EXPECT_TRUE(a.IsOpened()) << "the earlier hide ends without closing the panel shown since";
    EXPECT_EQ(std::count(log.begin(), log.end(), "hide finished"), 1) << "its completion still runs";
    EXPECT_EQ(std::count(log.begin(), log.end(), "hide A"), 0);
}

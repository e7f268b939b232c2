// The player's own controls and the kinder screens, on the live headless game: settings that apply at
// once and come back after a restart, the pause card that stops time and sound, reduced motion, the
// damage blink that ends, the "no way to win" card and the words of the win card.
#include <filesystem>

#include "game/PauseMenu.h"
#include "game/PlayerSettings.h"
#include "game/TeachingCards.h"
#include "game/WinnabilityWatch.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/haptics/Haptics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/ComboPanel.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/WinCard.h"
#include "support/GameRun.h"

using namespace PresentationTests;
using namespace Pellomar::UI::Panels;
using Vantrel::GameState;
using Vantrel::PlayerSettings;

namespace {

// Sound output that mixes only when asked, so a test can tell whether it is held.
struct LoopbackSound {
    Platform::AudioDevice device;
    LoopbackSound() {
        device.OpenLoopback();
        Platform::FeedbackPlayer::SetAudioDevice(&device);
    }
    ~LoopbackSound() { Platform::FeedbackPlayer::SetAudioDevice(nullptr); }
};

}  // namespace

TEST(PlayerSettings, SwitchesApplyAtOnceAndAreStoredApartFromTheSave) {
    LoopbackSound sound;
    GameRun run;
    auto& store = Platform::PreferenceStore::Current();
    const std::string saveBefore = store.GetString("save");

    ASSERT_TRUE(run.Press("SettingsButton", "GameplayPanel"));
    run.Step(0.4f);
    ASSERT_TRUE(run.Open<SettingsPanel>());
    ASSERT_TRUE(run.Press("SoundToggle", "SettingsPanel"));
    ASSERT_TRUE(run.Press("VibrationToggle", "SettingsPanel"));
    ASSERT_TRUE(run.Press("MotionToggle", "SettingsPanel"));
    ASSERT_TRUE(run.Press("AnalyticsToggle", "SettingsPanel"));

    EXPECT_TRUE(sound.device.IsSoundOff());
    EXPECT_FALSE(Platform::Haptics::Shared().Enabled());
    EXPECT_TRUE(Platform::ReducedMotion::On());
    EXPECT_EQ(store.GetString(PlayerSettings::KEY),
              R"({"sound":false,"vibration":false,"reducedMotion":true,"analytics":false,"quality":"auto"})");
    EXPECT_EQ(store.GetString("save"), saveBefore) << "the progress record is not where settings live";
    auto* toggle = GameRun::FindNamed<Platform::Button>("SoundToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetObject().GetComponentInChildren<Platform::TextLabel>(true)->Text(), "SOUND: OFF");

    // Read back as the next start would.
    PlayerSettings again;
    again.Load(store, false);
    EXPECT_FALSE(again.Sound);
    EXPECT_TRUE(again.ReducedMotion);

    ASSERT_TRUE(run.Press("SettingsDoneButton", "SettingsPanel"));
    PlayerSettings::Change([](PlayerSettings& s) { s = PlayerSettings{}; });
    EXPECT_FALSE(sound.device.IsSoundOff());
    EXPECT_TRUE(Platform::Haptics::Shared().Enabled());
    EXPECT_FALSE(Platform::ReducedMotion::On());
}

// The quality row steps auto -> high -> medium -> low -> auto; every tap is told to the drawing side at
// once (through the settings' change event) and stored in the settings record.
TEST(PlayerSettings, QualityRowCyclesTheLevelsAppliesAndStoresEachOne) {
    GameRun run;
    auto& store = Platform::PreferenceStore::Current();
    std::vector<std::string> applied;
    const Platform::EventKey key(&applied);
    PlayerSettings::Changed().Subscribe(key, [&] { applied.push_back(PlayerSettings::Current().Quality); });

    ASSERT_TRUE(run.Press("SettingsButton", "GameplayPanel"));
    run.Step(0.4f);
    ASSERT_TRUE(run.Open<SettingsPanel>());
    auto* row = GameRun::FindNamed<Platform::Button>("QualityToggle");
    ASSERT_NE(row, nullptr);
    auto label = [&] { return row->GetObject().GetComponentInChildren<Platform::TextLabel>(true)->Text(); };
    EXPECT_EQ(label(), "QUALITY: AUTO");
    for (const char* expected : {"high", "medium", "low", "auto"}) {
        ASSERT_TRUE(run.Press("QualityToggle", "SettingsPanel"));
        EXPECT_EQ(PlayerSettings::Current().Quality, expected);
        EXPECT_NE(store.GetString(PlayerSettings::KEY).find(std::string("\"quality\":\"") + expected + "\""),
                  std::string::npos)
            << store.GetString(PlayerSettings::KEY);
    }
    EXPECT_EQ(applied, (std::vector<std::string>{"high", "medium", "low", "auto"}));
    ASSERT_TRUE(run.Press("QualityToggle", "SettingsPanel"));
    EXPECT_EQ(label(), "QUALITY: HIGH");
    PlayerSettings::Changed().Unsubscribe(key);

    // A value no build knows starts the round again and reads as auto.
    EXPECT_EQ(Vantrel::PauseMenu::NextQuality("ultra"), "auto");
    EXPECT_EQ(Vantrel::PauseMenu::QualityText("ultra"), "QUALITY: AUTO");
    PlayerSettings::Change([](PlayerSettings& s) { s = PlayerSettings{}; });
}

TEST(PlayerSettings, LoadsDefaultsTheSystemPreferenceAndSurvivesADamagedRecord) {
    struct Case {
        const char* stored;  // nullptr: no record
        bool systemReduced;
        bool sound, reducedMotion;
        const char* quality;
    };
    const Case cases[] = {
        {nullptr, false, true, false, "auto"},
        {nullptr, true, true, true, "auto"},
        {R"({"reducedMotion":false})", true, true, false, "auto"},  // the player's word wins
        {R"({"sound":false,"quality":"low"})", false, false, false, "low"},
        {"not json", false, true, false, "auto"},
        {R"({"sound":"yes","quality":3})", false, true, false, "auto"},
    };
    for (const Case& c : cases) {
        Platform::PreferenceStore store;
        if (c.stored) store.SetString(PlayerSettings::KEY, c.stored);
        PlayerSettings s;
        s.Sound = false;  // loading starts from the defaults, not from what was there
        s.Load(store, c.systemReduced);
        const std::string what = c.stored ? c.stored : "(none)";
        EXPECT_EQ(s.Sound, c.sound) << what;
        EXPECT_EQ(s.ReducedMotion, c.reducedMotion) << what;
        EXPECT_EQ(s.Quality, c.quality) << what;
    }
}

TEST(Pause, StopsGameTimeAndSoundAndOffersResumeAndRestart) {
    LoopbackSound sound;
    GameRun run({.levelText = "S 1 1 1\n", .configure = {}});
    run.Start();
    ASSERT_TRUE(run.Press("PauseButton", "GameplayPanel"));
    EXPECT_TRUE(run.Open<PausePanel>());
    EXPECT_EQ(Platform::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(sound.device.IsHeld());
    EXPECT_FALSE(sound.device.IsAudible());

    // A swipe while paused moves nothing: no game time passes.
    const glm::vec3 before = run.Game().Character()->GetTransform().Position();
    run.Input().FingerDown(0, SCREEN_CENTRE);
    run.Input().NextFrame();
    run.Input().FingerMove(0, SCREEN_CENTRE + RIGHT);
    run.Input().NextFrame();
    run.Input().FingerUp(0);
    run.Step(0.5f);
    EXPECT_EQ(run.Game().Character()->GetTransform().Position(), before);

    ASSERT_TRUE(run.Press("ResumeButton", "PausePanel"));
    EXPECT_EQ(Platform::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(sound.device.IsHeld());
    run.Step(0.4f);
    EXPECT_FALSE(run.Open<PausePanel>());

    ASSERT_TRUE(run.Press("PauseButton", "GameplayPanel"));
    ASSERT_TRUE(run.Press("PauseRestartButton", "PausePanel"));
    EXPECT_EQ(Platform::Time::TimeScale(), 1.0f);
    EXPECT_EQ(run.Game().State(), GameState::Reset);
    EXPECT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    EXPECT_FALSE(run.Open<PausePanel>());
}

TEST(KindPanels, TheDamageBlinkEndsAndReducedMotionHasNoFlashOrZoom) {
    GameRun run;
    auto* damage = run.Ui().Get<DamagePanel>();
    ASSERT_NE(damage, nullptr);
    auto* group = damage->GetObject().GetComponent<Platform::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    damage->PlayBlink();
    run.Step(0.1f);
    EXPECT_GT(group->Alpha(), 0.5f) << "the blink shows";
    run.Step(0.5f);
    EXPECT_EQ(group->Alpha(), 0.0f) << "and ends";

    Platform::ReducedMotion::Set(true);
    damage->PlayBlink();
    run.Step(0.1f);
    EXPECT_EQ(group->Alpha(), 0.0f) << "no flash under reduced motion";

    // The win card cross-fades instead of zooming.
    auto* win = run.Ui().Get<WinPanel>();
    auto* card = win->GetObject().GetTransform().Find("Card");
    ASSERT_NE(card, nullptr);
    win->ShowAnimated();
    run.Frames(3);
    EXPECT_EQ(card->LocalScale(), glm::vec3(1.0f));
    EXPECT_GT(card->GetObject().GetComponent<Platform::CanvasGroup>()->Alpha(), 0.0f);
    Platform::ReducedMotion::Set(false);
    win->Hide();
    win->ShowAnimated();
    run.Frames(3);
    EXPECT_LT(card->LocalScale().x, 1.0f) << "with motion the card scales in";
}

TEST(NoWayToWin, TheCardComesWhenTheFieldIsLostAndTapRestarts) {
    // R first slides over two blocks and cuts the top pair off; U R D R wins.
    GameRun run({.levelText = "1 1 .\nS 1 1\n", .configure = {}});
    auto* watch = GameRun::Find<Vantrel::WinnabilityWatch>();
    ASSERT_NE(watch, nullptr);
    run.Start();
    EXPECT_TRUE(run.Until([&] { return watch->FewestSwipes() >= 0; }, 2.0f));
    EXPECT_EQ(watch->FewestSwipes(), 4);
    EXPECT_FALSE(run.Open<NoWayPanel>());

    run.Swipe(RIGHT);
    EXPECT_TRUE(run.Until([&] { return run.Open<NoWayPanel>(); }, 2.0f));
    EXPECT_EQ(run.Game().State(), GameState::Playing) << "the level is not failed";
    EXPECT_FALSE(run.Open<LosePanel>());

    ASSERT_TRUE(run.Press("TryAgainButton", "NoWayPanel"));
    EXPECT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    EXPECT_FALSE(run.Open<NoWayPanel>());
}

TEST(WinCard, WordsAreTrue) {
    using R = Pellomar::UI::WinCard::Result;
    using C = Pellomar::UI::WinCard;
    struct Case {
        R r;
        const char *subtitle, *swipes, *best;
    };
    const Case cases[] = {
        {{7, 0, 5, 5, -1},
         "Every block cleared",
         "5 swipes - the fewest possible!",
         "First clear of this level"},
        {{7, 1, 9, 7, 8}, "Cleared - one block left", "9 swipes (fewest 7)", "Your best: 8 swipes"},
        {{7, 1, 6, 6, 8}, "Cleared - one block left", "6 swipes - the fewest possible!", "New best! (was 8)"},
        {{7, 1, 1, -1, 1}, "Cleared - one block left", "1 swipe", "Your best: 1 swipe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::TitleText(c.r), "LEVEL 7");
        EXPECT_EQ(C::SubtitleText(c.r), c.subtitle);
        EXPECT_EQ(C::SwipesText(c.r), c.swipes);
        EXPECT_EQ(C::BestText(c.r), c.best);
    }
}

TEST(Haptics, VibrationSwitchedOffPlaysNothingAndTheBuzzIsShort) {
    auto& haptics = Platform::Haptics::Shared();
    haptics.ResetCounts();
    haptics.SetEnabled(false);
    haptics.Vibrate();
    EXPECT_EQ(haptics.TotalCount(), 0);
    haptics.SetEnabled(true);
    haptics.Vibrate();
    EXPECT_EQ(haptics.TotalCount(), 1);
    EXPECT_LE(Platform::Haptics::PulseMilliseconds(Platform::HapticPulse::Vibration), 80u);
}

TEST(Teaching, EachMechanicIsTaughtOnTheFirstOrderedLevelThatHasItAndTheTutorialNudges) {
    using Vantrel::TeachingCards;
    GameRun run;
    auto* teach = GameRun::Find<TeachingCards>();
    ASSERT_NE(teach, nullptr);
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_TRUE(storage);
    const auto first = TeachingCards::FirstLevels(storage->LevelsByOrder());
    using M = TeachingCards::Mechanic;
    EXPECT_EQ(first[static_cast<int>(M::Goal)], 0) << "the goal is taught on the tutorial";
    EXPECT_EQ(first[static_cast<int>(M::Fall)], 1) << "nothing falls on the tutorial";
    for (M m : {M::Hard, M::HitPoints}) {
        const int at = first[static_cast<int>(m)];
        ASSERT_GE(at, 1);
        EXPECT_TRUE(TeachingCards::Shows(*storage->LevelsByOrder()[at]->Grid(), m));
        for (int i = 0; i < at; ++i)
            EXPECT_FALSE(TeachingCards::Shows(*storage->LevelsByOrder()[i]->Grid(), m)) << "level " << i + 1;
    }

    run.Frames(2);
    ASSERT_EQ(teach->ShownLines(), TeachingCards::LinesFor(first, 0));
    EXPECT_TRUE(run.Open<TeachPanel>());

    // On the tutorial a swipe that does nothing (off the field, where nothing falls) is nudged.
    run.Start();
    run.Swipe(LEFT);
    EXPECT_EQ(teach->Nudges(), 1);
    EXPECT_EQ(run.Game().State(), GameState::Playing);
    run.Step(0.4f);
    EXPECT_TRUE(run.Open<TeachPanel>()) << "a swipe that did nothing leaves the card to be read";
    run.Swipe(RIGHT);
    EXPECT_EQ(teach->Nudges(), 1);
    run.Step(0.4f);
    EXPECT_FALSE(run.Open<TeachPanel>()) << "the card goes with the first move";
}

TEST(ComboHud, ANewPopUpTakesThePlaceOfTheLastAndTheHudFollowsTheCombo) {
    GameRun run({.levelText = "S 1 1 1\n1 . . 1\n1 1 1 1\n", .configure = {}});
    run.Start();
    auto* energy = run.Ui().Energy();
    ASSERT_NE(energy, nullptr);
    // Quick swipes, each within the combo window of the last move.
    for (glm::vec2 d : {RIGHT, DOWN, LEFT}) {
        run.Input().FingerDown(0, SCREEN_CENTRE);
        run.Input().NextFrame();
        run.Input().FingerMove(0, SCREEN_CENTRE + d);
        run.Input().NextFrame();
        run.Input().FingerUp(0);
        run.Frames(4);
        run.Until([&] { return run.MoverWaiting() || run.Game().IsShowingResult(); }, 3.0f);
        int popUps = 0;
        GameRun::Find<ComboPanel>()->GetObject().ForEachInHierarchy([&](Platform::SceneObject& o) {
            if (o.Name() == "ComboFx" && o.ActiveSelf() && o.Parent() && o.Parent()->Name() == "ComboPanel")
                ++popUps;
        });
        EXPECT_LE(popUps, 1) << "pop-ups never stack";
    }
    auto* multiplier = GameRun::FindNamed<Platform::TextLabel>("Multiplier");
    ASSERT_NE(multiplier, nullptr);
    EXPECT_NE(multiplier->Text(), "x1") << "the multiplier follows the combo";
    run.Step(2.0f);
    EXPECT_EQ(multiplier->Text(), "x1") << "and drops back when the combo ends";
}

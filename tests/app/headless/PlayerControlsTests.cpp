// The player's own controls and the kinder screens, on the live headless game: settings that apply at
// once and come back after a restart, the pause card that stops time and sound, reduced motion, the
// damage blink that ends, the "no way to win" card and the words of the win card.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "game/BlocksLeftCounter.h"
#include "game/DailyKeeper.h"
#include "game/PauseMenu.h"
#include "game/PlayerSettings.h"
#include "game/TeachingCards.h"
#include "game/WinnabilityWatch.h"
#include "levels/LevelConfig.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/LevelsStorage.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/haptics/Haptics.h"
#include "platform/locale/Localisation.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiGraphic.h"
#include "presentation/ui/ComboPanel.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/WinCard.h"
#include "presentation/ui/WinCelebration.h"
#include "support/GameRun.h"
#include "support/LayoutShapes.h"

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
    // The body of a destructor runs before the members are destroyed, so the player lets go of the
    // device while it still exists.
    ~LoopbackSound() { Platform::FeedbackPlayer::SetAudioDevice(nullptr); }
};

}  // namespace

// Goes through the real buttons and checks three things after them: the live systems, the stored
// record, and a second PlayerSettings loaded from that record.
TEST(PlayerSettings, SwitchesApplyAtOnceAndAreStoredApartFromTheSave) {
    // Declared before the run, so the loopback device is registered when the game starts and, by
    // reverse destruction, outlives it.
    LoopbackSound sound;
    GameRun run;
    auto& store = Platform::PreferenceStore::Current();
    const std::string saveBefore = store.GetString("save");

    ASSERT_TRUE(run.Press("SettingsButton", "GameplayPanel"));
    run.Step(0.4f);
    ASSERT_TRUE(run.Open<SettingsPanel>());
    EXPECT_TRUE(
        Vantrel::PauseMenu::SwitchShowsOn(GameRun::FindNamed<Platform::Button>("SoundToggle")->GetObject()));
    // Each switch is pressed once from its default. Sound, vibration and analytics go from on to
    // off, while reduced motion goes from off to on, which is why the record below holds one true
    // among the switches.
    ASSERT_TRUE(run.Press("SoundToggle", "SettingsPanel"));
    ASSERT_TRUE(run.Press("VibrationToggle", "SettingsPanel"));
    ASSERT_TRUE(run.Press("MotionToggle", "SettingsPanel"));
    ASSERT_TRUE(run.Press("AnalyticsToggle", "SettingsPanel"));

    EXPECT_TRUE(sound.device.IsSoundOff());
    EXPECT_FALSE(Platform::Haptics::Shared().Enabled());
    EXPECT_TRUE(Platform::ReducedMotion::On());
    // The record is compared as a whole string, so a field that is renamed, added or written in
    // another order fails here as well.
    EXPECT_EQ(
        store.GetString(PlayerSettings::KEY),
        R"({"sound":false,"vibration":false,"reducedMotion":true,"analytics":false,"analyticsAnswered":true,"quality":"auto","language":""})");
    EXPECT_EQ(store.GetString("save"), saveBefore) << "the progress record is not where settings live";
    auto* toggle = GameRun::FindNamed<Platform::Button>("SoundToggle");
    ASSERT_NE(toggle, nullptr);
    // The caption stays the bare word in both positions. The state is told by the knob, which
    // SwitchShowsOn reads.
    EXPECT_EQ(toggle->GetObject().GetComponentInChildren<Platform::TextLabel>(true)->Text(), "SOUND");
    EXPECT_FALSE(Vantrel::PauseMenu::SwitchShowsOn(toggle->GetObject())) << "the knob moved to off";

    // Read back as the next start would.
    PlayerSettings again;
    // The second argument is the system's reduced motion preference. It is false here, so the true
    // expected below can come from nothing but the stored record.
    again.Load(store, false);
    EXPECT_FALSE(again.Sound);
    EXPECT_TRUE(again.ReducedMotion);

    ASSERT_TRUE(run.Press("SettingsDoneButton", "SettingsPanel"));
    // Settings are shared by the whole process, so the defaults are put back for later tests.
    // Going through Change also shows that sound, vibration and motion follow a change made
    // without a button.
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
    // The address of the list serves as the subscription key, and the same key removes the
    // subscription further down.
    const Platform::EventKey key(&applied);
    PlayerSettings::Changed().Subscribe(key, [&] { applied.push_back(PlayerSettings::Current().Quality); });

    ASSERT_TRUE(run.Press("SettingsButton", "GameplayPanel"));
    run.Step(0.4f);
    ASSERT_TRUE(run.Open<SettingsPanel>());
    auto* row = GameRun::FindNamed<Platform::Button>("QualityToggle");
    ASSERT_NE(row, nullptr);
    // The label is looked up and read again at each call, because a press changes its text.
    auto label = [&] { return row->GetObject().GetComponentInChildren<Platform::TextLabel>(true)->Text(); };
    EXPECT_EQ(label(), "QUALITY: AUTO");
    // The row starts on auto, so the first press must give high and the fourth must come back to
    // auto.
    for (const char* expected : {"high", "medium", "low", "auto"}) {
        ASSERT_TRUE(run.Press("QualityToggle", "SettingsPanel"));
        EXPECT_EQ(PlayerSettings::Current().Quality, expected);
        EXPECT_NE(store.GetString(PlayerSettings::KEY).find(std::string("\"quality\":\"") + expected + "\""),
                  std::string::npos)
            << store.GetString(PlayerSettings::KEY);
    }
    // Four presses give exactly four entries. A press that raised the event twice, or not at all,
    // would change the length of the list even where the final setting is right.
    EXPECT_EQ(applied, (std::vector<std::string>{"high", "medium", "low", "auto"}));
    ASSERT_TRUE(run.Press("QualityToggle", "SettingsPanel"));
    EXPECT_EQ(label(), "QUALITY: HIGH");
    // The handler writes to a local list, so it is removed before that list goes out of scope, and
    // also before the reset below raises the event once more.
    PlayerSettings::Changed().Unsubscribe(key);

    // A value no build knows starts the round again and reads as auto.
    EXPECT_EQ(Vantrel::PauseMenu::NextQuality("ultra"), "auto");
    EXPECT_EQ(Vantrel::PauseMenu::QualityText("ultra"), "QUALITY: AUTO");
    PlayerSettings::Change([](PlayerSettings& s) { s = PlayerSettings{}; });
}

// Loads one record per case into a fresh store and looks at the three settings that result, with
// the system preference given as an argument.
TEST(PlayerSettings, LoadsDefaultsTheSystemPreferenceAndSurvivesADamagedRecord) {
    struct Case {
        const char* stored;  // nullptr: no record
        bool systemReduced;
        bool sound, reducedMotion;
        const char* quality;
    };
    // Damage is contained per record and per field. Text that is not JSON reads like no record,
    // and in the last row neither "yes" nor 3 has the right type, so sound falls back to true and
    // quality to auto.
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

// Checks both ways out of the pause card, resume and restart. Each has to give back the time scale
// that the pause set to zero.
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
    // The finger goes down, moves and lifts with a frame marked between the steps, so the game is
    // given a complete swipe and not a single jump.
    run.Input().FingerDown(0, SCREEN_CENTRE);
    run.Input().NextFrame();
    run.Input().FingerMove(0, SCREEN_CENTRE + RIGHT);
    run.Input().NextFrame();
    run.Input().FingerUp(0);
    run.Step(0.5f);
    // Exact equality is right for these floats, since a paused character's position should not be
    // written at all.
    EXPECT_EQ(run.Game().Character()->GetTransform().Position(), before);

    ASSERT_TRUE(run.Press("ResumeButton", "PausePanel"));
    // Time and sound are checked straight after the press, before any step. The panel is given 0.4
    // seconds to go away, so it is checked later.
    EXPECT_EQ(Platform::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(sound.device.IsHeld());
    run.Step(0.4f);
    EXPECT_FALSE(run.Open<PausePanel>());

    ASSERT_TRUE(run.Press("PauseButton", "GameplayPanel"));
    ASSERT_TRUE(run.Press("PauseRestartButton", "PausePanel"));
    // A restart from the pause card must also set the scale back to one. Left at zero, the level
    // would start again with its game time standing still.
    EXPECT_EQ(Platform::Time::TimeScale(), 1.0f);
    EXPECT_EQ(run.Game().State(), GameState::Reset);
    EXPECT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    EXPECT_FALSE(run.Open<PausePanel>());
}

// Drives the panels directly, without playing a level, once with motion and once with reduced
// motion, and samples opacity and scale a few frames in.
TEST(KindPanels, TheDamageBlinkEndsAndReducedMotionHasNoFlashOrZoom) {
    GameRun run;
    auto* damage = run.Ui().Get<DamagePanel>();
    ASSERT_NE(damage, nullptr);
    auto* group = damage->GetObject().GetComponent<Platform::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    damage->PlayBlink();
    // The first sample is 0.1 seconds into the blink and the second at 0.6 seconds, so the blink
    // has to be clearly visible early and completely gone by then.
    run.Step(0.1f);
    EXPECT_GT(group->Alpha(), 0.5f) << "the blink shows";
    run.Step(0.5f);
    EXPECT_EQ(group->Alpha(), 0.0f) << "and ends";

    // The earlier blink has already ended at zero opacity, so a flash seen after this point could
    // come only from the new call.
    Platform::ReducedMotion::Set(true);
    damage->PlayBlink();
    run.Step(0.1f);
    EXPECT_EQ(group->Alpha(), 0.0f) << "no flash under reduced motion";

    // The win card cross-fades instead of zooming.
    auto* win = run.Ui().Get<WinPanel>();
    auto* card = win->GetObject().GetTransform().Find("Card");
    ASSERT_NE(card, nullptr);
    win->ShowAnimated();
    // Three frames are few enough to catch the card on its way in: already partly visible, yet at
    // full scale from the beginning.
    run.Frames(3);
    EXPECT_EQ(card->LocalScale(), glm::vec3(1.0f));
    EXPECT_GT(card->GetObject().GetComponent<Platform::CanvasGroup>()->Alpha(), 0.0f);
    Platform::ReducedMotion::Set(false);
    // Hidden first, so that the second showing starts from a closed card and plays its entrance
    // again, this time with motion allowed.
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
    // The count is negative until the search has finished, so the test waits for it. Reading it
    // straight away could give -1.
    EXPECT_TRUE(run.Until([&] { return watch->FewestSwipes() >= 0; }, 2.0f));
    // Up to the top row, right along it, down to the lower row, right to its end: four swipes,
    // with every block visited.
    EXPECT_EQ(watch->FewestSwipes(), 4);
    EXPECT_FALSE(run.Open<NoWayPanel>());

    run.Swipe(RIGHT);
    EXPECT_TRUE(run.Until([&] { return run.Open<NoWayPanel>(); }, 2.0f));
    // The card is laid over a level that is still running. The state stays Playing and the lose
    // panel stays shut, so the restart is the player's choice.
    EXPECT_EQ(run.Game().State(), GameState::Playing) << "the level is not failed";
    EXPECT_FALSE(run.Open<LosePanel>());

    ASSERT_TRUE(run.Press("TryAgainButton", "NoWayPanel"));
    EXPECT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
    EXPECT_FALSE(run.Open<NoWayPanel>());
}

// Plays a known solution as fast as the script can and then asks the watch for its count, which
// must be either unknown or the true one.
TEST(NoWayToWin, TheFewestSwipesAreTheLevelsOwnHoweverSoonTheFirstSwipeComes) {
    // The day's level takes its search more than the frames before a scripted first swipe: the
    // searches of later positions decide first, and their counts are not the level's.
    const std::string file = Vantrel::DailyKeeper::WriteLevelFile(*Vantrel::Levels::ParseDate("2027-01-06"));
    ASSERT_FALSE(file.empty());
    const auto grid = Vantrel::Levels::LoadLevelFile(file);
    ASSERT_TRUE(grid);
    // Solved here directly, apart from the watch, to have both the script to play and the number
    // to compare with.
    const auto moves = Vantrel::Levels::SolveLevel(*grid).moves;
    // The run takes the level as text and not as a path, so the whole file is read into a string.
    std::ifstream in(file);
    GameRun run({.levelText = std::string(std::istreambuf_iterator<char>(in), {}), .configure = {}});
    auto* watch = GameRun::Find<Vantrel::WinnabilityWatch>();
    ASSERT_NE(watch, nullptr);
    std::string error;
    ASSERT_TRUE(run.Driver().RunScript(Vantrel::Levels::MovesToString(moves), error)) << error;
    ASSERT_TRUE(run.Until([&] { return run.Open<WinPanel>(); }, 3.0f));
    const int fewest = watch->FewestSwipes();
    // For a solution of n moves, a search begun after the first swipe would find n - 1. That is
    // the wrong answer this line rejects, while -1 for a search that did not finish in time is
    // accepted.
    EXPECT_TRUE(fewest == -1 || fewest == static_cast<int>(moves.size())) << fewest;
}

// Wins the first catalogue level, continues to the second, and waits for its count without making
// a swipe there.
TEST(NoWayToWin, TheFewestSwipesOfALaterLevelAreKnownBeforeItsFirstSwipe) {
    GameRun catalogue;
    catalogue.Start();
    // One swipe to the right, a third of the screen wide, is enough to clear the first level.
    catalogue.Swipe({Platform::Screen::Width() / 3.0f, 0.0f});
    ASSERT_TRUE(catalogue.Until([&] { return catalogue.Open<WinPanel>(); }));
    ASSERT_TRUE(catalogue.Press("ContinueButton", "WinPanel"));
    // Gives the change of level time to finish, so that Start below acts on the second level and
    // not on the one just won.
    catalogue.Step(1.5f);
    catalogue.Start();
    auto* next = GameRun::Find<Vantrel::WinnabilityWatch>();
    ASSERT_TRUE(catalogue.Until([&] { return next->FewestSwipes() >= 0; }));
    const auto second = catalogue.Game().CurrentLevelConfig()->Grid();
    ASSERT_TRUE(second);
    // The expected number comes from running the solver on the level now on the field, so the
    // check holds when the catalogue's second level is replaced.
    EXPECT_EQ(next->FewestSwipes(), static_cast<int>(Vantrel::Levels::SolveLevel(*second).moves.size()));
}

// The texts are made by static functions from a plain Result, so no game is started here.
TEST(WinCard, WordsAreTrue) {
    using R = Pellomar::UI::WinCard::Result;
    using C = Pellomar::UI::WinCard;
    struct Case {
        R r;
        const char *subtitle, *swipes, *best;
    };
    // The numbers are, in order, the level, the blocks left, the swipes made, the fewest possible
    // and the earlier best, with -1 for one that is not known. In the third row 6 swipes beat a
    // best of 8, so it reads as a new best. In the last, 1 swipe only equals the best of 1 and the
    // fewest is unknown, so both remarks are left out.
    const Case cases[] = {
        {{7, 0, 5, 5, -1},
         "Every block cleared",
         "5 swipes — the fewest possible!",
         "First clear of this level"},
        {{7, 1, 9, 7, 8}, "Cleared — one block left", "9 swipes (fewest 7)", "Your best: 8 swipes"},
        {{7, 1, 6, 6, 8}, "Cleared — one block left", "6 swipes — the fewest possible!", "New best! (was 8)"},
        {{7, 1, 1, -1, 1}, "Cleared — one block left", "1 swipe", "Your best: 1 swipe"},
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
    // The counter belongs to one shared object that other tests may have used, so it is cleared
    // before counting.
    haptics.ResetCounts();
    haptics.SetEnabled(false);
    haptics.Vibrate();
    EXPECT_EQ(haptics.TotalCount(), 0);
    haptics.SetEnabled(true);
    haptics.Vibrate();
    EXPECT_EQ(haptics.TotalCount(), 1);
    // The pulse length is bounded from above and not fixed, so the buzz can be tuned within 80
    // milliseconds.
    EXPECT_LE(Platform::Haptics::PulseMilliseconds(Platform::HapticPulse::Vibration), 80u);
}

TEST(Teaching, AHoleIsAnEmptySquareInsideTheFieldNotAtItsEdge) {
    using Vantrel::TeachingCards;
    // Two opposite sides are enough to make a hole: in "S . 1" the gap has nothing above or below
    // it and still counts. The same row shows that the start square serves as one of the sides.
    const struct {
        const char* grid;
        bool holes;
    } cases[] = {
        {"S 1 1\n1 . 1\n1 1 1\n", true},  // ringed by blocks
        {"S . 1\n", true},                // between two blocks of a row
        {"1\n.\nS\n", true},              // between two blocks of a column
        {"1\n1 1 1\n. . S\n", false},     // a ragged edge, open to the outside
        {"S 1\n1 1\n", false},
    };
    for (const auto& c : cases) {
        auto grid = Vantrel::Levels::ParseLevelText(c.grid, "case");
        ASSERT_TRUE(grid) << c.grid;
        EXPECT_EQ(TeachingCards::Shows(*grid, TeachingCards::Mechanic::Holes), c.holes) << c.grid;
    }
}

// Checks the table of first levels against the shipped catalogue, then follows the tutorial's card
// through a language change, a useless swipe and a real one.
TEST(Teaching, EachMechanicIsTaughtOnTheFirstOrderedLevelThatHasItAndTheTutorialNudges) {
    using Vantrel::TeachingCards;
    GameRun run;
    auto* teach = GameRun::Find<TeachingCards>();
    ASSERT_NE(teach, nullptr);
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_TRUE(storage);
    // Holds one index per mechanic, counted from zero, so the 8 expected for holes is the ninth
    // level.
    const auto first = TeachingCards::FirstLevels(storage->LevelsByOrder());
    using M = TeachingCards::Mechanic;
    EXPECT_EQ(first[static_cast<int>(M::Goal)], 0) << "the goal is taught on the tutorial";
    EXPECT_EQ(first[static_cast<int>(M::Fall)], 1) << "nothing falls on the tutorial";
    EXPECT_EQ(first[static_cast<int>(M::Holes)], 8) << "the first hole inside a field is on level 9";
    // For these three the index must be the smallest that fits: the level there shows the mechanic
    // and no earlier one does.
    for (M m : {M::Hard, M::HitPoints, M::Holes}) {
        const int at = first[static_cast<int>(m)];
        // Stops the test before the value is used as an index, and also rules out the tutorial,
        // which is index 0.
        ASSERT_GE(at, 1);
        EXPECT_TRUE(TeachingCards::Shows(*storage->LevelsByOrder()[at]->Grid(), m));
        for (int i = 0; i < at; ++i)
            EXPECT_FALSE(TeachingCards::Shows(*storage->LevelsByOrder()[i]->Grid(), m)) << "level " << i + 1;
    }
    // The game reads the levels up to the one played alone: what each teaches is the same.
    for (int n = 1; n <= first[static_cast<int>(M::Holes)] + 2; ++n)
        EXPECT_EQ(TeachingCards::LinesFor(
                      TeachingCards::FirstLevels(n, [&](int i) { return storage->OrderedLevel(i); }), n - 1),
                  TeachingCards::LinesFor(first, n - 1))
            << "level " << n;

    run.Frames(2);
    ASSERT_EQ(teach->ShownLines(), TeachingCards::LinesFor(first, 0));
    EXPECT_TRUE(run.Open<TeachPanel>());

    // A change of language while the card stands reads its lines again.
    auto& localisation = Platform::Localisation::Current();
    auto* card = run.Ui().Get<TeachPanel>()->GetObject().GetComponentInChildren<Platform::TextLabel>(true);
    ASSERT_NE(card, nullptr);
    const std::string english = card->Text();
    ASSERT_TRUE(localisation.SetLanguage("de"));
    run.Frames(2);
    EXPECT_NE(card->Text(), english);
    EXPECT_EQ(card->Text(), localisation.Text("teach.goal"));
    // The language is shared by the process, so it is set back. Comparing with the saved English
    // text also shows that the card follows a change in both directions.
    ASSERT_TRUE(localisation.SetLanguage("en"));
    run.Frames(2);
    EXPECT_EQ(card->Text(), english);

    // On the tutorial a swipe that does nothing (off the field, where nothing falls) is nudged.
    run.Start();
    // Nothing lies to the left of the start on the tutorial, so this swipe cannot move the
    // character and has to raise the nudge count to one.
    run.Swipe(LEFT);
    EXPECT_EQ(teach->Nudges(), 1);
    EXPECT_EQ(run.Game().State(), GameState::Playing);
    // The same 0.4 seconds are given after both swipes. The card still being open here shows that
    // its closing later is due to the move and not to the time that passed.
    run.Step(0.4f);
    EXPECT_TRUE(run.Open<TeachPanel>()) << "a swipe that did nothing leaves the card to be read";
    run.Swipe(RIGHT);
    // The count stays at one, so a swipe that moves the character is not taken for a useless one.
    EXPECT_EQ(teach->Nudges(), 1);
    run.Step(0.4f);
    EXPECT_FALSE(run.Open<TeachPanel>()) << "the card goes with the first move";
}

// The field is a ring, and right, down and left follow three of its sides, which gives three moves
// in a row to build a combo.
TEST(ComboHud, ANewPopUpTakesThePlaceOfTheLastAndTheHudFollowsTheCombo) {
    GameRun run({.levelText = "S 1 1 1\n1 . . 1\n1 1 1 1\n", .configure = {}});
    run.Start();
    auto* energy = run.Ui().Energy();
    ASSERT_NE(energy, nullptr);
    // Quick swipes, each within the combo window of the last move.
    for (glm::vec2 d : {RIGHT, DOWN, LEFT}) {
        // The touch is sent by hand so that little time passes between moves. A longer pause would
        // let the combo lapse before the next swipe.
        run.Input().FingerDown(0, SCREEN_CENTRE);
        run.Input().NextFrame();
        run.Input().FingerMove(0, SCREEN_CENTRE + d);
        run.Input().NextFrame();
        run.Input().FingerUp(0);
        run.Frames(4);
        // The wait ends when the mover can take another swipe or the game shows a result,
        // whichever comes first.
        run.Until([&] { return run.MoverWaiting() || run.Game().IsShowingResult(); }, 3.0f);
        int popUps = 0;
        GameRun::Find<ComboPanel>()->GetObject().ForEachInHierarchy([&](Platform::SceneObject& o) {
            // Counts just the active pop-ups directly under the combo panel, so a finished one
            // that is kept but switched off does not add to the number.
            if (o.Name() == "ComboFx" && o.ActiveSelf() && o.Parent() && o.Parent()->Name() == "ComboPanel")
                ++popUps;
        });
        EXPECT_LE(popUps, 1) << "pop-ups never stack";
    }
    auto* multiplier = GameRun::FindNamed<Platform::TextLabel>("Multiplier");
    ASSERT_NE(multiplier, nullptr);
    EXPECT_NE(multiplier->Text(), "x1") << "the multiplier follows the combo";
    // Two seconds without a swipe are long enough for the combo to end.
    run.Step(2.0f);
    EXPECT_EQ(multiplier->Text(), "x1") << "and drops back when the combo ends";
}

namespace {

// Pages in CSS pixels (a device pixel each here): the smallest phone, two phones, a 3:4 tablet at
// twice the density, a laptop window and a desktop one.
constexpr PresentationTests::LayoutShape CSS_PAGES[] = {{"320x480", 320, 480},   {"360x640", 360, 640},
                                                        {"390x844", 390, 844},   {"384x512", 384, 512},
                                                        {"1280x720", 1280, 720}, {"1920x1080", 1920, 1080}};

// Runs the same check once per page shape. The screen size is shared state, so it is put back
// after each run, also when an assertion ended the test early.
class ControlSizeTest : public ::testing::TestWithParam<PresentationTests::LayoutShape> {
protected:
    void TearDown() override { PresentationTests::ResetScreen(); }
};

}  // namespace

// Every button of every panel, at rest: at least a fingertip wide and tall, and nothing it draws
// reaches outside the rectangle that takes the touch.
TEST_P(ControlSizeTest, EveryControlIsAFingertipAndTakesTouchesWhereverItDraws) {
    // The run is created first and the page shape set afterwards; the two frames then let the
    // layout follow the new size before anything is measured.
    GameRun run;
    PresentationTests::UseScreen(GetParam());
    run.Frames(2);
    Platform::SceneObject& ui = run.Ui().GetObject();
    // Panels may be caught at a scale their animation uses, so scales are set to one before
    // measuring. The climb stops below the topmost object, whose own scale is left as it is.
    ui.ForEachInHierarchy([](Platform::SceneObject& o) {
        for (Platform::SceneObject* p = &o; p->Parent(); p = p->Parent())
            p->GetTransform().SetLocalScale(glm::vec3(1.0f));
    });
    int buttons = 0;
    std::printf("%s:", GetParam().name);
    ui.ForEachInHierarchy([&](Platform::SceneObject& o) {
        if (!o.GetComponent<Platform::Button>()) return;
        auto* rect = o.GetComponent<Platform::RectTransform>();
        auto* hit = o.GetComponent<Platform::UiGraphic>();
        ASSERT_NE(rect, nullptr) << o.Name();
        ASSERT_NE(hit, nullptr) << o.Name() << " takes touches through its own graphic";
        EXPECT_TRUE(hit->RaycastTarget()) << o.Name();
        // Scales were just changed by hand, so the chain of parents is brought up to date before
        // the rectangle is read.
        rect->SyncChain();
        const Platform::UiRect r = rect->ScreenRect();
        // The smaller of the two sides is tested, which covers both. The hundredth taken off
        // absorbs rounding, so 47.995 passes and 47.9 does not.
        EXPECT_GE(std::min(r.Width, r.Height), 48.0f - 0.01f) << o.Name();
        std::printf(" %s %.0fx%.0f", o.Name().c_str(), r.Width, r.Height);
        // The walk takes in the button's own graphic and everything below it. Half a pixel of
        // overhang is allowed: a part ending at 100.4 passes against a button ending at 100, one
        // ending at 100.6 fails.
        o.ForEachInHierarchy([&](Platform::SceneObject& part) {
            auto* drawn = part.GetComponent<Platform::UiGraphic>();
            auto* partRect = part.GetComponent<Platform::RectTransform>();
            if (!drawn || !partRect) return;
            const Platform::UiRect d = partRect->ScreenRect();
            EXPECT_TRUE(d.X >= r.X - 0.5f && d.Y >= r.Y - 0.5f && d.X + d.Width <= r.X + r.Width + 0.5f &&
                        d.Y + d.Height <= r.Y + r.Height + 0.5f)
                << o.Name() << "/" << part.Name() << " draws outside what takes the touch";
        });
        ++buttons;
    });
    std::printf("\n");
    // Without a lower bound the test would pass on a page where the walk found no buttons at all.
    EXPECT_GE(buttons, 10);
}

// The page names become part of the test names, where the framework accepts letters, digits and
// underscores, so a name in the table must keep to those and be unique.
INSTANTIATE_TEST_SUITE_P(Pages, ControlSizeTest, ::testing::ValuesIn(CSS_PAGES),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing of the world shows through a word of the HUD or the start prompts: every text has an opaque
// shape drawn before it that covers it.
TEST(HudOverTheWorld, EveryTextSitsOnAnOpaqueShape) {
    GameRun run;
    run.Frames(2);
    for (const char* panel : {"GameplayPanel", "TutorialPanel"}) {
        Platform::Transform* root = run.Ui().GetTransform().Find(panel);
        ASSERT_NE(root, nullptr) << panel;
        // Filled during the walk, so a text is compared with the shapes visited before it. A shape
        // that comes later would be drawn over the text and does not count as its backing.
        std::vector<Platform::UiRect> backings;
        int texts = 0;
        root->GetObject().ForEachInHierarchy([&](Platform::SceneObject& o) {
            for (Platform::SceneObject* p = &o; p->Parent(); p = p->Parent())
                p->GetTransform().SetLocalScale(glm::vec3(1.0f));
            auto* rect = o.GetComponent<Platform::RectTransform>();
            if (!rect) return;
            rect->SyncChain();
            const Platform::UiRect r = rect->ScreenRect();
            if (auto* label = o.GetComponent<Platform::TextLabel>()) {
                // A label without words draws nothing, so it needs no backing and is not counted.
                if (label->Text().empty()) return;
                ++texts;
                // One single shape has to contain the whole text. Two shapes that each cover half
                // of it are not enough, and one pixel of overhang is allowed for rounding.
                const bool covered =
                    std::any_of(backings.begin(), backings.end(), [&](const Platform::UiRect& b) {
                        return r.X >= b.X - 1.0f && r.Y >= b.Y - 1.0f &&
                               r.X + r.Width <= b.X + b.Width + 1.0f &&
                               r.Y + r.Height <= b.Y + b.Height + 1.0f;
                    });
                EXPECT_TRUE(covered) << panel << "/" << o.Name() << " \"" << label->Text() << "\"";
            } else if (auto* shape = o.GetComponent<Platform::UiGraphic>();
                       shape && shape->Alpha() >= 0.95f) {
                // An opacity of 0.95 or more counts as opaque. Objects with a text label take the
                // branch above, so one label cannot serve as the backing of another.
                backings.push_back(r);
            }
        });
        // Guards against a panel whose texts were not found, which would otherwise pass with
        // nothing checked.
        EXPECT_GE(texts, 2) << panel;
    }
}

// The counter counts the blocks still to clear down to the goal (one block may stay) as they burst.
TEST(BlocksLeft, TheCounterCountsDownToTheGoal) {
    using Vantrel::BlocksLeftCounter;
    // The three wordings are checked apart from the game first: plural, singular and the goal
    // reached.
    EXPECT_EQ(BlocksLeftCounter::Text(3), "3 BLOCKS TO GO");
    EXPECT_EQ(BlocksLeftCounter::Text(1), "1 BLOCK TO GO");
    EXPECT_EQ(BlocksLeftCounter::Text(0), "CLEARED!");
    GameRun run({.levelText = "S 1 1\n. . 1\n", .configure = {}});
    auto* counter = GameRun::Find<BlocksLeftCounter>();
    ASSERT_NE(counter, nullptr);
    run.Frames(2);
    EXPECT_EQ(counter->Shown(), "3 BLOCKS TO GO");
    run.Start();
    run.Swipe(RIGHT);
    // The swipe crosses two of the three blocks counted at the start, and 3 - 2 leaves one.
    EXPECT_EQ(counter->Shown(), "1 BLOCK TO GO");
    auto* label = GameRun::FindNamed<Platform::RectTransform>("BlocksLeft");
    ASSERT_NE(label, nullptr);
    // Shown is the counter's own text, so the label on the screen is read as well to see that it
    // was updated.
    EXPECT_EQ(label->GetObject().GetComponentInChildren<Platform::TextLabel>(true)->Text(), "1 BLOCK TO GO");
    run.Swipe(DOWN);
    run.Frames(1);
    EXPECT_EQ(counter->Shown(), "CLEARED!");
}

// Every card speaks in one style: titles, subtitles, button words and one-line cards each share one
// size and colour, and a pause in a line is a spaced dash, never a hyphen.
TEST(Cards, OneTypographicStyleForEveryCard) {
    GameRun run;
    // Keeps the look of the first label met in a role together with the place it was found, which
    // a later mismatch names in its message.
    struct Style {
        float size = 0.0f;
        glm::vec4 colour{0.0f};
        std::string first;
    };
    std::map<std::string, Style> styles;
    const auto check = [&](const std::string& role, const std::string& where,
                           const Platform::TextLabel& label) {
        // A label that sizes itself may have been shrunk to fit its words, so its upper limit is
        // compared and not the size it has at the moment.
        const float size = label.AutoSize() ? label.MaxFontSize() : label.FontSize();
        // The first label of a role is inserted and becomes the standard. For later ones nothing
        // is inserted, and the entry already there is what they are compared with.
        auto [it, isNew] = styles.try_emplace(role, Style{size, label.Colour(), where});
        if (isNew) return;
        EXPECT_EQ(size, it->second.size) << where << " is not sized like " << it->second.first;
        EXPECT_EQ(label.Colour(), it->second.colour) << where << " is not coloured like " << it->second.first;
    };
    for (const char* panel :
         {"WinPanel", "LosePanel", "PausePanel", "SettingsPanel", "NoWayPanel", "TeachPanel"}) {
        Platform::Transform* card = run.Ui().GetTransform().Find(std::string(panel) + "/Card");
        ASSERT_NE(card, nullptr) << panel;
        card->GetObject().ForEachInHierarchy([&](Platform::SceneObject& o) {
            auto* label = o.GetComponent<Platform::TextLabel>();
            if (!label) return;
            const std::string where = std::string(panel) + "/" + o.Name();
            EXPECT_EQ(label->Text().find(" - "), std::string::npos)
                << where << ": \"" << label->Text() << "\"";
            // On these two panels every label shares one role, whatever its name. On the others
            // the role comes from the name or from sitting directly under a button, and remaining
            // labels are checked for the dash alone.
            const bool oneLine = std::string(panel) == "NoWayPanel" || std::string(panel) == "TeachPanel";
            if (oneLine)
                check("one-line card", where, *label);
            else if (o.Name() == "Title" || o.Name() == "Subtitle")
                check(o.Name(), where, *label);
            else if (o.Parent() && o.Parent()->GetComponent<Platform::Button>())
                check("button", where, *label);
        });
    }
    // One-line card, Title, Subtitle and button make four. A smaller number means that a role
    // matched no label and so went unchecked.
    EXPECT_EQ(styles.size(), 4u);
    using C = Pellomar::UI::WinCard;
    // The card's words are made at run time, so they are not among the labels above. The two
    // results bring out the different wordings, such as a first clear and an earlier best.
    for (const C::Result& r : {C::Result{1, 1, 5, 5, -1}, C::Result{1, 3, 9, 7, 8}})
        for (const std::string& text : {C::SubtitleText(r), C::SwipesText(r), C::BestText(r)})
            EXPECT_EQ(text.find(" - "), std::string::npos) << text;
}

// Between the last move and the win card the confetti bursts (still under reduced motion), and the card
// waits for the game's win delay; the next level starts without it.
TEST(WinMoment, TheCelebrationIsSeenBeforeTheCardAndStillUnderReducedMotion) {
    // Each pass plays the same one-swipe level in a new run. The difference lies in whether the
    // first confetti piece moves.
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        GameRun run({.levelText = "S 1 1\n", .configure = {}});
        Platform::ReducedMotion::Set(reduced);  // after the stored settings were applied
        auto* celebration = GameRun::Find<Pellomar::UI::WinCelebration>();
        ASSERT_NE(celebration, nullptr);
        EXPECT_FALSE(celebration->IsShowing());
        run.Start();
        run.Swipe(RIGHT);
        ASSERT_TRUE(run.Game().IsWin());
        // Late enough for the celebration to be up, and early enough that the win delay has not
        // run out.
        run.Step(0.2f);
        EXPECT_TRUE(celebration->IsShowing());
        EXPECT_FALSE(run.Open<WinPanel>()) << "the card waits for the win delay";
        // One piece is followed as a sample for the whole burst.
        auto* piece =
            celebration->GetTransform().Child(0)->GetObject().GetComponent<Platform::RectTransform>();
        const auto onScreen = [&] {
            piece->SyncChain();
            const Platform::UiRect r = piece->ScreenRect();
            return glm::vec2(r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f);
        };
        // The same piece is measured twice, two frames apart. Under reduced motion it may shift by
        // less than 0.01 pixel, otherwise it has to travel more than 0.5, so the two outcomes
        // cannot be confused.
        const glm::vec2 at = onScreen();
        run.Frames(2);
        if (reduced)
            EXPECT_LT(glm::length(onScreen() - at), 0.01f) << "a still celebration";
        else
            EXPECT_GT(glm::length(onScreen() - at), 0.5f) << "the confetti flies";
        EXPECT_TRUE(run.Until([&] { return run.Open<WinPanel>(); }, 2.0f));
        ASSERT_TRUE(run.Press("ContinueButton", "WinPanel"));
        ASSERT_TRUE(run.Until([&] { return run.Game().State() == GameState::WaitingForStart; }));
        // The state changes first, and the two frames give the celebration time to notice and
        // clear itself away.
        run.Frames(2);
        EXPECT_FALSE(celebration->IsShowing()) << "the next level starts without it";
    }
    // The last pass leaves the process-wide flag on, and later tests would then run without
    // motion.
    Platform::ReducedMotion::Set(false);
}

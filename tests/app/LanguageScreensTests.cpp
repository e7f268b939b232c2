// Every moment the reviewed pictures show (the start with its teaching card and every later teaching
// card, the hint's note, the settings card with each of its rows' states, the pause card, the consent
// card, the HUD in play, the win card with its stars and each of its lines, the lose and no-way cards,
// the level map, the day's level and its win card with the streak) in every language and in a test
// language that makes every text 40 % longer and marks its ends, on a phone-sized hidden window of the
// real game, one game per language. No text may be wider or taller than the element it sits in, drawn
// so much smaller than it was laid out for that it stops being read at a glance, or run off the screen
// or out of the card, button or pill behind it. Texts that only some games show (other counts, another
// result) are put into their elements in turn and held to the same rule. The pictures of Arabic,
// Japanese, German and Russian go to the build folder's screens/ for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/HintGiver.h"
#include "game/LanguageChoice.h"
#include "game/LevelMap.h"
#include "game/PlayerSettings.h"
#include "game/TeachingCards.h"
#include "levels/LevelsStorage.h"
#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/image/Image.h"
#include "platform/locale/Localisation.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/StarsRow.h"
#include "presentation/ui/WinCard.h"
#include "support/GameRun.h"

namespace fs = std::filesystem;
using namespace PresentationTests;
using namespace Pellomar::UI::Panels;
using Vantrel::GameState;

namespace {

constexpr const char* PSEUDO = "pseudo";
const std::set<std::string> KEPT{"ar", "ja", "de", "ru"};
// A text too wide is drawn smaller to fit; below this share of the size it was laid out for it no
// longer reads as the same kind of text as its neighbours, and wants shorter words or a second line.
// The test language's 40 % on top of the longest wording may take it down by that much more.
constexpr float SMALLEST_SHARE = 0.75f;
constexpr float SMALLEST_SHARE_PSEUDO = 0.75f / 1.4f;
// Of that, for a text whose range of sizes was chosen for its box (a card's wrapped lines).
constexpr float AUTOSIZED_SHARE = 0.8f;
// The least room, in the UI's reference units, between a text and the sides of the card, button or
// pill behind it.
constexpr float MARGIN = 16.0f;

// The label of an element found by name below a panel or widget.
Platform::TextLabel* LabelOf(const std::string& name, const std::string& under) {
    const auto* object = GameRun::FindShown(name, under);
    return object
               ? const_cast<Platform::SceneObject*>(object)->GetComponentInChildren<Platform::TextLabel>(true)
               : nullptr;
}

// What is wrong with how a label is drawn, or "" when nothing is.
std::string Fault(const Platform::TextLabel& label, float smallestShare) {
    const auto* rect = label.GetObject().GetComponent<Platform::RectTransform>();
    const glm::vec2 box = rect->Size();
    const float size = label.ResolvedFontSize();
    const glm::vec2 need = Platform::TextLabel::Measure(label.DisplayText(), size);
    std::ostringstream out;
    if (need.x > box.x * 1.02f + 1.0f) out << "overflows its width (" << need.x << " of " << box.x << ") ";
    // One line's box is the font's whole line height, more than its letters: only lines stacked past
    // the element are cut.
    const bool lines = label.DisplayText().find('\n') != std::string::npos;
    if (lines && box.y >= 1.0f && need.y > box.y * 1.05f + 1.0f)
        out << "overflows its height (" << need.y << " of " << box.y << ") ";
    // A text sized to its box within a range set for it may go further down, but not to a whisper
    // whatever its range allows.
    const float allowed = label.AutoSize() ? label.MaxFontSize() * smallestShare * AUTOSIZED_SHARE
                                           : label.FontSize() * smallestShare;
    if (size < allowed - 0.5f) out << "is drawn at " << size << " for " << label.FontSize() << " ";
    // Where the letters land on the screen, by the label's alignment inside its box.
    const Platform::UiRect r = rect->ScreenRect();
    const float scale = box.x > 0.0f ? r.Width / box.x : 1.0f;
    const glm::vec2 at = Platform::TextAnchorFraction(label.Alignment());
    const float w = std::min(need.x, box.x) * scale, h = std::min(need.y, std::max(box.y, 1.0f)) * scale;
    const float x0 = r.X + at.x * (r.Width - w), y0 = r.Y + at.y * (r.Height - h);
    const float slack = 1.0f;
    const float margin = MARGIN * scale;
    if (x0 < -slack || y0 < -slack || x0 + w > static_cast<float>(Platform::Screen::Width()) + slack ||
        y0 + h > static_cast<float>(Platform::Screen::Height()) + slack)
        out << "runs off the screen ";
    // The card, button or pill behind the text holds it.
    for (auto* t = label.GetObject().GetTransform().Parent(); t; t = t->Parent()) {
        const auto* image = t->GetObject().GetComponent<Platform::UiImage>();
        const auto* back = t->GetObject().GetComponent<Platform::RectTransform>();
        if (!image || !back) continue;
        const Platform::UiRect b = back->ScreenRect();
        // A full-screen shade or panel is the screen, already checked.
        if (b.Width >= static_cast<float>(Platform::Screen::Width()) - 1.0f &&
            b.Height >= static_cast<float>(Platform::Screen::Height()) - 1.0f)
            break;
        if (x0 < b.X - slack || x0 + w > b.X + b.Width + slack || y0 < b.Y - slack ||
            y0 + h > b.Y + b.Height + slack)
            out << "runs out of " << t->GetObject().Name() << " ";
        // Letters that touch a card's or a pill's side look cut off by it.
        else if (x0 < b.X + margin || x0 + w > b.X + b.Width - margin)
            out << "touches the side of " << t->GetObject().Name() << " ";
        // Nor may it run under a button beside it on the same card (the letters' height only: a line's
        // box is taller than they are).
        const float inkX0 = x0 + slack, inkX1 = x0 + w - slack, inkY0 = y0 + h * 0.2f, inkY1 = y0 + h * 0.8f;
        t->GetObject().ForEachInHierarchy([&](Platform::SceneObject& o) {
            const auto* button = o.GetComponent<Platform::Button>();
            const auto* place = o.GetComponent<Platform::RectTransform>();
            if (!button || !place || !o.ActiveInHierarchy()) return;
            for (auto* up = &label.GetObject().GetTransform(); up; up = up->Parent())
                if (&up->GetObject() == &o) return;
            const Platform::UiRect p = place->ScreenRect();
            if (inkX0 < p.X + p.Width && p.X < inkX1 && inkY0 < p.Y + p.Height && p.Y < inkY1)
                out << "runs under " << o.Name() << " ";
        });
        break;
    }
    return out.str();
}

class LanguageScreens : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        code = GetParam();
        if (code == PSEUDO) {
            Platform::Localisation::Current().SetPseudo(true);
        } else {
            ASSERT_TRUE(Vantrel::LanguageChoice::Force(code));
        }
        app = std::make_unique<Platform::WindowApp>();
        Platform::WindowApp::Options window;
        window.Size = {360, 640};
        window.Hidden = true;
        window.HighDpi = false;
        window.Haptics = false;
        window.Audio = false;
        window.DrawEveryFrame = false;
        window.WindowInput = false;
        if (!app->Open(window)) GTEST_SKIP() << "no GL ES context: " << app->ErrorMessage();
        run = std::make_unique<GameRun>(RunOptions{});
        app->AttachEngine(*Platform::Engine::Current());
        Vantrel::LanguageChoice::Apply(Vantrel::PlayerSettings::Current());
        app->Draw();
        run->Step(2.0f);
    }
    void TearDown() override {
        app.reset();
        run.reset();
        Platform::Localisation::Current().SetPseudo(false);
        Vantrel::LanguageChoice::Force("");
        Platform::Localisation::Current().SetLanguage(Platform::DEFAULT_LANGUAGE);
    }

    // Draws the moment, keeps its picture for the reviewed languages (unless told not to: a state
    // that looks like one already kept) and checks every text on screen.
    void Moment(const std::string& name, bool picture = true) {
        app->Draw();
        if (picture && KEPT.count(code)) {
            const Platform::Image image = app->Capture();
            const fs::path dir = fs::current_path() / "screens";
            fs::create_directories(dir);
            EXPECT_TRUE(Platform::WritePng((dir / ("lang-" + code + "-" + name + ".png")).string(), image));
        }
        int checked = 0;
        for (auto& root : Platform::Scene::Current()->Roots())
            for (const auto* label : root->GetComponentsInChildren<Platform::TextLabel>(false)) {
                const auto* rect = label->GetObject().GetComponent<Platform::RectTransform>();
                if (label->DisplayText().empty() || !rect || label->DisplayColour().a < 0.05f) continue;
                if (rect->Size().x < 1.0f) continue;  // placed by a point, not fitted to a box
                Expect(*label, name);
                ++checked;
            }
        EXPECT_GT(checked, 0) << name;
    }
    void Expect(const Platform::TextLabel& label, const std::string& moment) {
        const std::string fault = Fault(label, code == PSEUDO ? SMALLEST_SHARE_PSEUDO : SMALLEST_SHARE);
        EXPECT_EQ(fault, "") << code << " " << moment << ": \"" << label.Text() << "\" in "
                             << label.GetObject().GetTransform().Parent()->GetObject().Name() << "/"
                             << label.GetObject().Name();
    }
    // Each of `texts` in turn in the label, drawn and checked as the moment would show it.
    void Texts(Platform::TextLabel* label, const std::vector<std::string>& texts, const std::string& moment) {
        ASSERT_NE(label, nullptr) << moment;
        const std::string shown = label->Text();
        for (const std::string& text : texts) {
            label->SetText(text);
            app->Draw();
            Expect(*label, moment);
        }
        label->SetText(shown);
    }

    // Whether `first` comes before `second` in the language's reading direction.
    static bool ReadFirst(const std::string& first, const std::string& second, const std::string& under) {
        const auto *a = GameRun::FindShown(first, under), *b = GameRun::FindShown(second, under);
        if (!a || !b) return false;
        const auto centre = [](const Platform::SceneObject& o) {
            const Platform::UiRect r = o.GetComponent<Platform::RectTransform>()->ScreenRect();
            return r.X + r.Width / 2.0f;
        };
        const bool rightToLeft = Platform::Localisation::Current().Language().RightToLeft;
        return rightToLeft ? centre(*a) > centre(*b) : centre(*a) < centre(*b);
    }

    std::string code;
    std::unique_ptr<Platform::WindowApp> app;
    std::unique_ptr<GameRun> run;
};

TEST_P(LanguageScreens, EveryMomentFitsItsElements) {
    using Vantrel::TeachingCards;
    if (!app) return;
    Moment("start");

    // Every later teaching card as the catalogue's first levels of each mechanic put it together.
    auto* teachLabel = LabelOf("Card", "TeachPanel");
    ASSERT_NE(teachLabel, nullptr);
    const auto first =
        TeachingCards::FirstLevels(Vantrel::Levels::Storage::LevelsStorage::Instance()->LevelsByOrder());
    const char* names[] = {"teach-goal", "teach-fall", "teach-hard", "teach-hit-points", "teach-holes"};
    std::set<int> taught;
    for (int m = 1; m < static_cast<int>(TeachingCards::Mechanic::Count); ++m) {
        if (first[m] < 0 || !taught.insert(first[m]).second) continue;
        std::string text;
        for (const auto& line : TeachingCards::LinesFor(first, first[m]))
            text += (text.empty() ? "" : "\n") + line;
        teachLabel->SetText(text);
        Moment(names[m]);
    }
    teachLabel->SetText(TeachingCards::CardText(TeachingCards::Mechanic::Goal));

    ASSERT_TRUE(run->Press("SettingsButton", "GameplayPanel"));
    run->Step(0.5f);
    Moment("settings");
    // The quality row through each of its states, back to where it was.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(run->Press("QualityToggle", "SettingsPanel"));
        run->Frames(2);
        Moment("settings-quality", false);
    }
    ASSERT_TRUE(run->Press("SettingsDoneButton", "SettingsPanel"));
    run->Step(0.5f);

    ASSERT_TRUE(run->Press("PauseButton", "GameplayPanel"));
    run->Step(0.5f);
    Moment("pause");
    ASSERT_TRUE(run->Press("ResumeButton", "PausePanel"));
    run->Step(0.5f);

    auto* consent = run->Ui().Get<ConsentPanel>();
    ASSERT_NE(consent, nullptr);
    consent->ShowAnimated();
    run->Step(0.5f);
    Moment("consent");
    consent->HideAnimated();
    run->Step(0.5f);

    run->Start();
    run->Swipe({Platform::Screen::Width() / 3.0f, 0.0f});
    run->Step(2.0f);
    ASSERT_TRUE(run->Game().IsWin()) << "the first level is won by a swipe right";
    Moment("win");
    // The first star earned is met first in the reading direction.
    EXPECT_TRUE(ReadFirst("Star0", "Star2", "WinPanel")) << "the win card's stars";
    {
        // The card's lines for other results than this first clear.
        using Card = Pellomar::UI::WinCard;
        std::vector<std::string> titles, subtitles, swipes, bests, rules;
        for (int n : {1, 2, 5, 12, 21, 110}) {
            titles.push_back(Card::TitleText({.LevelNumber = n}));
            subtitles.push_back(Card::SubtitleText({.BlocksLeft = n % 12}));
            swipes.push_back(Card::SwipesText({.Swipes = n}));
            swipes.push_back(Card::SwipesText({.Swipes = n, .Fewest = n}));
            swipes.push_back(Card::SwipesText({.Swipes = n + 10, .Fewest = n}));
            bests.push_back(Card::BestText({.Swipes = n, .Best = n + 3}));
            bests.push_back(Card::BestText({.Swipes = n + 3, .Best = n}));
            for (bool hint : {false, true})
                rules.push_back(Pellomar::UI::StarsRow::RuleText(
                    {.Par = n, .Margin = std::max(2, n / 4), .HintUsed = hint}));
        }
        bests.push_back(Card::BestText({.Swipes = 3}));
        rules.push_back(Pellomar::UI::StarsRow::RuleText({.TooBig = true}));
        Texts(LabelOf("Title", "WinPanel"), titles, "win");
        Texts(LabelOf("Subtitle", "WinPanel"), subtitles, "win");
        Texts(LabelOf("Swipes", "WinPanel"), swipes, "win");
        Texts(LabelOf("Best", "WinPanel"), bests, "win");
        Texts(LabelOf("StarsRule", "WinPanel"), rules, "win");
    }
    ASSERT_TRUE(run->Press("ContinueButton", "WinPanel"));
    run->Step(1.5f);

    // The HUD in play on the second level, past the first one's prompts.
    run->Start();
    Moment("hud");
    // The HUD's words at other counts (each plural form) and the combo's pop-ups.
    std::vector<std::string> counts{Platform::Tr("blocks.cleared")}, levels, combos;
    for (int n : {1, 2, 3, 5, 11, 21, 22, 100, 128}) {
        counts.push_back(Platform::Tr("blocks.to_go", {{"count", n}}));
        levels.push_back(Platform::Tr("hud.level", {{"level", n}}));
        combos.push_back(Platform::Tr("combo.multiplier", {{"count", n % 20}}));
    }
    levels.push_back(Platform::Tr("daily.title"));
    Texts(LabelOf("BlocksLeft", "GameplayPanel"), counts, "hud");
    Texts(LabelOf("LevelBadge", "GameplayPanel"), levels, "hud");
    for (const char* word : {"Perfect", "Great", "Awesome"}) {
        auto* label = GameRun::FindNamed<Platform::TextLabel>(word);
        ASSERT_NE(label, nullptr) << word;
        Expect(*label, "combo");
    }
    auto* comboFx = GameRun::FindNamed<Platform::RectTransform>("ComboFx");
    ASSERT_NE(comboFx, nullptr);
    Texts(comboFx->GetObject().GetComponentInChildren<Platform::TextLabel>(true), combos, "combo");

    // The hint's note on the second level (the first one's prompts stand over it), shown for real when
    // none are held, then with its other two words.
    auto* hints = GameRun::Find<Vantrel::HintGiver>();
    ASSERT_NE(hints, nullptr);
    const int held = hints->Held();
    hints->Grant(-held);
    ASSERT_TRUE(run->Press("HintButton", "GameplayPanel"));
    run->Frames(2);
    Moment("hint-note");
    hints->ShowNote("hint.too_many", false);
    Moment("hint-note-too-many");
    hints->ShowNote("hint.no_way", true);
    Moment("hint-note-no-way");
    const_cast<Platform::SceneObject*>(GameRun::FindShown("HintNote"))->SetActive(false);
    hints->Grant(held);
    ASSERT_TRUE(run->Press("MapButton", "GameplayPanel"));
    run->Step(0.5f);
    Moment("map");
    EXPECT_TRUE(ReadFirst("Tile0", "Tile1", "Tiles")) << "level 1 comes before level 2";
    EXPECT_TRUE(ReadFirst("DailyButton", "Streak", "LevelMap")) << "the day's level before the streak";
    EXPECT_TRUE(ReadFirst("Title", "MapCloseButton", "LevelMap")) << "the close button at the line's end";
    {
        std::vector<std::string> streaks, next;
        for (int n : {1, 2, 5, 21, 365}) {
            streaks.push_back(Platform::Tr("map.streak", {{"count", n}, {"best", n + 1}}));
            next.push_back(Platform::Tr("map.play_level", {{"level", n}}));
        }
        Texts(LabelOf("Streak", "LevelMap"), streaks, "map");
        Texts(LabelOf("MapNextButton", "LevelMap"), next, "map");
    }
    run->Game().GetObject().GetComponent<Vantrel::LevelMap>()->Close();
    run->Step(0.5f);

    // The cards of a level lost, as the game shows them: the fall (in place of the HUD), and no way
    // left to win (over it).
    run->Ui().Hide<GameplayPanel>();
    ASSERT_NE(run->Ui().Show<LosePanel>(false), nullptr);
    run->Step(1.5f);  // the card waits for the fall to be seen
    Moment("lose");
    run->Ui().Hide<LosePanel>();
    run->Ui().Show<GameplayPanel>(false);
    ASSERT_NE(run->Ui().Show<NoWayPanel>(false), nullptr);
    run->Step(0.5f);
    Moment("no-way");
    run->Ui().Hide<NoWayPanel>();
    run->Step(0.5f);

    // The day's level, played to its win card with the streak.
    ASSERT_TRUE(run->PlayDay("2027-01-06"));
    run->Step(1.0f);
    Moment("daily-level");
    std::string error;
    ASSERT_TRUE(run->PlayToWin(error)) << error;
    run->Step(1.5f);
    Moment("daily-win");
    std::vector<std::string> streaks;
    for (int n : {1, 2, 5, 21, 365})
        streaks.push_back(Platform::Tr("daily.streak", {{"count", n}, {"best", n + 1}}));
    Texts(LabelOf("StreakPill", "WinPanel"), streaks, "daily-win");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreens,
                         testing::Values("en", "es", "pt-BR", "fr", "de", "it", "ru", "tr", "ja", "ko", "zh",
                                         "ar", PSEUDO),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace

// The moments a new player meets, drawn on a phone-sized hidden window of the real game and kept as
// pictures: the hit-point cues and a hit changing one, the teaching card of each mechanic, the
// tutorial's nudge, the "no way to win" card, the fall before the lose card, the win card, the damage
// blink's start and end, the combo pop-up with the HUD following it, the restart icon, the settings and
// pause cards, the character on a large field and the start prompt on each screen shape. Each picture
// is checked for the thing it shows (a card differs from the field it covers, a tint is gone after the
// blink, an icon is drawn, the prompt keeps clear of the field) and written to the build folder's
// screens/; scripts/screens copies the set to docs/screens/ for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "field/BaseBlock.h"
#include "field/Field.h"
#include "game/HintGiver.h"
#include "game/LanguageChoice.h"
#include "game/LevelMap.h"
#include "game/PlayModeKeeper.h"
#include "game/PlayerSettings.h"
#include "game/TeachingCards.h"
#include "game/WinnabilityWatch.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/app/WindowApp.h"
#include "platform/image/Image.h"
#include "platform/locale/Localisation.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/GamePanels.h"
#include "support/GameRun.h"

namespace fs = std::filesystem;
using namespace PresentationTests;
using namespace Pellomar::UI::Panels;
using Platform::Image;
using Vantrel::GameState;

namespace {

// A phone held upright, in the CSS pixels a phone's browser lays its page out in.
constexpr glm::ivec2 PHONE{360, 640};

// A rectangle of the picture in pixels, top-left origin.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box Whole(const Image& image) { return {0, 0, image.Width, image.Height}; }

Box Clip(Box b, const Image& image) {
    return {std::clamp(b.x0, 0, image.Width), std::clamp(b.y0, 0, image.Height),
            std::clamp(b.x1, 0, image.Width), std::clamp(b.y1, 0, image.Height)};
}

// Mean difference of two pictures over a box, 0..255 per channel.
float Difference(const Image& a, const Image& b, Box box) {
    box = Clip(box, a);
    double sum = 0.0;
    long n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const glm::u8vec4 p = a.At(x, y), q = b.At(x, y);
            sum += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3.0;
            ++n;
        }
    return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
}

// Standard deviation of luminance over a box: near 0 for a flat area, large where something is drawn.
float Detail(const Image& image, Box box) {
    box = Clip(box, image);
    double sum = 0.0, squares = 0.0;
    long n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const glm::u8vec4 p = image.At(x, y);
            const double l = 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
            sum += l;
            squares += l * l;
            ++n;
        }
    if (!n) return 0.0f;
    const double mean = sum / static_cast<double>(n);
    return static_cast<float>(std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean)));
}

// A UI element's box on the picture (UI rects are bottom-left based).
Box BoxOf(const Platform::SceneObject& object, const Image& image) {
    auto* rect = object.GetComponent<Platform::RectTransform>();
    if (!rect) return {};
    const Platform::UiRect r = rect->ScreenRect();
    const float sx =
        static_cast<float>(image.Width) / static_cast<float>(std::max(1, Platform::Screen::Width()));
    const float sy =
        static_cast<float>(image.Height) / static_cast<float>(std::max(1, Platform::Screen::Height()));
    return {static_cast<int>(r.X * sx), static_cast<int>(image.Height - (r.Y + r.Height) * sy),
            static_cast<int>((r.X + r.Width) * sx), static_cast<int>(image.Height - r.Y * sy)};
}

const Platform::TextLabel* LabelWithText(const std::string& text) {
    const Platform::TextLabel* found = nullptr;
    for (auto& root : Platform::Scene::Current()->Roots())
        for (auto* label : root->GetComponentsInChildren<Platform::TextLabel>(false))
            if (!found && label->Text() == text) found = label;
    return found;
}

class Screens : public ::testing::Test {
protected:
    // A game on `levelText` (empty: the catalogue) in a hidden window of `size`.
    void Open(const std::string& levelText = {}, glm::ivec2 size = PHONE,
              std::function<void(Vantrel::Configs::GameConfig&)> configure = {}) {
        app = std::make_unique<Platform::WindowApp>();
        Platform::WindowApp::Options window;
        window.Size = size;
        window.Hidden = true;
        window.HighDpi = false;
        window.Samples = 4;
        window.Haptics = false;
        window.Audio = false;
        window.DrawEveryFrame = false;
        window.WindowInput = false;  // the run's scripted fingers are the input
        if (!app->Open(window)) GTEST_SKIP() << "no GL ES context: " << app->ErrorMessage();
        run =
            std::make_unique<GameRun>(RunOptions{.levelText = levelText, .configure = std::move(configure)});
        app->AttachEngine(*Platform::Engine::Current());
        // The first picture sets the screen to the window's size; then the camera settles.
        app->Draw();
        run->Step(2.0f);
    }
    // The window lets go of the engine before the game that owns it goes.
    void TearDown() override {
        app.reset();
        run.reset();
    }

    // Draws the scene as it stands, keeps it as screens/NAME.png and returns it.
    Image Shot(const std::string& name) {
        app->Draw();
        Image image = app->Capture();
        EXPECT_FALSE(image.Empty()) << name;
        const fs::path dir = fs::current_path() / "screens";
        fs::create_directories(dir);
        EXPECT_TRUE(Platform::WritePng((dir / (name + ".png")).string(), image)) << name;
        return image;
    }

    // A swipe from the middle of the screen across a third of its width or height.
    void Swipe(glm::vec2 direction) {
        const glm::vec2 centre(Platform::Screen::Width() * 0.5f, Platform::Screen::Height() * 0.5f);
        const float reach = Platform::Screen::Width() / 3.0f;
        auto& input = run->Input();
        input.FingerDown(0, centre);
        input.NextFrame();
        input.FingerMove(0, centre + direction * reach);
        input.NextFrame();
        input.FingerUp(0);
        run->Frames(4);
    }
    void Settle() {
        run->Until([&] { return run->MoverWaiting() || run->Game().IsShowingResult(); }, 5.0f);
    }
    // The field's blocks on the picture.
    Box FieldBox(const Image& image) {
        auto* level = run->Game().CurrentLevel();
        auto* field = level && level->Stage() ? level->Stage()->Field() : nullptr;
        auto* camera = Platform::RenderCamera::Main();
        Box box{image.Width, image.Height, 0, 0};
        if (!field || !camera) return {};
        for (const auto& ref : field->Blocks()) {
            const auto* block = ref.Get();
            if (!block || block->IsDead()) continue;
            for (float dx : {-0.5f, 0.5f})
                for (float dz : {-0.5f, 0.5f}) {
                    const glm::vec3 s = camera->WorldToScreenPoint(block->GetTransform().Position() +
                                                                   glm::vec3(dx, 0.0f, dz));
                    box.x0 = std::min(box.x0, static_cast<int>(s.x));
                    box.x1 = std::max(box.x1, static_cast<int>(s.x));
                    box.y0 = std::min(box.y0, static_cast<int>(s.y));
                    box.y1 = std::max(box.y1, static_cast<int>(s.y));
                }
        }
        return box;
    }
    Box BlockBox(const Vantrel::Levels::Objects::BaseBlock& block, const Image& image) {
        auto* camera = Platform::RenderCamera::Main();
        const glm::vec3 s = camera->WorldToScreenPoint(block.GetTransform().Position());
        const int r = std::max(4, image.Width / 40);
        return {static_cast<int>(s.x) - r, static_cast<int>(s.y) - r, static_cast<int>(s.x) + r,
                static_cast<int>(s.y) + r};
    }
    Box CardBox(const char* panel, const Image& image) {
        const auto* card = GameRun::FindShown("Card", panel);
        return card ? BoxOf(*card, image) : Box{};
    }

    std::unique_ptr<Platform::WindowApp> app;
    std::unique_ptr<GameRun> run;
};

constexpr glm::vec2 TO_RIGHT{1.0f, 0.0f};
constexpr glm::vec2 TO_LEFT{-1.0f, 0.0f};
constexpr glm::vec2 TO_UP{0.0f, 1.0f};
constexpr glm::vec2 TO_DOWN{0.0f, -1.0f};

}  // namespace

TEST_F(Screens, HitPointCuesOnEveryValueAndAHitChangingOne) {
    Open("1 X 2 X 1\n5 6 7 8 9\nS3 1 2 3 4\n");
    if (!app) return;
    const Image field = Shot("hit-points");
    const Box box = FieldBox(field);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(Detail(field, box), 15.0f) << "blocks of every kind are drawn";
    auto* start = run->Game().CurrentLevel()->Stage()->Field()->StartBlock();
    ASSERT_NE(start, nullptr);
    const Box startBox = BlockBox(*start, field);
    run->Start();
    Swipe(TO_RIGHT);
    Settle();
    run->Step(0.5f);
    const Image hit = Shot("hit-points-after-a-hit");
    EXPECT_EQ(start->Hp(), 2);
    EXPECT_GT(Difference(field, hit, startBox), 8.0f) << "the block left behind shows one hit point less";
}

TEST_F(Screens, TeachingCardsForEachMechanicAndTheTutorialNudge) {
    using Vantrel::TeachingCards;
    using M = TeachingCards::Mechanic;
    Open();
    if (!app) return;
    auto* teach = GameRun::Find<TeachingCards>();
    ASSERT_NE(teach, nullptr);
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    const auto first = TeachingCards::FirstLevels(storage->LevelsByOrder());
    const char* names[] = {"teach-goal", "teach-fall", "teach-hard", "teach-hit-points", "teach-holes"};

    // The tutorial: its card, then a swipe that does nothing, nudged.
    ASSERT_TRUE(run->Open<TeachPanel>());
    Image card = Shot(names[0]);
    EXPECT_GT(Detail(card, CardBox("TeachPanel", card)), 20.0f) << "the goal's card has its words";
    run->Start();
    const Image before = Shot("tutorial-before-nudge");
    Swipe(TO_LEFT);
    run->Step(0.1f);
    const Image nudge = Shot("tutorial-nudge");
    EXPECT_EQ(teach->Nudges(), 1);
    EXPECT_GT(Difference(before, nudge, Whole(nudge)), 0.5f) << "the hint pulses and the character wobbles";

    // Each later mechanic on the first ordered level that has it.
    int at = 0;
    std::string error;
    std::vector<M> later{M::Fall, M::Hard, M::HitPoints, M::Holes};
    std::sort(later.begin(), later.end(),
              [&](M a, M b) { return first[static_cast<int>(a)] < first[static_cast<int>(b)]; });
    for (M m : later) {
        const int level = first[static_cast<int>(m)];
        ASSERT_GT(level, at);
        // Win the levels before it with the solver's solutions.
        ASSERT_TRUE(run->Driver().Autoplay(
            level - at, [](const std::string&) {}, error))
            << error;
        ASSERT_TRUE(run->Press("ContinueButton", "WinPanel"));
        ASSERT_TRUE(run->Until([&] { return run->Game().State() == GameState::WaitingForStart; }));
        run->Step(1.0f);
        at = level;
        ASSERT_TRUE(run->Open<TeachPanel>()) << "level " << level + 1;
        const auto& lines = teach->ShownLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), TeachingCards::CardText(m)), lines.end());
        card = Shot(names[static_cast<int>(m)]);
        EXPECT_GT(Detail(card, CardBox("TeachPanel", card)), 20.0f) << names[static_cast<int>(m)];
    }
}

TEST_F(Screens, NoWayToWinCard) {
    // R first slides over two blocks and cuts the top pair off.
    Open("1 1 .\nS 1 1\n");
    if (!app) return;
    run->Start();
    const Image before = Shot("no-way-before");
    Swipe(TO_RIGHT);
    ASSERT_TRUE(run->Until([&] { return run->Open<NoWayPanel>(); }, 3.0f));
    run->Step(0.5f);
    const Image card = Shot("no-way-to-win");
    const Box box = CardBox("NoWayPanel", card);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(Difference(before, card, box), 20.0f) << "the card stands out from the field";
    EXPECT_EQ(run->Game().State(), GameState::Playing);
}

TEST_F(Screens, TheFallIsSeenBeforeTheLoseCard) {
    // Right of the start is an empty square.
    Open("S . 1\n1 1 1\n");
    if (!app) return;
    run->Start();
    Swipe(TO_RIGHT);
    run->Frames(2);
    const Image falling = Shot("lose-falling");
    ASSERT_TRUE(run->Until([&] { return run->Open<LosePanel>(); }, 3.0f));
    run->Step(1.5f);
    const Image card = Shot("lose-card");
    const Box box = CardBox("LosePanel", card);
    ASSERT_FALSE(box.Empty());
    EXPECT_LT(Detail(falling, box), Detail(card, box)) << "the card is held back while the character falls";
    EXPECT_GT(Difference(falling, card, box), 20.0f);
}

TEST_F(Screens, WinCard) {
    Open("S 1\n");
    if (!app) return;
    run->Start();
    const Image before = Shot("win-before");
    Swipe(TO_RIGHT);
    ASSERT_TRUE(run->Until([&] { return run->Game().IsWin(); }, 3.0f));
    run->Step(0.3f);
    const Image celebration = Shot("win-celebration");
    EXPECT_FALSE(run->Open<WinPanel>()) << "the card waits while the win is celebrated";
    EXPECT_GT(Difference(before, celebration, Whole(celebration)), 1.0f) << "the confetti is out";
    ASSERT_TRUE(run->Until([&] { return run->Open<WinPanel>(); }, 3.0f));
    run->Step(1.0f);
    const Image card = Shot("win-card");
    const Box box = CardBox("WinPanel", card);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(Detail(card, box), 20.0f) << "the card has its words";
    EXPECT_GT(Difference(before, card, box), 20.0f);
    EXPECT_NE(LabelWithText("Cleared — one block left"), nullptr) << "the block under the character is left";
}

TEST_F(Screens, TheDamageBlinkStartsAndEnds) {
    Open("S 1 1 1\n");
    if (!app) return;
    run->Start();
    run->Step(0.5f);
    const Image before = Shot("damage-before");
    auto* damage = run->Ui().Get<DamagePanel>();
    ASSERT_NE(damage, nullptr);
    damage->PlayBlink();
    run->Step(0.1f);
    const Image start = Shot("damage-blink-start");
    run->Step(0.6f);
    const Image end = Shot("damage-blink-end");
    const float tinted = Difference(before, start, Whole(start));
    const float after = Difference(before, end, Whole(end));
    EXPECT_GT(tinted, 10.0f) << "the screen is tinted";
    // What is left is the scene's own motion over those 0.7 s (drifting decorations, the character's
    // ring), about one level in 255 on average; a tint that stayed would leave most of the first.
    EXPECT_LT(after, 0.2f * tinted) << "and the tint is gone (" << tinted << " at the start)";
}

TEST_F(Screens, ComboPopUpAndTheHudFollowingIt) {
    Open("S 1 1 1\n1 . . 1\n1 1 1 1\n");
    if (!app) return;
    run->Start();
    const Image calm = Shot("hud-x1");
    const auto* multiplier = GameRun::FindNamed<Platform::TextLabel>("Multiplier");
    ASSERT_NE(multiplier, nullptr);
    const Box hud = BoxOf(multiplier->GetObject(), calm);
    Swipe(TO_RIGHT);
    Settle();
    Swipe(TO_DOWN);
    run->Frames(6);
    const Image combo = Shot("combo-and-hud");
    EXPECT_NE(multiplier->Text(), "x1") << "the multiplier follows the combo";
    EXPECT_GT(Difference(calm, combo, hud), 3.0f) << "and is drawn so";
    (void)TO_UP;
}

TEST_F(Screens, RestartIconSettingsAndPauseCards) {
    Open("S 1 1 1\n1 . . 1\n1 1 1 1\n");
    if (!app) return;
    run->Start();
    const Image play = Shot("hud-and-restart-icon");
    const auto* restart = GameRun::FindShown("RestartButton", "GameplayPanel");
    ASSERT_NE(restart, nullptr);
    EXPECT_GT(Detail(play, BoxOf(*restart, play)), 20.0f) << "the restart button shows its icon";

    ASSERT_TRUE(run->Press("SettingsButton", "GameplayPanel"));
    run->Step(0.5f);
    const Image settings = Shot("settings");
    EXPECT_GT(Difference(play, settings, CardBox("SettingsPanel", settings)), 20.0f);
    EXPECT_NE(LabelWithText("SOUND"), nullptr);
    // Every word on the card stays inside its pill, measured with the font the game draws.
    for (const char* name : {"SoundToggle", "VibrationToggle", "MotionToggle", "AnalyticsToggle",
                             "QualityToggle", "SettingsDoneButton"}) {
        const auto* pill = GameRun::FindShown(name, "SettingsPanel");
        ASSERT_NE(pill, nullptr) << name;
        const auto* label = pill->GetComponentInChildren<Platform::TextLabel>(true);
        const auto* rect = label->GetObject().GetComponent<Platform::RectTransform>();
        const glm::vec2 text = Platform::TextLabel::Measure(label->Text(), label->ResolvedFontSize());
        EXPECT_LE(text.x, rect->Size().x) << label->Text();
        EXPECT_LE(rect->Size().x, pill->GetComponent<Platform::RectTransform>()->Size().x) << name;
    }
    ASSERT_TRUE(run->Press("SettingsDoneButton", "SettingsPanel"));
    run->Step(0.5f);

    ASSERT_TRUE(run->Press("PauseButton", "GameplayPanel"));
    run->Step(0.5f);
    const Image paused = Shot("pause");
    EXPECT_GT(Difference(play, paused, CardBox("PausePanel", paused)), 20.0f);
    ASSERT_TRUE(run->Press("ResumeButton", "PausePanel"));
}

TEST_F(Screens, TheCharacterOnALargeField) {
    std::string grid;
    for (int row = 0; row < 15; ++row) {
        for (int col = 0; col < 15; ++col)
            grid += row == 7 && col == 7 ? "S " : (row + col) % 7 == 0 ? ". " : "1 ";
        grid += "\n";
    }
    Open(grid);
    if (!app) return;
    const Image image = Shot("character-15x15");
    auto* camera = Platform::RenderCamera::Main();
    auto* start = run->Game().CurrentLevel()->Stage()->Field()->StartBlock();
    ASSERT_TRUE(camera && start);
    const glm::vec3 at = camera->WorldToScreenPoint(start->GetTransform().Position());
    EXPECT_TRUE(at.x > 0 && at.x < image.Width && at.y > 0 && at.y < image.Height)
        << "the character is on screen";
}

TEST_F(Screens, TheStartPromptKeepsItsBandOnEveryScreenShape) {
    struct Shape {
        const char* name;
        glm::ivec2 size;
    };
    const Shape shapes[] = {{"phone-9x16", PHONE},
                            {"tablet-3x4", {480, 640}},
                            {"landscape-16x9", {640, 360}},
                            {"small-320x480", {320, 480}}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Open("S 1 1 1 1\n1 1 . 1 1\n1 1 1 1 1\n", shape.size);
        if (!app) return;
        const Image image = Shot(std::string("start-prompt-") + shape.name);
        const auto* prompt = LabelWithText("TAP TO START");
        ASSERT_NE(prompt, nullptr);
        const Box text = Clip(BoxOf(prompt->GetObject(), image), image);
        // The letters fill the middle of the label's box; its margins may touch the field's edge.
        const int margin = (text.y1 - text.y0) / 4;
        const Box letters{text.x0, text.y0 + margin, text.x1, text.y1 - margin};
        const Box field = FieldBox(image);
        EXPECT_FALSE(text.Empty()) << "the prompt is on screen";
        EXPECT_GT(Detail(image, text), 10.0f) << "and drawn";
        EXPECT_FALSE(letters.Overlaps(field))
            << "prompt " << text.x0 << "," << text.y0 << "-" << text.x1 << "," << text.y1
            << " over the field " << field.x0 << "," << field.y0 << "-" << field.x1 << "," << field.y1;
        TearDown();
    }
}

namespace {
// Pixels of the stars' and the hint arrow's gold inside `box`.
int GoldPixels(const Image& image, Box box) {
    box = Clip(box, image);
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const auto c = image.At(x, y);
            n += c.r > 215 && c.g > 160 && c.g < 235 && c.b < 120 ? 1 : 0;
        }
    return n;
}
}  // namespace

TEST_F(Screens, StarsOnTheWinCard) {
    Open("S 1\n");
    if (!app) return;
    run->Start();
    Swipe(TO_RIGHT);
    ASSERT_TRUE(run->Until([&] { return run->Open<WinPanel>(); }, 3.0f));
    run->Step(1.5f);
    const Image card = Shot("win-card-stars");
    Box box = CardBox("WinPanel", card);
    ASSERT_FALSE(box.Empty());
    // The stars stand over the card's top edge.
    const Box crown{box.x0, box.y0 - (box.y1 - box.y0) / 5, box.x1, box.y0 + (box.y1 - box.y0) / 8};
    EXPECT_GT(GoldPixels(card, crown), 1500) << "three gold stars over the card";
    EXPECT_NE(LabelWithText("3 stars: 1 \u2014 2 stars: up to 3"), nullptr)
        << "the card says what each count takes";
}

TEST_F(Screens, HintArrowBesideTheCharacter) {
    Open("S 1 . .\n. 1 1 .\n. . 1 1\n");
    if (!app) return;
    run->Start();
    const Image before = Shot("hint-before");
    const auto* button = GameRun::FindShown("HintButton", "GameplayPanel");
    ASSERT_NE(button, nullptr);
    const_cast<Platform::SceneObject*>(button)->GetComponent<Platform::Button>()->Press();
    run->Frames(2);
    const Image shown = Shot("hint-arrow");
    const auto* arrow = GameRun::FindShown("HintArrow");
    ASSERT_NE(arrow, nullptr);
    const Box box = BoxOf(*arrow, shown);
    EXPECT_GT(GoldPixels(shown, box), 200) << "the arrow is drawn";
    // The level's colours are drawn at random and may be golden too: the arrow is what changed.
    EXPECT_GT(Difference(before, shown, box), 10.0f);
    // To the right of the character, for the swipe right that starts the shortest win.
    auto* camera = Platform::RenderCamera::Main();
    const glm::vec3 at = camera->WorldToScreenPoint(run->Game().Character()->GetTransform().Position());
    const float sx = static_cast<float>(shown.Width) / static_cast<float>(Platform::Screen::Width());
    const float sy = static_cast<float>(shown.Height) / static_cast<float>(Platform::Screen::Height());
    EXPECT_GT((box.x0 + box.x1) / 2, static_cast<int>(at.x * sx) + shown.Width / 20);
    EXPECT_NEAR((box.y0 + box.y1) / 2, static_cast<int>(at.y * sy), shown.Height / 20) << "level with it";
}

TEST_F(Screens, TheHintsNoteStandsClearOfTheTutorialsSwipePrompt) {
    Open();  // the catalogue's first level: the tutorial, whose swipe prompt stays all through it
    if (!app) return;
    run->Start();
    auto* hints = run->Game().GetObject().GetComponent<Vantrel::HintGiver>();
    ASSERT_NE(hints, nullptr);
    hints->Grant(-hints->Held());  // none held: the button answers with a note
    const auto* button = GameRun::FindShown("HintButton", "GameplayPanel");
    ASSERT_NE(button, nullptr);
    const_cast<Platform::SceneObject*>(button)->GetComponent<Platform::Button>()->Press();
    run->Frames(2);
    for (const char* code : {"en", "ar", "de", "ja", "ru"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Vantrel::LanguageChoice::Force(code));
        Vantrel::LanguageChoice::Apply(Vantrel::PlayerSettings::Current());
        run->Frames(2);
        const Image image = Shot(std::string("hint-note-tutorial-") + code);
        const auto* prompt = GameRun::FindShown("SwipeRight", "TutorialPanel");
        const auto* note = GameRun::FindShown("HintNote", "GameplayPanel");
        ASSERT_NE(prompt, nullptr) << "the swipe prompt still stands";
        ASSERT_NE(note, nullptr) << "the note is shown";
        const Box noteBox = BoxOf(*note, image);
        const Box promptBox = BoxOf(*prompt, image);
        EXPECT_FALSE(noteBox.Overlaps(promptBox)) << "note " << noteBox.y0 << "-" << noteBox.y1 << ", prompt "
                                                  << promptBox.y0 << "-" << promptBox.y1;
        EXPECT_EQ(Clip(noteBox, image).y0, noteBox.y0) << "the note's top is on screen";
        const auto* words = GameRun::FindShown("Label", "HintNote");
        ASSERT_NE(words, nullptr);
        EXPECT_FALSE(words->GetComponent<Platform::TextLabel>()->DisplayText().empty());
        const Box wordsBox = BoxOf(*words, image);
        EXPECT_TRUE(wordsBox.y0 >= noteBox.y0 && wordsBox.y1 <= noteBox.y1)
            << "the words are inside the note";
        EXPECT_GT(Detail(image, Clip(wordsBox, image)), 10.0f) << "and drawn";
    }
    Vantrel::LanguageChoice::Force("");
    Platform::Localisation::Current().SetLanguage(Platform::DEFAULT_LANGUAGE);
}

TEST_F(Screens, TheLevelMapOnEveryScreenShape) {
    struct Shape {
        const char* name;
        glm::ivec2 size;
    };
    const Shape shapes[] = {
        {"phone-9x16", PHONE}, {"landscape-16x9", {640, 360}}, {"small-320x480", {320, 480}}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Thirty levels cleared, some with their stars.
        Open({}, shape.size, [](Vantrel::Configs::GameConfig& c) {
            c.IsStartFromLevel = true;
            c.StartFromLevelNum = 29;
        });
        if (!app) return;
        auto& store = Platform::PreferenceStore::Current();
        store.SetString("stars",
                        R"({"020-misty-steps.level":3,"022-gilded-tower.level":2,"025-winter-plaza.level":1,)"
                        R"("027-fern-brook.level":3,"028-ivory-vale.level":3})");
        auto* map = run->Game().GetObject().GetComponent<Vantrel::LevelMap>();
        ASSERT_NE(map, nullptr);
        const Image before = Shot(std::string("level-map-before-") + shape.name);
        map->Open();
        run->Frames(2);
        const Image image = Shot(std::string("level-map-") + shape.name);
        const auto view = map->TilesInView();
        ASSERT_FALSE(view.empty());
        EXPECT_NE(std::find(view.begin(), view.end(), 29), view.end()) << "the next level is in view";
        const auto* next = GameRun::FindShown("Tile0", "Tiles");
        ASSERT_NE(next, nullptr);
        const Box tiles = BoxOf(*GameRun::FindShown("Tiles", "LevelMap"), image);
        EXPECT_GT(Detail(image, tiles), 10.0f) << "the tiles are drawn";
        EXPECT_GT(GoldPixels(image, tiles), 400) << "the next tile and the stars of the cleared ones";
        EXPECT_GT(Difference(before, image, Whole(image)), 20.0f);
        TearDown();
    }
}

TEST_F(Screens, TheDaysLevelWinCardWithTheStreak) {
    Open();
    if (!app) return;
    ASSERT_TRUE(run->PlayDay("2027-01-06"));
    EXPECT_STREQ(Vantrel::PlayModeKeeper::ModeNameOf(run->Game()), "daily");
    run->Step(1.0f);
    Shot("daily-level");
    std::string error;
    ASSERT_TRUE(run->PlayToWin(error)) << error;
    run->Step(1.5f);
    const Image card = Shot("daily-win-card");
    const auto* pill = GameRun::FindShown("StreakPill", "WinPanel");
    ASSERT_NE(pill, nullptr) << "the streak shows on the day's win card";
    EXPECT_GT(Detail(card, BoxOf(*pill, card)), 10.0f);
    EXPECT_NE(LabelWithText("Daily streak: 1 day \u2014 best 1"), nullptr);
}

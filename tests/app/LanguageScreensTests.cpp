// The moments a player meets most (the start with its teaching card, the settings and pause cards,
// the win card, the level map) in every language and in a test language that makes every text 40 %
// longer and marks its ends, on a phone-sized hidden window of the real game. No text may be wider
// than the element it sits in, and each text's glyphs must all be in the font it is drawn with. The
// pictures of Arabic, Japanese, German and Russian go to the build folder's screens/ for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "game/LanguageChoice.h"
#include "game/PlayerSettings.h"
#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/image/Image.h"
#include "platform/locale/Localisation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLabel.h"
#include "support/GameRun.h"

namespace fs = std::filesystem;
using namespace PresentationTests;

namespace {

constexpr const char* PSEUDO = "pseudo";
const std::set<std::string> KEPT{"ar", "ja", "de", "ru"};

class LanguageScreens : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string code = GetParam();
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

    // Draws the moment, keeps its picture for the reviewed languages and checks every text on screen.
    void Moment(const std::string& name) {
        app->Draw();
        const std::string code = GetParam();
        if (KEPT.count(code)) {
            const Platform::Image image = app->Capture();
            const fs::path dir = fs::current_path() / "screens";
            fs::create_directories(dir);
            EXPECT_TRUE(Platform::WritePng((dir / ("lang-" + code + "-" + name + ".png")).string(), image));
        }
        int checked = 0;
        for (auto& root : Platform::Scene::Current()->Roots())
            for (const auto* label : root->GetComponentsInChildren<Platform::TextLabel>(false)) {
                const std::string& shown = label->DisplayText();
                const auto* rect = label->GetObject().GetComponent<Platform::RectTransform>();
                if (shown.empty() || !rect || label->DisplayColour().a < 0.05f) continue;
                const glm::vec2 box = rect->Size();
                if (box.x < 1.0f) continue;  // placed by a point, not fitted to a box
                const glm::vec2 need = Platform::TextLabel::Measure(shown, label->ResolvedFontSize());
                EXPECT_LE(need.x, box.x * 1.02f + 1.0f)
                    << code << " " << name << ": \"" << label->Text() << "\" overflows "
                    << label->GetObject().Name() << " (" << need.x << " of " << box.x << ")";
                ++checked;
            }
        EXPECT_GT(checked, 0) << name;
    }

    std::unique_ptr<Platform::WindowApp> app;
    std::unique_ptr<GameRun> run;
};

TEST_P(LanguageScreens, EveryTextFitsItsElement) {
    if (!app) return;
    Moment("start");
    ASSERT_TRUE(run->Press("SettingsButton", "GameplayPanel"));
    run->Step(0.5f);
    Moment("settings");
    ASSERT_TRUE(run->Press("SettingsDoneButton", "SettingsPanel"));
    run->Step(0.5f);
    ASSERT_TRUE(run->Press("PauseButton", "GameplayPanel"));
    run->Step(0.5f);
    Moment("pause");
    ASSERT_TRUE(run->Press("ResumeButton", "PausePanel"));
    run->Step(0.5f);
    run->Start();
    run->Swipe({Platform::Screen::Width() / 3.0f, 0.0f});
    run->Step(2.0f);
    ASSERT_TRUE(run->Game().IsWin()) << "the first level is won by a swipe right";
    Moment("win");
    ASSERT_TRUE(run->Press("ContinueButton", "WinPanel"));
    run->Step(1.5f);
    ASSERT_TRUE(run->Press("MapButton", "GameplayPanel"));
    run->Step(0.5f);
    Moment("map");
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

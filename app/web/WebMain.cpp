// The game in the browser: the same game session as the window build (its scene drawn by the window
// app), one frame per browser animation frame, progress in the browser's storage. The page
// reads the game's state through vantrel_query() (level, state, hint, buttons) for its own tests.
// A play-test from the level editor hands the page one level's text, which the game plays alone.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Report.h"
#include "field/FieldMover.h"
#include "game/DailyKeeper.h"
#include "game/Game.h"
#include "game/LanguageChoice.h"
#include "game/PauseMenu.h"
#include "game/PlayerSettings.h"
#include "game/Session.h"
#include "levels/LevelDaily.h"
#include "levels/LevelImporter.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/app/BrowserPage.h"
#include "platform/app/WindowApp.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/files/WholeFile.h"
#include "platform/locale/Languages.h"
#include "platform/locale/Localisation.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Moments.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/web/BrowserStorage.h"
#include "presentation/ui/TutorialPanel.h"

namespace {

// The analytics collector named by the page's address (?collector=URL); empty when none.
// JavaScript inside: kept as written.
// clang-format off
EM_JS(char*, vantrel_page_collector, (), {
    const text = new URLSearchParams(location.search).get("collector") || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// The language the page's address names (?lang=CODE), which a portal may set; empty when none. The code
// is only ever compared with the listed ones.
// clang-format off
EM_JS(char*, vantrel_page_language, (), {
    const text = new URLSearchParams(location.search).get("lang") || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// The page's package holds English alone: another language's catalogue, and its own font where its
// script needs one, are fetched side by side into the file system when the language is first shown,
// then the game is told once both are there (the font is cut from the catalogue's letters).
EM_JS(void, vantrel_fetch_language, (const char* code, int catalogue, int font), {
    const name = UTF8ToString(code);
    const get = (path) => fetch(path).then((r) => {
        if (!r.ok) throw new Error(path + ": HTTP " + r.status);
        return r.arrayBuffer().then((bytes) => ({path: path, bytes: bytes}));
    });
    const wanted = [];
    if (catalogue) wanted.push(get("locale/" + name + ".json"));
    if (font) wanted.push(get("fonts/lang-" + name + ".ttf"));
    Promise.all(wanted)
        .then((files) => {
            for (const file of files) FS.writeFile("/assets/" + file.path, new Uint8Array(file.bytes));
            Module["ccall"]("vantrel_language_ready", null, ["string"], [name]);
        })
        .catch((e) => console.error("the " + name + " language could not be loaded: " + e.message));
});
// clang-format on

// The browser's languages, most wanted first, one per line (navigator.languages).
// clang-format off
EM_JS(char*, vantrel_browser_languages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    const text = list.join("\n");
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::vector<std::string> BrowserLanguages() {
    char* text = vantrel_browser_languages();
    std::vector<std::string> tags;
    std::string all(text);
    std::free(text);
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        if (end > start) tags.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return tags;
}

std::string PageLanguage() {
    char* text = vantrel_page_language();
    std::string code(text);
    std::free(text);
    return code;
}

// Asks once per language for what the page's package left out: its catalogue and its own font.
void FetchLanguage() {
    static std::string asked;
    const auto& language = Platform::Localisation::Current().Chosen();
    const std::string code(language.Code);
    if (code == asked) return;
    asked = code;
    static constexpr std::string_view OWN_FONT[] = {"tr", "ru", "ar", "ja", "ko", "zh"};
    const bool catalogue = Platform::Localisation::Current().CatalogueOnItsWay();
    const bool font = std::find(std::begin(OWN_FONT), std::end(OWN_FONT), code) != std::end(OWN_FONT) &&
                      !Platform::AssetDatabase::Exists("fonts/lang-" + code + ".ttf");
    if (catalogue || font) vantrel_fetch_language(code.c_str(), catalogue, font);
}

std::string PageCollector() {
    char* text = vantrel_page_collector();
    std::string collector(text);
    std::free(text);
    return collector;
}

struct WebGame {
    // The window app draws the session's scene and feeds it input.
    Vantrel::Session session;
    Platform::WindowApp app;
    long frames = 0;
    int noticesShown = 0;

    explicit WebGame(Vantrel::SessionOptions options) : session(std::move(options)) {}
};

// A play-test level lives in the page's memory, and its progress apart from the player's.
constexpr const char* PLAYTEST_DIR = "/playtest";
constexpr const char* PLAYTEST_FILE = "/playtest/play-test.level";

WebGame* g_game = nullptr;

// The state of the page's audio context: "suspended" until the first touch or key, then "running"
// ("none" when the browser has no audio).
// JavaScript inside: kept as written.
// clang-format off
EM_JS(char*, vantrel_audio_state, (), {
    const ctx = (typeof AL !== "undefined" && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
    const text = ctx ? ctx.state : "none";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// The play-test level's text the page took from its address, or nothing.
// clang-format off
EM_JS(char*, vantrel_playtest_level, (), {
    const text = Module["playtestLevel"];
    if (typeof text !== "string") return 0;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// Points the run at the play-test level, if the page has one. The text goes through the game's level
// reader first, so a level it refuses is reported with the reader's own line and never played.
bool PreparePlaytest(Vantrel::SessionOptions& options, std::string& error) {
    char* raw = vantrel_playtest_level();
    if (!raw) return true;
    const std::string text(raw);
    std::free(raw);
    std::error_code ec;
    std::filesystem::create_directories(PLAYTEST_DIR, ec);
    if (!Platform::WriteWholeFile(PLAYTEST_FILE, text)) {
        error = "it cannot be stored in the page's memory";
        return false;
    }
    Platform::LogCapture capture;
    if (!Vantrel::Levels::LevelImporter::ReadFile(PLAYTEST_FILE)) {
        error = capture.Errors().empty() ? "it is not a level" : capture.Errors().front();
        return false;
    }
    options.levelFile = PLAYTEST_FILE;
    options.dataDir = PLAYTEST_DIR;
    // Every play-test starts afresh: nothing is kept from the one before.
    Platform::Web::BrowserStorage::Remove(
        (std::filesystem::path(PLAYTEST_DIR) / Platform::PreferenceStore::FILE_NAME).string());
    return true;
}

// Notes the time of one step of the start in the page's hook (window.vantrel.marks), for the
// start-up measurement.
// clang-format off
EM_JS(void, vantrel_mark, (const char* name), {
    const hook = window["vantrel"];
    if (hook && hook["marks"]) hook["marks"][UTF8ToString(name)] = performance.now();
});
// clang-format on

std::string AudioState() {
    char* text = vantrel_audio_state();
    std::string state(text);
    std::free(text);
    return state;
}

const char* HintName(Platform::Scene& scene) {
    for (auto& root : scene.Roots())
        if (auto* panel = root->GetComponentInChildren<Pellomar::UI::Panels::TutorialPanel>(true)) {
            if (!panel->GetObject().ActiveInHierarchy()) return nullptr;
            if (panel->IsSwipeRightShown()) return "swipe-right";
            if (panel->IsTapToStartShown()) return "tap-to-start";
            if (panel->IsInteractionShown()) return "interaction";
            return nullptr;
        }
    return nullptr;
}

Vantrel::PauseMenu* FindPauseMenu(Platform::Scene& scene) {
    for (auto& root : scene.Roots())
        if (auto* menu = root->GetComponentInChildren<Vantrel::PauseMenu>(true)) return menu;
    return nullptr;
}

// The panel a UI element belongs to: its nearest ancestor named "...Panel" ("" when none).
std::string PanelOf(const Platform::SceneObject& object) {
    for (const Platform::SceneObject* o = object.Parent(); o; o = o->Parent()) {
        const std::string& name = o->Name();
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, "Panel") == 0) return name;
    }
    return {};
}

// Buttons that take a press now, as fractions of the canvas from its top-left corner.
Platform::Json Buttons(Platform::Scene& scene) {
    Platform::Json buttons = Platform::Json::array();
    const float width = static_cast<float>(Platform::Screen::Width());
    const float height = static_cast<float>(Platform::Screen::Height());
    if (width <= 0.0f || height <= 0.0f) return buttons;
    for (auto& root : scene.Roots())
        for (auto* button : root->GetComponentsInChildren<Platform::Button>(false)) {
            if (!button->IsInteractable()) continue;
            auto* rect = button->GetObject().GetComponent<Platform::RectTransform>();
            if (!rect) continue;
            const Platform::UiRect r = rect->ScreenRect();
            buttons.push_back({{"name", button->GetObject().Name()},
                               {"panel", PanelOf(button->GetObject())},
                               {"x", r.X / width},
                               {"y", 1.0f - (r.Y + r.Height) / height},
                               {"w", r.Width / width},
                               {"h", r.Height / height}});
        }
    return buttons;
}

}  // namespace

extern "C" {

// The game's state as one JSON object; the text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vantrel_query() {
    static std::string text;
    Platform::Json j = Platform::Json::object();
    if (!g_game) {
        j["state"] = "Loading";
    } else {
        const Platform::Json report = Vantrel::Driver::Report(g_game->session);
        for (const char* key :
             {"result", "state", "level_number", "alive", "swipes", "character", "moves", "language"})
            j[key] = report[key];
        // Whether the character stands ready to take a swipe (after the start tap it lands first).
        const auto* mover = g_game->session.Mover();
        j["ready"] = mover && mover->State() == Vantrel::Objects::FieldMoverState::WaitingForUserInput;
        // The solver's hint (the tutorial's prompt is "hint" below) and the stars of a win.
        j["hintMove"] = report["hint"];
        j["stars"] = report.contains("stars") ? report["stars"] : Platform::Json(nullptr);
        Platform::Scene& scene = g_game->session.GetEngine().GetScene();
        const char* hint = HintName(scene);
        j["hint"] = hint ? Platform::Json(hint) : Platform::Json(nullptr);
        j["buttons"] = Buttons(scene);
        j["paused"] = g_game->app.Paused();
        auto* menu = FindPauseMenu(scene);
        j["gamePaused"] = menu && menu->IsPaused();
        j["audible"] = g_game->app.Audio().IsAudible();
        j["reducedMotion"] = Platform::ReducedMotion::On();
        j["settings"] = Platform::Json::parse(Vantrel::PlayerSettings::Current().ToText(), nullptr, false);
        j["audio"] = AudioState();
        j["frames"] = g_game->frames;
        // The game's own record of when things happened ("press", "silent", "away", "restart",
        // "level-ready"...): its frame, the page's clock in ms when it happened and when the game took
        // it, and the game's clock in seconds.
        Platform::Json moments = Platform::Json::object();
        for (const auto& [name, m] : Platform::Moments::All())
            moments[name] = {
                {"frame", m.Frame}, {"ms", m.WallMs}, {"takenMs", m.TakenMs}, {"time", m.GameTime}};
        j["moments"] = std::move(moments);
        j["frame"] = Platform::Time::FrameCount();
        j["screen"] = {Platform::Screen::Width(), Platform::Screen::Height()};
        j["quality"] = {{"level", g_game->app.Quality().Current().Name},
                        {"pinned", g_game->app.Quality().Pinned()},
                        {"frameWorkMs", g_game->app.LastFrameWork() * 1000.0}};
    }
    text = j.dump();
    return text.c_str();
}

// A portal that names the language calls this (window.vantrel.setLanguage): a listed code shows that
// language for this visit; false, and nothing changes, for anything else.
EMSCRIPTEN_KEEPALIVE int vantrel_set_language(const char* code) {
    if (!code || !Vantrel::LanguageChoice::Force(code)) return 0;
    Vantrel::LanguageChoice::Apply(Vantrel::PlayerSettings::Current());
    return 1;
}

// A language's files arrived: shown again with its catalogue in place, or drawn again with its font.
EMSCRIPTEN_KEEPALIVE void vantrel_language_ready(const char* code) {
    auto& localisation = Platform::Localisation::Current();
    if (!code || localisation.Chosen().Code != std::string_view(code)) return;
    if (localisation.CatalogueOnItsWay())
        localisation.SetLanguage(code);
    else
        localisation.Refresh();
}

// The level of a date ("YYYY-MM-DD") as this page makes it, and how long that took, as JSON:
// {"text": ..., "ms": ...}; {"error": ...} for a bad date. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vantrel_daily(const char* date) {
    static std::string text;
    Platform::Json j = Platform::Json::object();
    const auto day = Vantrel::Levels::ParseDate(date ? date : "");
    if (!day) {
        j["error"] = "not a date";
    } else {
        const double start = emscripten_get_now();
        const auto daily = Vantrel::DailyKeeper::Make(*day);
        j["ms"] = emscripten_get_now() - start;
        j["text"] = daily ? daily->text : std::string();
    }
    text = j.dump();
    return text.c_str();
}

}  // extern "C"

int main() {
    vantrel_mark("main");
    // Only English is in the page's package (see FetchLanguage).
    Platform::Localisation::Current().SetCataloguesArriveLater(true);
    Vantrel::SessionOptions sessionOptions;
    sessionOptions.collector = PageCollector();
    sessionOptions.playerPresent = true;
    sessionOptions.onStep = [](const char* step) { vantrel_mark(step); };
    // The browser's languages, then the page's own choice for this visit.
    Vantrel::LanguageChoice::SetDeviceLocales(BrowserLanguages());
    if (const std::string code = PageLanguage(); !code.empty() && !Vantrel::LanguageChoice::Force(code))
        Platform::Log::Error("the page asks for language '" + code + "', which is not one of " +
                             std::string(Platform::LanguageCodes()) +
                             "; the settings and the browser choose");
    std::string playtestError;
    if (!PreparePlaytest(sessionOptions, playtestError)) {
        Platform::Web::BrowserPage::ShowError("The play-test level cannot be played: " + playtestError);
        return 1;
    }
    static WebGame game(sessionOptions);
    Platform::WindowApp::Options options;
    int width = 0, height = 0;
    Platform::Web::BrowserPage::CanvasCssSize(width, height);
    if (width > 0 && height > 0) options.Size = {width, height};
    // A browser may well be drawing in software (no GPU, a blocked driver): "auto" climbs from the
    // lowest level, a step a second or so where frames leave room, instead of starting at the slowest.
    options.AutoStart = "low";
    options.KeepPicture = false;  // the page never reads its frames back
    options.SoundsAfterFirstFrame = true;
    if (!game.app.Open(options)) {
        Platform::Web::BrowserPage::ShowError(
            game.app.Error() == Platform::WindowError::NoGlContext
                ? "This browser cannot run the game: it needs WebGL 2 (" + game.app.ErrorMessage() + ")."
                : "The game could not start: " + game.app.ErrorMessage() + ".");
        return 1;
    }
    vantrel_mark("window");
    std::string error;
    if (!game.session.Start(error)) {
        Platform::Web::BrowserPage::ShowError("The game could not start: " + error + ".");
        return 1;
    }
    vantrel_mark("session");
    game.app.AttachEngine(game.session.GetEngine());
    // The player's quality setting ("auto" unless chosen) governs the page's drawing.
    game.app.SetQuality(Vantrel::PlayerSettings::Current().Quality);
    Vantrel::PlayerSettings::Changed().Subscribe(Platform::EventKey(&game.app), [] {
        game.app.SetQuality(Vantrel::PlayerSettings::Current().Quality);
    });
    g_game = &game;
    Platform::Web::BrowserPage::RunMainLoop(game.app, [] {
        if (++g_game->frames == 1) Platform::Web::BrowserPage::ReportReady();
        FetchLanguage();
        // Storage that will not keep progress is said once on screen (the store has logged it).
        const Platform::PreferenceStore& store = g_game->session.Store();
        if (store.NoticeCount() != g_game->noticesShown) {
            g_game->noticesShown = store.NoticeCount();
            Platform::Web::BrowserPage::ShowNotice(store.Notice());
        }
    });
    return 0;
}

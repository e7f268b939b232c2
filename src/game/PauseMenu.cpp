/*
 * Stops the game behind the pause and settings panels and turns taps there into changes of the
 * player's settings. OnCreate loads and applies the settings, then ties buttons found by name to
 * the handler methods. Pause and OpenSettings stop time and sound through Hold, Resume releases
 * them, and _paused tells whether a hold is in force. The settings handlers change PlayerSettings
 * and then call RefreshSwitches, which redraws the rows from the current settings, so the widgets
 * are never the source of a setting.
 */
#include "game/PauseMenu.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "game/Game.h"
#include "game/PlayerSettings.h"
#include "platform/app/BrowserPage.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/locale/Languages.h"
#include "platform/locale/Localisation.h"
#include "platform/log/Log.h"
#include "platform/render/QualityGovernor.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(PauseMenu);

namespace {

// A switch shows its state by where the knob sits and by the colour of its track, not by words alone.
constexpr glm::vec4 TRACK_ON{0.43f, 0.91f, 0.63f, 1.0f};
constexpr glm::vec4 TRACK_OFF{0.13f, 0.19f, 0.45f, 1.0f};
// Distance of the knob from the end of the track it is anchored to; SetSwitch turns its sign with
// the side.
constexpr float KNOB_INSET = 40.0f;
}  // namespace

using Pellomar::UI::Panels::PausePanel;
using Pellomar::UI::Panels::SettingsPanel;

void PauseMenu::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
}

void PauseMenu::OnCreate() {
    auto* ui = GetObject().GetComponent<Pellomar::UI::GameUI>();
    // Without the UI nothing is bound and _ui stays empty, so Pause and OpenSettings do nothing
    // even when called from code.
    if (!ui) {
        Platform::Log::Error("PauseMenu on '" + GetObject().Name() + "' needs a GameUI beside it");
        return;
    }
    _ui = Platform::Ref<Pellomar::UI::GameUI>(ui);
    PlayerSettings& settings = PlayerSettings::Current();
    // The load comes before Apply and before RefreshSwitches below, which would otherwise show
    // values from before the stored ones were read.
    settings.Load(Platform::PreferenceStore::Current(), Platform::Web::BrowserPage::PrefersReducedMotion());
    settings.Apply();
    Bind("PauseButton", &PauseMenu::Pause);
    Bind("SettingsButton", &PauseMenu::OpenSettings);
    Bind("ResumeButton", &PauseMenu::Resume);
    Bind("PauseRestartButton", &PauseMenu::RestartFromPause);
    Bind("SettingsDoneButton", &PauseMenu::CloseSettings);
    Bind("SoundToggle", &PauseMenu::ToggleSound);
    Bind("VibrationToggle", &PauseMenu::ToggleVibration);
    Bind("MotionToggle", &PauseMenu::ToggleMotion);
    Bind("AnalyticsToggle", &PauseMenu::ToggleAnalytics);
    Bind("QualityToggle", &PauseMenu::CycleQuality);
    Bind("LanguageToggle", &PauseMenu::CycleLanguage);
    RefreshSwitches();
}

void PauseMenu::OnDestroy() {
    // A torn-down scene leaves time and sound running for whatever comes next.
    if (_paused) Hold(false);
}

// Searches the whole hierarchy under this object, so buttons that share a name all get the
// handler. A name that matches nothing binds nothing and gives no message, so renaming a button in
// the scene means changing its name in OnCreate too.
void PauseMenu::Bind(const char* objectName, void (PauseMenu::*handler)()) {
    // The button may outlive this menu, so the click goes through a Ref and is dropped once the
    // menu is gone.
    Platform::Ref<PauseMenu> self(this);
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* button = object.GetComponent<Platform::Button>())
            button->OnClick.Subscribe(Platform::EventKey(this), [self, handler] {
                if (auto* menu = self.Get()) (menu->*handler)();
            });
    });
}

// Holds must not nest. The first one stores a time scale of, say, 1 and sets 0; a second would
// store that 0, and the release would then leave time stopped. The callers therefore check _paused
// before they call.
void PauseMenu::Hold(bool held) {
    if (held) {
        _timeScaleBefore = Platform::Time::TimeScale();
        Platform::Time::SetTimeScale(0.0f);
    } else {
        Platform::Time::SetTimeScale(_timeScaleBefore);
    }
    if (auto* audio = Platform::FeedbackPlayer::GetAudioDevice()) audio->SetHeld(held);
    _paused = held;
}

void PauseMenu::Pause() {
    if (_paused || !_ui) return;
    Hold(true);
    if (auto* panel = _ui->Get<PausePanel>()) panel->ShowAnimated();
}

// Asks both panels to hide, since either may be showing: Pause opens the one and OpenSettings puts
// the other in its place.
void PauseMenu::Resume() {
    if (!_paused) return;
    Hold(false);
    if (_ui) {
        if (auto* panel = _ui->Get<PausePanel>()) panel->HideAnimated();
        if (auto* panel = _ui->Get<SettingsPanel>()) panel->HideAnimated();
    }
}

void PauseMenu::RestartFromPause() {
    // Comes first so that the restart runs with the time scale restored and not at 0.
    Resume();
    if (_game)
        _game->OnPressedRestart();
    else
        Platform::Log::ErrorOnce("PauseMenu: no Game injected; its restart does nothing");
}

void PauseMenu::OpenSettings() {
    if (!_ui) return;
    // Opened from the pause panel, the hold is already in force; opened straight from play, it is
    // taken here.
    if (!_paused) Hold(true);
    if (auto* panel = _ui->Get<PausePanel>(); panel && panel->IsOpened()) panel->Hide();
    RefreshSwitches();
    if (auto* panel = _ui->Get<SettingsPanel>()) panel->ShowAnimated();
}

// Goes back to play, also when the settings were opened from the pause panel.
void PauseMenu::CloseSettings() { Resume(); }

void PauseMenu::ToggleSound() {
    PlayerSettings::Change([](PlayerSettings& s) { s.Sound = !s.Sound; });
    RefreshSwitches();
}

void PauseMenu::ToggleVibration() {
    PlayerSettings::Change([](PlayerSettings& s) { s.Vibration = !s.Vibration; });
    RefreshSwitches();
}

void PauseMenu::ToggleMotion() {
    // The setting is stored as reduced motion, so this switch being on means less movement.
    PlayerSettings::Change([](PlayerSettings& s) { s.ReducedMotion = !s.ReducedMotion; });
    RefreshSwitches();
}

void PauseMenu::ToggleAnalytics() {
    PlayerSettings::Change([](PlayerSettings& s) {
        s.Analytics = !s.Analytics;
        // Turning the switch either way counts as an answer, so refusing is recorded as well as
        // agreeing.
        s.AnalyticsAnswered = true;
    });
    RefreshSwitches();
}

void PauseMenu::CycleLanguage() {
    PlayerSettings::Change([](PlayerSettings& s) {
        // Steps on from the language Localisation reports as chosen, not from the stored setting,
        // which is only written here.
        s.Language = NextLanguage(std::string(Platform::Localisation::Current().Chosen().Code));
    });
    RefreshSwitches();
}

// The remainder closes the round: with 3 languages, index 2 goes to 3 % 3 = 0. An unknown code
// starts at the first language, so the list must not be empty.
std::string PauseMenu::NextLanguage(const std::string& code) {
    const auto languages = Platform::Languages();
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].Code == code) return std::string(languages[(i + 1) % languages.size()].Code);
    return std::string(languages.front().Code);
}

// Both texts are looked up in the language current at the call, so this has to run after a change
// of language.
std::string PauseMenu::LanguageText() {
    return Platform::Tr("settings.row", {{"name", Platform::Tr("settings.language")},
                                         {"state", Platform::Tr("language.name")}});
}

void PauseMenu::CycleQuality() {
    PlayerSettings::Change([](PlayerSettings& s) { s.Quality = NextQuality(s.Quality); });
    RefreshSwitches();
}

std::string PauseMenu::NextQuality(const std::string& quality) {
    // "auto" first, then the fixed levels from the best down, then round again.
    std::vector<std::string> modes{PlayerSettings::QUALITY_AUTO};
    for (const Platform::QualityLevel& level : Platform::QualityGovernor::LEVELS)
        modes.emplace_back(level.Name);
    const auto at = std::find(modes.begin(), modes.end(), quality);
    // Whatever else the record held (an older build's level, damage) starts the round at "auto".
    if (at == modes.end() || at + 1 == modes.end()) return modes.front();
    // The end and the last element were dealt with above, so at + 1 is a real mode: "auto" leads
    // to the first of LEVELS, while the last level has already gone back to "auto".
    return *(at + 1);
}

// A stored quality that is neither "auto" nor a known level is shown as "auto"; the setting itself
// is left as it is.
std::string PauseMenu::QualityText(const std::string& quality) {
    const bool known =
        quality == PlayerSettings::QUALITY_AUTO || Platform::QualityGovernor::Find(quality) >= 0;
    const std::string shown = known ? quality : std::string(PlayerSettings::QUALITY_AUTO);
    // Each stored quality with its text, spelled out so every key can be found where it is used.
    static constexpr std::pair<const char*, const char*> KEYS[] = {{"auto", "quality.auto"},
                                                                   {"high", "quality.high"},
                                                                   {"medium", "quality.medium"},
                                                                   {"low", "quality.low"}};
    // A level that has no row in KEYS keeps this text and reads as "auto", so a new quality level
    // needs a row there too.
    const char* key = KEYS[0].second;
    for (const auto& [name, text] : KEYS)
        if (shown == name) key = text;
    return Platform::Tr("settings.row",
                        {{"name", Platform::Tr("settings.quality")}, {"state", Platform::Tr(key)}});
}

// Reads the state back from the knob's place, the reverse of SetSwitch. In a right-to-left
// language a knob at the left gives false != true, which is on. A toggle without a knob counts as
// off.
bool PauseMenu::SwitchShowsOn(const Platform::SceneObject& toggle) {
    const Platform::Transform* knob = toggle.GetTransform().Find("Switch/Knob");
    const auto* rect = knob ? knob->GetObject().GetComponent<Platform::RectTransform>() : nullptr;
    const bool atRight = rect && rect->AnchorMin().x > 0.5f;
    return rect && atRight != Platform::Localisation::Current().Language().RightToLeft;
}

void PauseMenu::SetSwitch(const char* objectName, const std::string& caption, bool on) {
    SetLabel(objectName, caption);
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        Platform::Transform* track = object.GetTransform().Find("Switch");
        if (!track) return;
        if (auto* image = track->GetObject().GetComponent<Platform::UiImage>())
            image->SetColour(on ? TRACK_ON : TRACK_OFF);
        if (Platform::Transform* knob = track->Find("Knob"))
            if (auto* rect = knob->GetObject().GetComponent<Platform::RectTransform>()) {
                // Read right to left, a switch is on with its knob at the left.
                const bool rightToLeft = Platform::Localisation::Current().Language().RightToLeft;
                const bool atRight = on != rightToLeft;
                const float side = atRight ? 1.0f : 0.0f;
                // Both anchors sit at the same end, so the knob keeps its own size and hangs 40
                // units inside the track: -40 from the right end, +40 from the left.
                rect->SetAnchorMin(glm::vec2(side, 0.5f));
                rect->SetAnchorMax(glm::vec2(side, 0.5f));
                rect->SetAnchoredPosition(glm::vec2(atRight ? -KNOB_INSET : KNOB_INSET, 0.0f));
            }
    });
}

// Changes the first label found under each object of that name; an object without a label is
// passed over.
void PauseMenu::SetLabel(const char* objectName, const std::string& text) {
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* label = object.GetComponentInChildren<Platform::TextLabel>(true)) label->SetText(text);
    });
}

// Redraws all rows after a single change as well, because a new language alters every caption and
// the side of every knob.
void PauseMenu::RefreshSwitches() {
    const PlayerSettings& s = PlayerSettings::Current();
    SetSwitch("SoundToggle", Platform::Tr("settings.sound"), s.Sound);
    SetSwitch("VibrationToggle", Platform::Tr("settings.vibration"), s.Vibration);
    SetSwitch("MotionToggle", Platform::Tr("settings.reduced_motion"), s.ReducedMotion);
    SetSwitch("AnalyticsToggle", Platform::Tr("settings.analytics"), s.Analytics);
    SetLabel("QualityToggle", QualityText(s.Quality));
    SetLabel("LanguageToggle", LanguageText());
}

}  // namespace Vantrel

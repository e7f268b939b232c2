#include "game/PauseMenu.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "game/Game.h"
#include "game/PlayerSettings.h"
#include "platform/app/BrowserPage.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FeedbackPlayer.h"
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
// The settings card's words, in one place for translation.
constexpr const char* SOUND_CAPTION = "SOUND";
constexpr const char* VIBRATION_CAPTION = "VIBRATION";
constexpr const char* MOTION_CAPTION = "REDUCED MOTION";
constexpr const char* ANALYTICS_CAPTION = "ANALYTICS";
constexpr const char* QUALITY_CAPTION = "QUALITY: ";

// A switch shows its state by where the knob sits and by the colour of its track, not by words alone.
constexpr glm::vec4 TRACK_ON{0.43f, 0.91f, 0.63f, 1.0f};
constexpr glm::vec4 TRACK_OFF{0.13f, 0.19f, 0.45f, 1.0f};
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
    if (!ui) {
        Platform::Log::Error("PauseMenu on '" + GetObject().Name() + "' needs a GameUI beside it");
        return;
    }
    _ui = Platform::Ref<Pellomar::UI::GameUI>(ui);
    PlayerSettings& settings = PlayerSettings::Current();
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
    RefreshSwitches();
}

void PauseMenu::OnDestroy() {
    // A torn-down scene leaves time and sound running for whatever comes next.
    if (_paused) Hold(false);
}

void PauseMenu::Bind(const char* objectName, void (PauseMenu::*handler)()) {
    Platform::Ref<PauseMenu> self(this);
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* button = object.GetComponent<Platform::Button>())
            button->OnClick.Subscribe(Platform::EventKey(this), [self, handler] {
                if (auto* menu = self.Get()) (menu->*handler)();
            });
    });
}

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

void PauseMenu::Resume() {
    if (!_paused) return;
    Hold(false);
    if (_ui) {
        if (auto* panel = _ui->Get<PausePanel>()) panel->HideAnimated();
        if (auto* panel = _ui->Get<SettingsPanel>()) panel->HideAnimated();
    }
}

void PauseMenu::RestartFromPause() {
    Resume();
    if (_game) _game->OnPressedRestart();
}

void PauseMenu::OpenSettings() {
    if (!_ui) return;
    if (!_paused) Hold(true);
    if (auto* panel = _ui->Get<PausePanel>(); panel && panel->IsOpened()) panel->Hide();
    RefreshSwitches();
    if (auto* panel = _ui->Get<SettingsPanel>()) panel->ShowAnimated();
}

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
    PlayerSettings::Change([](PlayerSettings& s) { s.ReducedMotion = !s.ReducedMotion; });
    RefreshSwitches();
}

void PauseMenu::ToggleAnalytics() {
    PlayerSettings::Change([](PlayerSettings& s) {
        s.Analytics = !s.Analytics;
        s.AnalyticsAnswered = true;
    });
    RefreshSwitches();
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
    return *(at + 1);
}

std::string PauseMenu::QualityText(const std::string& quality) {
    const bool known =
        quality == PlayerSettings::QUALITY_AUTO || Platform::QualityGovernor::Find(quality) >= 0;
    std::string text = QUALITY_CAPTION + (known ? quality : std::string(PlayerSettings::QUALITY_AUTO));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool PauseMenu::SwitchShowsOn(const Platform::SceneObject& toggle) {
    const Platform::Transform* knob = toggle.GetTransform().Find("Switch/Knob");
    const auto* rect = knob ? knob->GetObject().GetComponent<Platform::RectTransform>() : nullptr;
    return rect && rect->AnchorMin().x > 0.5f;
}

void PauseMenu::SetSwitch(const char* objectName, const char* caption, bool on) {
    SetLabel(objectName, caption);
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        Platform::Transform* track = object.GetTransform().Find("Switch");
        if (!track) return;
        if (auto* image = track->GetObject().GetComponent<Platform::UiImage>())
            image->SetColour(on ? TRACK_ON : TRACK_OFF);
        if (Platform::Transform* knob = track->Find("Knob"))
            if (auto* rect = knob->GetObject().GetComponent<Platform::RectTransform>()) {
                const float side = on ? 1.0f : 0.0f;
                rect->SetAnchorMin(glm::vec2(side, 0.5f));
                rect->SetAnchorMax(glm::vec2(side, 0.5f));
                rect->SetAnchoredPosition(glm::vec2(on ? -KNOB_INSET : KNOB_INSET, 0.0f));
            }
    });
}

void PauseMenu::SetLabel(const char* objectName, const std::string& text) {
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* label = object.GetComponentInChildren<Platform::TextLabel>(true)) label->SetText(text);
    });
}

void PauseMenu::RefreshSwitches() {
    const PlayerSettings& s = PlayerSettings::Current();
    SetSwitch("SoundToggle", SOUND_CAPTION, s.Sound);
    SetSwitch("VibrationToggle", VIBRATION_CAPTION, s.Vibration);
    SetSwitch("MotionToggle", MOTION_CAPTION, s.ReducedMotion);
    SetSwitch("AnalyticsToggle", ANALYTICS_CAPTION, s.Analytics);
    SetLabel("QualityToggle", QualityText(s.Quality));
}

}  // namespace Vantrel

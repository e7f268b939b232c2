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
#include "platform/ui/TextLabel.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(PauseMenu);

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
    std::string text = "QUALITY: " + (known ? quality : std::string(PlayerSettings::QUALITY_AUTO));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string PauseMenu::SwitchText(const char* name, bool on) {
    return std::string(name) + (on ? ": ON" : ": OFF");
}

void PauseMenu::SetSwitch(const char* objectName, const char* caption, bool on) {
    SetLabel(objectName, SwitchText(caption, on));
}

void PauseMenu::SetLabel(const char* objectName, const std::string& text) {
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* label = object.GetComponentInChildren<Platform::TextLabel>(true)) label->SetText(text);
    });
}

void PauseMenu::RefreshSwitches() {
    const PlayerSettings& s = PlayerSettings::Current();
    SetSwitch("SoundToggle", "SOUND", s.Sound);
    SetSwitch("VibrationToggle", "VIBRATION", s.Vibration);
    SetSwitch("MotionToggle", "REDUCED MOTION", s.ReducedMotion);
    SetSwitch("AnalyticsToggle", "ANALYTICS", s.Analytics);
    SetLabel("QualityToggle", QualityText(s.Quality));
}

}  // namespace Vantrel

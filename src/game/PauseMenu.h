// The player's own controls beside play: the pause button (game time and sound stop; the pause card
// offers resume and restart) and the gear button with the settings card (sound, vibration, reduced
// motion, analytics, drawing quality). Placed next to GameUI; it finds its buttons by name below the
// UI root: "PauseButton", "SettingsButton" (gameplay HUD), "ResumeButton", "PauseRestartButton" (pause
// card), "SettingsDoneButton", the switches "SoundToggle", "VibrationToggle", "MotionToggle",
// "AnalyticsToggle" and "QualityToggle", which steps through auto, high, medium and low (settings
// card; each switch shows its caption in a child label and its state by the knob of its child "Switch",
// the quality row its state in words).
// It loads and applies the player's settings when the UI is created. It owns the pause state.
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Pellomar::UI {
class GameUI;
}

namespace Vantrel {

class Game;

class PauseMenu : public Platform::Component {
public:
    PauseMenu() = default;

    // Game time stops (time scale 0), sound is held and the pause card shows; nothing when paused.
    void Pause();
    // Back to play with the time scale from before the pause.
    void Resume();
    // Resumes and asks the game for a restart of the level.
    void RestartFromPause();
    void OpenSettings();
    void CloseSettings();
    bool IsPaused() const { return _paused; }

    // Whether a switch's knob sits on the "on" side.
    static bool SwitchShowsOn(const Platform::SceneObject& toggle);
    // The quality after `quality` in the row's round (auto, high, medium, low, auto...), and the row's
    // text for it, e.g. "QUALITY: MEDIUM".
    static std::string NextQuality(const std::string& quality);
    static std::string QualityText(const std::string& quality);
    // The listed language after `code` in the row's round, and the row's text for the language shown
    // (its own name: "LANGUAGE: Deutsch").
    static std::string NextLanguage(const std::string& code);
    static std::string LanguageText();

    void OnCreate() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void Bind(const char* objectName, void (PauseMenu::*handler)());
    void ToggleSound();
    void ToggleVibration();
    void ToggleMotion();
    void ToggleAnalytics();
    void CycleQuality();
    void CycleLanguage();
    void RefreshSwitches();
    void SetSwitch(const char* objectName, const std::string& caption, bool on);
    void SetLabel(const char* objectName, const std::string& text);
    void Hold(bool held);

    Platform::Ref<Game> _game;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
    bool _paused = false;
    float _timeScaleBefore = 1.0f;
};

}  // namespace Vantrel

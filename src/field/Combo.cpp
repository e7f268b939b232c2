/*
 * Tracks the combo level and the time left to raise it. StartComboTimer opens the window,
 * AddComboLevel raises the level while time remains and halts the countdown, and OnUpdate ends the
 * combo when the time runs out. After a raise the countdown stays halted until StartComboTimer is
 * called again. The HUD, the character's particle systems and the sound pitch all follow the same
 * level.
 */
#include "field/Combo.h"

#include <algorithm>

#include "core/GameContext.h"
#include "core/config/GameConfig.h"
#include "field/Character.h"
#include "field/CharacterCombo.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

#include "presentation/ui/ComboPanel.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel::Scores {

void Combo::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Inject(_ui);
    r.Ref("SoundFeedback", _soundFeedback);
    r.Field("PitchedSound", _pitchedSound);
    r.Field("PitchIncreaseByLevel", _pitchIncreaseByLevel);
}

void Combo::Init() {
    BaseGameBehaviour::Init();
    if (_gameConfig) _comboConfig = _gameConfig->ComboConfig;
    if (!_comboConfig) _comboConfig = std::make_shared<::Configs::ComboConfig>();
}

void Combo::OnLevelLoaded() {
    BaseGameBehaviour::OnLevelLoaded();
    // A negative timer means no open window, so AddComboLevel cannot raise the level until
    // StartComboTimer has run.
    _comboTimer = -1.0f;
    _currentLevel = 0;
    _highestLevel = 0;
    _comboTimerChecking = false;
    ShowOnHud();
}

void Combo::OnUpdate() {
    BaseGameBehaviour::OnUpdate();
    if (!_comboTimerChecking) return;
    const float dt = Platform::Time::DeltaTime();
    // Fires only on the step that crosses zero: with 0.01 left and a step of 0.016 the combo ends.
    // The subtraction below then leaves the timer at or below zero, which closes the window for
    // AddComboLevel.
    if (_comboTimer > 0.0f && _comboTimer - dt <= 0.0f) DisableCombo();
    _comboTimer -= dt;
    ShowOnHud();
}

// The HUD's ring drains with the time left to keep the combo going; its label is the multiplier.
void Combo::ShowOnHud() {
    if (!_ui) return;
    const float window = _comboConfig ? _comboConfig->InputTimeThreshold : 0.0f;
    // With a window of 2 and 0.5 left this is 0.25, shown as 25. A zero window reads as empty
    // instead of dividing by zero.
    const float left =
        _comboTimerChecking && window > 0.0f ? std::clamp(_comboTimer / window, 0.0f, 1.0f) : 0.0f;
    _ui->SetEnergy(left * 100.0f);
    // The label is touched only when the multiplier changes, as this runs every update of the
    // countdown. A drop, or growth from a value not above zero, plays no animation.
    if (_shownMultiplier != _currentLevel + 1) {
        const bool grew = _currentLevel + 1 > _shownMultiplier && _shownMultiplier > 0;
        _shownMultiplier = _currentLevel + 1;
        _ui->SetMultiplier(_shownMultiplier);
        if (grew && !Platform::ReducedMotion::On()) _ui->StartBiggerMultiplierAnimation();
    }
}

void Combo::StartComboTimer() {
    _comboTimerChecking = true;
    _comboTimer = _comboConfig ? _comboConfig->InputTimeThreshold : 0.0f;
}

void Combo::AddComboLevel() {
    if (_comboTimer > 0.0f) {
        _comboTimerChecking = false;
        ++_currentLevel;
        if (_currentLevel > _highestLevel) _highestLevel = _currentLevel;
        if (auto* display = CurrentCharacterCombo()) display->SetComboLevel(_currentLevel);
        if (_ui)
            if (auto* panel = _ui->template Get<Pellomar::UI::Panels::ComboPanel>())
                panel->ShowCombo(_currentLevel + 1);
    }
    // Reached even when the window was closed: the sound still plays, at the pitch of the
    // unchanged level.
    ShowOnHud();
    PlayComboSound();
}

float Combo::GetCharacterSpeedMultiplier() const {
    // Before Init the tuning asset's construction defaults apply.
    static const ::Configs::ComboConfig DEFAULTS;
    const ::Configs::ComboConfig& config = _comboConfig ? *_comboConfig : DEFAULTS;
    // The cap stops the speed growing past the last level. With TotalLevels 5 and an addition of
    // 0.1, level 0 gives 1.1, and level 4 or higher gives 1.5.
    const int level = std::min(_currentLevel, config.TotalLevels - 1);
    return 1.0f + static_cast<float>(level + 1) * config.CharacterSpeedMultiplierAddition;
}

// The highest level is kept; only loading a level clears it.
void Combo::DisableCombo() {
    _comboTimerChecking = false;
    _currentLevel = 0;
    if (auto* display = CurrentCharacterCombo()) display->SetComboLevel(0);
    ShowOnHud();
}

void Combo::PlayComboSound() {
    if (!_soundFeedback) return;
    const float pitch = 1.0f + _pitchIncreaseByLevel * static_cast<float>(_currentLevel);
    // The pitch is set before playback starts. A negative index means no sound is re-pitched, but
    // the feedbacks still play.
    if (_pitchedSound >= 0)
        if (auto* sound = _soundFeedback->Sound(static_cast<size_t>(_pitchedSound))) sound->SetPitch(pitch);
    _soundFeedback->PlayFeedbacks();
}

// Looked up on each call rather than stored, so a changed character is followed.
Characters::CharacterCombo* Combo::CurrentCharacterCombo() const {
    if (!_game) return nullptr;
    Characters::Character* character = _game->Character();
    return character ? character->CharacterCombo() : nullptr;
}

PLATFORM_COMPONENT(Combo);

}  // namespace Vantrel::Scores

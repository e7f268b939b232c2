// The combo rule: swipes that follow the end of the previous move within a short window raise the
// combo level, which speeds moves up, raises the swipe sound's pitch and feeds the character's trail.
// The window opens only when the FieldMover says a move ended; the display is the character's.
#pragma once
#include <cstdint>
#include <memory>

#include "core/BaseGameBehaviour.h"
#include "core/Fwd.h"
#include "field/FieldTypes.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Scores {

class Combo : public Vantrel::Objects::BaseGameBehaviour {
public:
    void Init() override;
    void OnLevelLoaded() override;
    void OnUpdate() override;
    void Reflect(Platform::Reflector& r) override;

    void StartComboTimer();
    void AddComboLevel();
    float GetCharacterSpeedMultiplier() const;

    std::int32_t CurrentLevel() const { return _currentLevel; }
    // The highest combo level reached since the level loaded.
    std::int32_t HighestLevel() const { return _highestLevel; }
    float ComboTimer() const { return _comboTimer; }
    bool IsComboTimerChecking() const { return _comboTimerChecking; }

private:
    void DisableCombo();
    void ShowOnHud();
    void PlayComboSound();
    Characters::CharacterCombo* CurrentCharacterCombo() const;

    Platform::Ref<Pellomar::UI::GameUI> _ui;
    int _shownMultiplier = 0;
    std::int32_t _currentLevel = 0;
    std::int32_t _highestLevel = 0;
    Platform::Ref<Platform::FeedbackPlayer> _soundFeedback;
    // Index of the pitched sound entry inside _soundFeedback.
    std::int32_t _pitchedSound = 0;
    float _pitchIncreaseByLevel = 0.0f;
    float _comboTimer = -1.0f;
    std::shared_ptr<::Configs::ComboConfig> _comboConfig;
    bool _comboTimerChecking = false;
};

}  // namespace Vantrel::Scores

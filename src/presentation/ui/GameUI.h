// The game's UI root: the panels below it (registered by BaseGameUI) and the HUD setters the game
// calls after every level load. It owns references to its widgets; their looks are template data.
//
// Objects a headless driver can find by name in the UI tree (templates/ui/game_ui.json):
//   "GameplayPanel", "WinPanel", "LosePanel", "FadePanel", "TutorialPanel", "ComboPanel" - the panels;
//   "ContinueButton" (under WinPanel), "RestartButton" (under LosePanel and under GameplayPanel) -
//     each a Platform::Button; press one with Button::Press() while its panel is open;
//   "LevelLabel" (under GameplayPanel) - the TextLabel with "LEVEL {n}"; LevelLabelText() reads it;
//   "TapToStart", "SwipeRight" (under TutorialPanel) - the two hints;
//   "BlocksLeft" (under GameplayPanel, where the hints stand) - the blocks-to-go counter;
//   "Celebration" (under GameplayPanel) - the WinCelebration and its confetti pieces.
// The buttons raise GameUI's PressedContinueEvent / PressedReplayEvent through OnPressedContinue and
// OnPressedReplay; the scene wires those to Game's continue and restart handlers.
#pragma once
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/BaseGameUI.h"
#include "presentation/ui/ChangeControlButton.h"
#include "presentation/ui/EnergyUI.h"
#include "presentation/ui/FailProgressUI.h"

namespace Pellomar::UI {

class GameUI : public BaseGameUI {
public:
    GameUI() = default;

    Platform::Event<> PressedContinueEvent;
    Platform::Event<> PressedReplayEvent;
    Platform::Ref<UI::FailProgressUI> FailProgressUI;

    void InitLevelProgress();
    void SetCurrentLevel(int levelNum);
    void SetEnergy(float energy);
    void SetMultiplier(int multiplier);
    void StartBiggerMultiplierAnimation();
    void SetChangeControlButtonLabel(const std::string& label);
    void OnPressedContinue();
    void OnPressedReplay();

    template <class T, class U>
    void SubscribePressedContinue(T* target, void (U::*method)()) {
        PressedContinueEvent.Subscribe(target, method);
    }
    template <class T, class U>
    void UnsubscribePressedContinue(T* target, void (U::*method)()) {
        PressedContinueEvent.Unsubscribe(target, method);
    }
    template <class T, class U>
    void SubscribePressedReplay(T* target, void (U::*method)()) {
        PressedReplayEvent.Subscribe(target, method);
    }
    template <class T, class U>
    void UnsubscribePressedReplay(T* target, void (U::*method)()) {
        PressedReplayEvent.Unsubscribe(target, method);
    }

    // The text of the first level label ("" without one), and the number it shows (0 before any).
    std::string LevelLabelText() const;
    int LevelLabelNumber() const { return _levelNumber; }
    const std::vector<Platform::Ref<Platform::TextLabel>>& LevelTexts() const { return _levelTexts; }
    EnergyUI* Energy() const { return _energyUI.Get(); }

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;

private:
    void BindButton(const char* objectName, void (GameUI::*handler)());

    Platform::Ref<EnergyUI> _energyUI;
    int _levelNumber = 0;
    Platform::Ref<ChangeControlButton> _changeControlButton;
    std::vector<Platform::Ref<Platform::TextLabel>> _levelTexts;
};

}  // namespace Pellomar::UI

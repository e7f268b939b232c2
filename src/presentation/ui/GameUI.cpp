/*
 * Passes the game's state to the HUD widgets and the player's button presses back to the game. On
 * creation it ties the continue and restart buttons to two handlers, which raise events for
 * whoever has subscribed. The setters go the other way, and each skips a widget the template has
 * not supplied, so a reduced layout still runs.
 */
#include "presentation/ui/GameUI.h"

#include <functional>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(GameUI);

void GameUI::Reflect(Platform::Reflector& r) {
    BaseGameUI::Reflect(r);
    r.Ref("FailProgressUI", FailProgressUI);
    r.Ref("EnergyUI", _energyUI);
    r.Ref("ChangeControlButton", _changeControlButton);
    r.Refs("LevelTexts", _levelTexts);
}

void GameUI::OnCreate() {
    BaseGameUI::OnCreate();
    BindButton("ContinueButton", &GameUI::OnPressedContinue);
    BindButton("RestartButton", &GameUI::OnPressedReplay);
}

// Every button of that name below the root, inactive panels included, reports through this UI.
void GameUI::BindButton(const char* objectName, void (GameUI::*handler)()) {
    // The handler captures a reference and looks it up at each press; when that yields no UI, the
    // press is dropped.
    Platform::Ref<GameUI> self(this);
    GetObject().ForEachInHierarchy([&](Platform::SceneObject& object) {
        if (object.Name() != objectName) return;
        if (auto* button = object.GetComponent<Platform::Button>())
            button->OnClick.Subscribe(Platform::EventKey(this), [self, handler] {
                if (auto* ui = self.Get()) (ui->*handler)();
            });
    });
}

void GameUI::InitLevelProgress() {
    if (FailProgressUI) FailProgressUI->Init();
    if (_energyUI) _energyUI->Init();
}

void GameUI::SetCurrentLevel(int levelNum) {
    // Kept apart from the labels, so LevelLabelNumber answers even when the template has no level
    // text.
    _levelNumber = levelNum;
    for (auto& label : _levelTexts)
        if (label) label->SetTextKey("hud.level", {{"level", levelNum}});
}

void GameUI::SetEnergy(float energy) {
    if (_energyUI) _energyUI->SetEnergy(energy);
}

void GameUI::SetMultiplier(int multiplier) {
    if (_energyUI) _energyUI->SetMultiplier(multiplier);
}

void GameUI::StartBiggerMultiplierAnimation() {
    if (_energyUI) _energyUI->StartBiggerMultiplierAnimation();
}

void GameUI::SetChangeControlButtonLabel(const std::string& label) {
    if (_changeControlButton) _changeControlButton->SetButtonLabel(label);
}

void GameUI::OnPressedContinue() { PressedContinueEvent.Raise(); }
void GameUI::OnPressedReplay() { PressedReplayEvent.Raise(); }

std::string GameUI::LevelLabelText() const {
    // Empty references are passed over, so the label read may be the second or a later entry.
    for (const auto& label : _levelTexts)
        if (label) return label->Text();
    return {};
}

}  // namespace Pellomar::UI

/*
 * Drives the tutorial panel from the level hooks. Loading a level records whether it is the first
 * one and shows the matching hint; starting it hides the panel, except on the first level.
 */
#include "input/Tutorial.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/TutorialPanel.h"

namespace Vantrel::Tutorials {

using Pellomar::UI::Panels::TutorialPanel;

PLATFORM_COMPONENT(Tutorial);

void Tutorial::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Inject(_ui);
}

void Tutorial::Init() { BaseGameBehaviour::Init(); }

void Tutorial::OnLevelLoaded(bool isFirstLevel) {
    BaseGameBehaviour::OnLevelLoaded();
    _isFirstLevel = isFirstLevel;
    _type = isFirstLevel ? TutorialType::FirstLevel : TutorialType::None;
    // The flag and type are set before this return, so they are right even with no UI to show a
    // hint.
    if (!_ui) return;
    _ui->Show<TutorialPanel>(false);
    if (auto* panel = _ui->Get<TutorialPanel>()) {
        if (_isFirstLevel)
            panel->ShowSwipeRight();
        else
            panel->ShowTapToStart();
    }
}

void Tutorial::OnLevelStarted() {
    BaseGameBehaviour::OnLevelStarted();
    // On the first level the swipe hint stays up past the start, until something calls Hide.
    if (_type != TutorialType::FirstLevel) Hide();
}

void Tutorial::Hide() {
    if (!_ui) return;
    if (auto* panel = _ui->Get<TutorialPanel>()) panel->Hide();
}

void Tutorial::StartInteractiveTutorial(Platform::Transform* target) {
    _tutorialTarget = Platform::Ref<Platform::Transform>(target);
    if (!_ui) return;
    _ui->Show<TutorialPanel>(false);
    if (auto* panel = _ui->Get<TutorialPanel>()) panel->ShowInteractionTutorial(target);
}

}  // namespace Vantrel::Tutorials

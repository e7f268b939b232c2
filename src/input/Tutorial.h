// The first-level tutorial: decides which hint the tutorial panel shows when a level loads (swipe
// right on the first level, tap to start elsewhere) and closes it. The panel's look is the UI's.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "input/TutorialType.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "presentation/Fwd.h"

namespace Vantrel::Tutorials {

class Tutorial : public Vantrel::Objects::BaseGameBehaviour {
public:
    void Init() override;
    void OnLevelStarted() override;
    // Called by the level-loading routine after the gameplay panel is up; runs the plain hook first.
    void OnLevelLoaded(bool isFirstLevel);
    using BaseGameBehaviour::OnLevelLoaded;

    void Hide();

    TutorialType Type() const { return _type; }
    bool IsFirstLevel() const { return _isFirstLevel; }

    void Reflect(Platform::Reflector& r) override;

private:
    void StartInteractiveTutorial(Platform::Transform* target);
    void SetType(TutorialType type) { _type = type; }

    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::Ref<Platform::Transform> _tutorialTarget;
    bool _isFirstLevel = false;
    TutorialType _type = TutorialType::None;
};

}  // namespace Vantrel::Tutorials

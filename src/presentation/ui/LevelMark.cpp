/*
 * Shows one mark by switching two named child objects on and off independently of each other.
 */
#include "presentation/ui/LevelMark.h"

#include "platform/scene/ComponentRegistry.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(LevelMark);

// Until SetActivated has looked the child up, this is false even if the child is active.
bool LevelMark::IsFilled() const { return _filledMark && _filledMark->ActiveSelf(); }

void LevelMark::SetActivated(bool isActivated, bool showParticles) {
    if (!_filledMark) {
        _filledMark = Platform::Ref<Platform::SceneObject>(GetObject().FindChild("Filled"));
        _particles = Platform::Ref<Platform::SceneObject>(GetObject().FindChild("Particle System 0"));
    }
    if (_filledMark) _filledMark->SetActive(isActivated);
    if (_particles) _particles->SetActive(showParticles);
}

}  // namespace Pellomar::UI

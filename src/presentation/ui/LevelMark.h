// One mark of a level strip: a filled look and a particle burst, found by child name on first use.
#pragma once
#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::UI {

class LevelMark : public BaseBehaviour {
public:
    bool IsFilled() const;
    void SetActivated(bool isActivated, bool showParticles);

private:
    Platform::Ref<Platform::SceneObject> _filledMark;
    Platform::Ref<Platform::SceneObject> _particles;
};

}  // namespace Pellomar::UI

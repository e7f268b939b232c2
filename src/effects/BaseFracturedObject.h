// A block's break effect: holds prepared break variants and a burst effect; a break picks one variant
// at random, throws its pieces, and plays the burst where the block stood. Never reassembles.
#pragma once
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "effects/Fwd.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Levels::Objects {

class BaseFracturedObject : public Vantrel::Objects::BaseGameObject {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    virtual void Break();

    const std::vector<Platform::Ref<Fx::BreakFracturedObjectFx>>& FracturedFxObjects() const {
        return _fracturedFxObjects;
    }
    Platform::SceneObject* BurstFx() const { return _burstFx.Get(); }

protected:
    void StartBreakFx();
    void StartFx(Platform::SceneObject* fx);
    void HideFx(Platform::SceneObject* fx);

private:
    std::vector<Platform::Ref<Fx::BreakFracturedObjectFx>> _fracturedFxObjects;
    Platform::Ref<Platform::SceneObject> _burstFx;
    bool _isLevelParentForFx = true;
};

}  // namespace Vantrel::Levels::Objects

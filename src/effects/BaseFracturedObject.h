// A block's break effect: holds prepared break variants and a burst effect; a break picks one variant
// at random, throws its pieces, and plays the burst where the block stood. The burst is authored under
// the object (BurstFx) or kept in a template file of its own (BurstTemplate) and taken from the pieces
// pool at the break, so an intact block carries none. Never reassembles.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "effects/Fwd.h"
#include "platform/scene/Ref.h"

namespace Platform {
class MaterialAsset;
}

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
    // The material the burst's particles take (the block's colour); null keeps the template's.
    void SetBurstMaterial(std::shared_ptr<Platform::MaterialAsset> material);

protected:
    bool ListensToGameEvents() const override { return false; }
    bool UsesFrameHooks() const override { return false; }
    void StartBreakFx();
    void StartFx(Platform::SceneObject* fx);
    void HideFx(Platform::SceneObject* fx);

private:
    std::vector<Platform::Ref<Fx::BreakFracturedObjectFx>> _fracturedFxObjects;
    void TakePooledBurst();

    Platform::Ref<Platform::SceneObject> _burstFx;
    std::string _burstTemplate;
    std::shared_ptr<Platform::MaterialAsset> _burstMaterial;
    bool _isLevelParentForFx = true;
};

}  // namespace Vantrel::Levels::Objects

#include "effects/decor/SpeedLinesFx.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Fx {

void SpeedLinesFx::Init() {
    Vantrel::Objects::BaseGameBehaviour::Init();
    _speedLinesFx =
        Platform::Ref<Platform::ParticleSystem>(GetObject().GetComponent<Platform::ParticleSystem>());
    _emission = _speedLinesFx ? _speedLinesFx->Emission() : Platform::ParticleEmission();
    _defaultRateOverTimeMultiplier = _emission.RateOverTimeMultiplier();
    GetObject().SetActive(false);
}

void SpeedLinesFx::Show() {
    _emission.SetRateOverTimeMultiplier(_defaultRateOverTimeMultiplier);
    // A system that plays on awake starts over when its object wakes up again.
    GetObject().SetActive(false);
    GetObject().SetActive(true);
}

void SpeedLinesFx::Hide() {
    // Emission stops but the object stays active, so lines already out live out their lifetime.
    _emission.SetRateOverTimeMultiplier(0.0f);
}

PLATFORM_COMPONENT(SpeedLinesFx);

}  // namespace Vantrel::Fx

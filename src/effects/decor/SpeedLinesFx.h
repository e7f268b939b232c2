// A speed-lines particle effect that can be shown (restarted at its authored emission rate) and hidden
// (emission stops, lines already emitted fade out). It owns no particles; the system on its object does.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "platform/render/scene/ParticleSystem.h"

namespace Vantrel::Fx {

class SpeedLinesFx : public Vantrel::Objects::BaseGameBehaviour {
public:
    void Init() override;
    void Show();
    void Hide();

    float DefaultRateOverTimeMultiplier() const { return _defaultRateOverTimeMultiplier; }

private:
    Platform::Ref<Platform::ParticleSystem> _speedLinesFx;
    Platform::ParticleEmission _emission;
    float _defaultRateOverTimeMultiplier = 0.0f;
};

}  // namespace Vantrel::Fx

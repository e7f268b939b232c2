// One trail particle system of the character: scales its authored rate-over-distance emission by the
// combo level (none at level 0, the authored rate from the top level on).
#pragma once
#include <cstdint>

#include "core/BaseGameBehaviour.h"
#include "field/FieldTypes.h"
#include "platform/render/scene/ParticleSystem.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Fx {

class ComboParticleSystem : public Vantrel::Objects::BaseGameObject {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    void SetParamsByComboLevel(std::int32_t comboLevel);

    float DefaultRateOverDistanceMultiplier() const { return _defaultRateOverDistanceMultiplier; }
    Platform::ParticleSystem* ParticleSystem() const { return _ps.Get(); }

private:
    Platform::Ref<Platform::ParticleSystem> _ps;
    Platform::ParticleEmission _emission;
    float _defaultRateOverDistanceMultiplier = 0.0f;
};

}  // namespace Vantrel::Fx

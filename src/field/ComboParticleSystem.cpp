/*
 * Ties the trail's emission to the combo: Init remembers the authored rate, and
 * SetParamsByComboLevel multiplies that stored rate by the level's share of the top level.
 */
#include "field/ComboParticleSystem.h"

#include <algorithm>

#include "core/config/GameConfig.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Fx {

void ComboParticleSystem::Reflect(Platform::Reflector& r) { BaseGameObject::Reflect(r); }

void ComboParticleSystem::Init() {
    BaseGameObject::Init();
    _ps = Platform::Ref<Platform::ParticleSystem>(GetObject().GetComponent<Platform::ParticleSystem>());
    _emission = Platform::ParticleEmission(_ps.Get());
    // Read before the call below, which at level 0 sets the live rate to zero.
    _defaultRateOverDistanceMultiplier = _emission.RateOverDistanceMultiplier();
    SetParamsByComboLevel(0);
}

void ComboParticleSystem::SetParamsByComboLevel(std::int32_t comboLevel) {
    int totalLevels = 5;
    if (_gameConfig && _gameConfig->ComboConfig) totalLevels = _gameConfig->ComboConfig->TotalLevels;
    // At least two levels, or the trail scale would divide by zero.
    const float t = static_cast<float>(std::max(totalLevels, 2) - 1);
    // With 5 levels t is 4: level 2 emits half the authored rate, and level 7 is capped at 4, the
    // full rate.
    const float level = std::min(static_cast<float>(comboLevel), t);
    _emission.SetRateOverDistanceMultiplier(_defaultRateOverDistanceMultiplier * (level / t));
}

PLATFORM_COMPONENT(ComboParticleSystem);

}  // namespace Vantrel::Fx

/*
 * Registers the component and exposes its two tuning floats; the slow-motion flag stays out of
 * reflection.
 */
#include "core/GameTime.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Objects {

PLATFORM_COMPONENT(GameTime);

void GameTime::Init() { BaseGameBehaviour::Init(); }

void GameTime::Reflect(Platform::Reflector& r) {
    // Base fields are declared ahead of this class's own.
    BaseGameBehaviour::Reflect(r);
    r.Field("TimescaleTarget", _timescaleTarget);
    r.Field("TimescaleLerpK", _timescaleLerpK);
}

}  // namespace Vantrel::Objects

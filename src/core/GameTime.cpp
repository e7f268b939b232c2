#include "core/GameTime.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Objects {

PLATFORM_COMPONENT(GameTime);

void GameTime::Init() { BaseGameBehaviour::Init(); }

void GameTime::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Field("_timescaleTarget", _timescaleTarget);
    r.Field("_timescaleLerpK", _timescaleLerpK);
}

}  // namespace Vantrel::Objects

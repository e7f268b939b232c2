/*
 * Exposes the two template references to scene data; an accessor returns null for a template the
 * scene did not assign.
 */
#include "game/GameTemplates.h"

#include "field/Character.h"
#include "levels/Level.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Objects {

PLATFORM_COMPONENT(GameTemplates);

void GameTemplates::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Ref("LevelBase", _levelBase);
    r.Ref("Character", _character);
}

}  // namespace Vantrel::Objects

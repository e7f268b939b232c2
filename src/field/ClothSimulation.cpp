/*
 * Registers the cloth switch as a component; its Reflect exposes no data fields.
 */
#include "field/ClothSimulation.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Characters {

void ClothSimulation::Reflect(Platform::Reflector&) {}

PLATFORM_COMPONENT(ClothSimulation);

}  // namespace Vantrel::Characters

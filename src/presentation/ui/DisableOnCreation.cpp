/*
 * OnCreate switches the whole object off, and nothing here switches it back on.
 */
#include "presentation/ui/DisableOnCreation.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar {

PLATFORM_COMPONENT(DisableOnCreation);

void DisableOnCreation::OnCreate() { GetObject().SetActive(false); }

}  // namespace Pellomar

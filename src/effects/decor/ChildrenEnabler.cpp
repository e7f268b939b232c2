#include "effects/decor/ChildrenEnabler.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Tools {

void ChildrenEnabler::OnStart() {
    // By index: activating a child may run hooks that add objects, so no iterator is held.
    Platform::SceneObject& self = GetObject();
    for (int i = 0; i < self.ChildCount(); ++i) self.Child(i)->SetActive(true);
}

PLATFORM_COMPONENT(ChildrenEnabler);

}  // namespace Vantrel::Tools

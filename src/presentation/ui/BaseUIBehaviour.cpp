/*
 * Looks up the RectTransform on the component's own object and keeps a reference to it for later
 * calls.
 */
#include "presentation/ui/BaseUIBehaviour.h"

#include "platform/scene/SceneObject.h"

namespace Pellomar {

Platform::RectTransform* BaseUIBehaviour::rectTransform() {
    // The reference is tested as well as the flag, so an emptied one leads to a new lookup.
    if (_rectTransformIsCached && _rectTransform) return _rectTransform.Get();
    auto* rect = ObjectPtr() ? GetObject().GetComponent<Platform::RectTransform>() : nullptr;
    _rectTransform = Platform::Ref<Platform::RectTransform>(rect);
    _rectTransformIsCached = rect != nullptr;
    return rect;
}

}  // namespace Pellomar

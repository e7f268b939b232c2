// A UI component base that caches the rect transform of its object (retrying until there is one).
// It owns only the cache; layout is the rect transform's.
#pragma once
#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Pellomar {

class BaseUIBehaviour : public BaseBehaviour {
public:
    BaseUIBehaviour() = default;

    Platform::RectTransform* rectTransform();

private:
    Platform::Ref<Platform::RectTransform> _rectTransform;
    bool _rectTransformIsCached = false;
};

}  // namespace Pellomar

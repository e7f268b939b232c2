// One "perfect" pop-up: shows one of its text variants, rises and fades, then destroys itself.
#pragma once
#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Pellomar::UI {

class PerfectFx : public BaseBehaviour {
public:
    float MoveDelta = 130.0f;
    float MoveTime = 0.6f;
    float FadeDelay = 0.3f;
    Platform::Ref<Platform::Transform> TextsRoot;

    int GetTextsCount() const;
    void Show(int textIndex);
    void Reflect(Platform::Reflector& r) override;
};

}  // namespace Pellomar::UI

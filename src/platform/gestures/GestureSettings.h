// Scene-authored settings of the gesture layer: the reference density for scaled pixels and the swipe
// threshold. It applies them when enabled; the values themselves live in Gestures.
#pragma once
#include "platform/scene/Component.h"

namespace Platform {

class Reflector;

class GestureSettings final : public Component {
public:
    float ReferenceDpi = 200.0f;
    float SwipeThreshold = 50.0f;  // scaled pixels

    void Reflect(Reflector& r) override;
    void OnEnable() override;
};

}  // namespace Platform

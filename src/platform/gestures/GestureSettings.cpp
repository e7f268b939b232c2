/*
 * Copies its two reflected values into the shared gesture state when enabled, then installs
 * gestures on the current engine if one exists; later field changes aren't passed on until
 * OnEnable runs again.
 */
#include "platform/gestures/GestureSettings.h"

#include "platform/engine/Engine.h"
#include "platform/gestures/Gestures.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

void GestureSettings::Reflect(Reflector& r) {
    r.Field("ReferenceDpi", ReferenceDpi);
    r.Field("SwipeThreshold", SwipeThreshold);
}

void GestureSettings::OnEnable() {
    Gestures::SetReferenceDpi(ReferenceDpi);
    Gestures::SetSwipeThreshold(SwipeThreshold);
    if (Engine* engine = Engine::Current()) Gestures::Install(*engine);
}

PLATFORM_COMPONENT(GestureSettings);

}  // namespace Platform

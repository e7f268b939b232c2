/*
 * Asks the object's own collider for its closest point to location and draws both points; location
 * is passed on as it is, not moved by the object's transform.
 */
#include "devtools/ShowClosestPoint.h"

#include "platform/debug/DebugDraw.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Tools {

void ShowClosestPoint::OnFrame() {
    // Gizmos are drawn only where someone looks at them.
    if (!Platform::DebugDraw::Enabled()) return;
    // Looked up afresh each frame; an object without a collider draws nothing.
    const Platform::Collider* collider = GetObject().GetComponent<Platform::Collider>();
    if (!collider) return;
    Platform::DebugDraw::SolidSphere(location, GIZMO_RADIUS);
    Platform::DebugDraw::WireSphere(collider->ClosestPoint(location), GIZMO_RADIUS);
}

void ShowClosestPoint::Reflect(Platform::Reflector& r) { r.Field("Location", location); }

PLATFORM_COMPONENT(ShowClosestPoint);

}  // namespace Vantrel::Tools

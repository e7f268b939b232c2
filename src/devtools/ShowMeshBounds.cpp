/*
 * Recomputes eight box corners from the renderers' bounds, then draws from those corners, so
 * CalcPositons has to run before DrawBox. DrawBox ends by handing the right face to Detect, which
 * casts the physics rays, stores the nearest distance for LastDistance and draws the winning ray.
 * With the developer view off none of this runs, and the corners and the distance keep their last
 * values.
 */
#include "devtools/ShowMeshBounds.h"

#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Vantrel::Tools {

namespace {
// The smallest box holding both; a is a copy, so the caller's box stays unchanged. On one axis,
// spans 0 to 2 and 1 to 5 give 0 to 5.
Platform::Bounds Encapsulate(Platform::Bounds a, const Platform::Bounds& b) {
    a.Min = glm::min(a.Min, b.Min);
    a.Max = glm::max(a.Max, b.Max);
    return a;
}
}  // namespace

void ShowMeshBounds::OnFrame() {
    // Raycasting a grid every frame is for someone watching only.
    if (!Platform::DebugDraw::Enabled()) return;
    CalcPositons();
    DrawBox();
}

void ShowMeshBounds::CalcPositons() {
    Platform::SceneObject& object = GetObject();
    Platform::Transform& t = GetTransform();
    const Platform::MeshRenderer* own = object.GetComponent<Platform::MeshRenderer>();
    auto boundsOf = [this](const Platform::MeshRenderer& m) {
        return _useMeshBounds ? m.LocalBounds() : m.WorldBounds();
    };
    Platform::Bounds box = own ? boundsOf(*own) : Platform::Bounds{t.Position(), t.Position()};
    // The children's boxes are taken as they are, in their own spaces.
    for (const Platform::MeshRenderer* each : object.GetComponentsInChildren<Platform::MeshRenderer>(false))
        if (each != own) box = Encapsulate(box, boundsOf(*each));

    const glm::vec3 c = box.Centre();
    const glm::vec3 e = box.Size() * 0.5f;
    // Front is the smaller z and back the larger. A box centred at x = 2 with a width of 3 has
    // left at 0.5 and right at 3.5.
    const float front = c.z - e.z, back = c.z + e.z, top = c.y + e.y, bottom = c.y - e.y, left = c.x - e.x,
                right = c.x + e.x;
    v3FrontTopLeft = {left, top, front};
    v3FrontTopRight = {right, top, front};
    v3FrontBottomLeft = {left, bottom, front};
    v3FrontBottomRight = {right, bottom, front};
    v3BackTopLeft = {left, top, back};
    v3BackTopRight = {right, top, back};
    v3BackBottomLeft = {left, bottom, back};
    v3BackBottomRight = {right, bottom, back};
    // Mesh bounds are in local space, so the corners are carried into world space one at a time
    // and the drawn box turns with the object. Renderer bounds are in world space already and stay
    // aligned to the world axes.
    if (_useMeshBounds) {
        for (glm::vec3* corner : {&v3FrontTopLeft, &v3FrontTopRight, &v3FrontBottomLeft, &v3FrontBottomRight,
                                  &v3BackTopLeft, &v3BackTopRight, &v3BackBottomLeft, &v3BackBottomRight})
            *corner = t.TransformPoint(*corner);
    }
}

void ShowMeshBounds::DrawBox() {
    using Platform::DebugDraw;
    // Both faces list their corners in the same order round the rim. That lets (i + 1) % 4 close
    // each loop, and lets corner i of one face be joined to corner i of the other: 4 + 4 + 4 lines
    // make the 12 edges.
    const glm::vec3 faces[2][4] = {{v3FrontTopLeft, v3FrontTopRight, v3FrontBottomRight, v3FrontBottomLeft},
                                   {v3BackTopLeft, v3BackTopRight, v3BackBottomRight, v3BackBottomLeft}};
    for (const auto& face : faces)
        for (int i = 0; i < 4; ++i) DebugDraw::Line(face[i], face[(i + 1) % 4], color);
    for (int i = 0; i < 4; ++i) DebugDraw::Line(faces[0][i], faces[1][i], color);

    Platform::Transform& t = GetTransform();
    const glm::vec3 forward = t.Forward() * FORWARD_RAY_LENGTH;
    // Three parallel rays show how the possible centres differ: blue starts at the object's
    // position, magenta at the centre of its own mesh's local box, black at the centre of its
    // world box.
    DebugDraw::Ray(t.Position(), forward, Platform::DebugColours::Blue);
    if (const auto* mesh = GetObject().GetComponent<Platform::MeshRenderer>()) {
        DebugDraw::Ray(t.TransformPoint(mesh->LocalBounds().Centre()), forward,
                       Platform::DebugColours::Magenta);
        DebugDraw::Ray(mesh->WorldBounds().Centre(), forward, Platform::DebugColours::Black);
    }
    Detect(v3FrontTopRight, v3FrontBottomRight, v3BackBottomRight, v3BackTopRight, t.Right(), DETECT_DISTANCE,
           DETECT_STEP);
}

// The edges from p1 to p2 and from p1 to p4 span the grid of ray origins. Without a physics world,
// or with a step of zero or less, it returns before touching the stored distance.
void ShowMeshBounds::Detect(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& /*p3*/,
                            const glm::vec3& p4, const glm::vec3& direction, float maxDistance, float step) {
    Platform::PhysicsWorld* world = Platform::PhysicsWorld::Current();
    if (!world || step <= 0.0f) return;
    // Rounded down, then spread over the whole edge, so rays start on both ends and the spacing
    // can exceed step. An edge of 0.12 with step 0.05 gives rows = 2, hence u = 0, 0.5 and 1,
    // spaced 0.06 apart.
    const int rows = static_cast<int>(glm::length(p2 - p1) / step);
    const int cols = static_cast<int>(glm::length(p4 - p1) / step);
    float best = std::numeric_limits<float>::infinity();
    glm::vec3 bestOrigin(0.0f);
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            // A face too thin for one step has a single row (or column) at p1.
            const float u = rows > 0 ? static_cast<float>(i) / static_cast<float>(rows) : 0.0f;
            const float v = cols > 0 ? static_cast<float>(j) / static_cast<float>(cols) : 0.0f;
            const glm::vec3 origin = p1 + (p2 - p1) * u + (p4 - p1) * v;
            Platform::RaycastHit hit;
            if (world->Raycast(origin, direction, maxDistance, hit) && hit.Distance < best) {
                best = hit.Distance;
                bestOrigin = origin;
            }
        }
    }
    _lastDistance = best;
    // Infinity means no ray hit. It and a distance of 0 are still kept for LastDistance, but there
    // is no line to draw or log for them.
    if (!(best > 0.0f) || !std::isfinite(best)) return;
    Platform::DebugDraw::Line(bestOrigin, bestOrigin + glm::normalize(direction) * best,
                              Platform::DebugColours::Yellow);
    // Once per change, not sixty lines a second.
    if (best != _loggedDistance) {
        // Starts at -1, which no distance reaching this point can equal, so the first one found is
        // logged.
        _loggedDistance = best;
        Platform::Log::Info(GetObject().Name() + ": nearest obstacle on the right at " +
                            std::to_string(best));
    }
}

void ShowMeshBounds::Reflect(Platform::Reflector& r) {
    r.Field("Color", color);
    r.Field("UseMeshBounds", _useMeshBounds);
}

PLATFORM_COMPONENT(ShowMeshBounds);

}  // namespace Vantrel::Tools

/*
 * Chooses the geometry a renderer draws and reports its key and bounds. Geometry given to
 * SetMesh() wins over the shape; otherwise Entry() asks the mesh library and keeps the answer.
 * Code that changes the shape or the custom mesh must also drop what was cached from it, or the
 * getters go on reporting the old geometry.
 */
#include "platform/render/scene/MeshRenderer.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace Platform {

PLATFORM_COMPONENT(MeshRenderer);

void MeshRenderer::SetShape(const MeshShape& shape) {
    _shape = shape;
    _customMesh.reset();
    _entry.reset();
}

void MeshRenderer::SetNamedMesh(const std::string& name) {
    MeshShape s;
    s.Kind = MeshKind::Named;
    s.Name = name;
    SetShape(s);
}

// Passing null falls back to the stored shape, which is left as it was.
void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> mesh, std::string key) {
    _customMesh = std::move(mesh);
    _customKey = "custom:" + std::move(key);
    _customBoundsKnown = false;
    _entry.reset();
}

const MeshEntry* MeshRenderer::Entry() const {
    // Named meshes may be registered after the renderer was made, so only hits are kept.
    if (!_entry) _entry = MeshLibrary::Entry(_shape);
    // The pointer is owned by _entry and lasts until that is reset.
    return _entry.get();
}

std::shared_ptr<const MeshData> MeshRenderer::Mesh() const {
    if (_customMesh) return _customMesh;
    const MeshEntry* entry = Entry();
    return entry ? entry->Mesh : nullptr;
}

const std::string& MeshRenderer::MeshKey() const {
    static const std::string none;
    if (_customMesh) return _customKey;
    const MeshEntry* entry = Entry();
    return entry && entry->Mesh ? entry->Key : none;
}

Bounds MeshRenderer::LocalBounds() const {
    if (_customMesh) {
        if (!_customBoundsKnown) _customBounds = _customMesh->ComputeBounds();
        _customBoundsKnown = true;
        return _customBounds;
    }
    const MeshEntry* entry = Entry();
    return entry && entry->Mesh ? entry->LocalBounds : Bounds{};
}

// Transforms all eight corners of the local box, because under rotation each may become an
// extreme: a unit cube turned 45 degrees about Y spans about -0.707 to 0.707 in x.
Bounds MeshRenderer::WorldBounds() const {
    const Bounds local = LocalBounds();
    const glm::mat4& m = GetTransform().LocalToWorld();
    Bounds out{glm::vec3(m[3]), glm::vec3(m[3])};
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick a side per axis: i = 5 takes Max.x, Min.y and Max.z.
        const glm::vec3 corner((i & 1) ? local.Max.x : local.Min.x, (i & 2) ? local.Max.y : local.Min.y,
                               (i & 4) ? local.Max.z : local.Min.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
        // The first corner replaces the starting value, so the object's origin does not stretch
        // the box when the mesh lies away from it.
        out.Min = first ? w : glm::min(out.Min, w);
        out.Max = first ? w : glm::max(out.Max, w);
        first = false;
    }
    return out;
}

// Custom geometry is not passed to the reflector here; while set, it still wins over the shape
// fields.
void MeshRenderer::Reflect(Reflector& r) {
    SurfaceRenderer::Reflect(r);
    // A reflector may write the shape's fields.
    _entry.reset();
    r.Field("Mesh", _shape.Kind);
    r.Field("MeshName", _shape.Name);
    r.Field("Size", _shape.Size);
    r.Field("Bevel", _shape.Bevel);
    r.Field("Radius", _shape.Radius);
    r.Field("InnerRadius", _shape.InnerRadius);
    r.Field("Height", _shape.Height);
    r.Field("Segments", _shape.Segments);
}

}  // namespace Platform

// Draws one mesh with its material slots at its object's transform. The mesh is a procedural shape or
// a named mesh from the mesh library, or geometry handed over by code (fracture pieces). Materials
// and shadow switches come from SurfaceRenderer; uploading is the render world's business.
#pragma once
#include <memory>
#include <string>

#include "platform/render/scene/MeshLibrary.h"
#include "platform/render/scene/SurfaceRenderer.h"

namespace Platform {

class MeshRenderer : public SurfaceRenderer {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(const MeshShape& shape) : _shape(shape) {}

    const MeshShape& Shape() const { return _shape; }
    void SetShape(const MeshShape& shape);
    void SetNamedMesh(const std::string& name);
    // Geometry owned by code; key names it for the renderer's upload cache.
    void SetMesh(std::shared_ptr<const MeshData> mesh, std::string key);

    // The geometry drawn (null when there is none or the name is unknown).
    std::shared_ptr<const MeshData> Mesh() const;
    // Identifies the geometry for upload caches ("" without a mesh).
    const std::string& MeshKey() const;
    // Bounds in the object's local space, and the box around them in world space.
    Bounds LocalBounds() const;
    Bounds WorldBounds() const;

    void Reflect(Reflector& r) override;

private:
    // What the library gave for the shape, kept until the shape changes.
    const MeshEntry* Entry() const;

    MeshShape _shape;
    std::shared_ptr<const MeshData> _customMesh;
    std::string _customKey;
    mutable std::shared_ptr<const MeshEntry> _entry;
    mutable Bounds _customBounds;
    mutable bool _customBoundsKnown = false;
};

}  // namespace Platform

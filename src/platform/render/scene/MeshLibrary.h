// Meshes by key: procedural shapes built once from their parameters (through the render module's
// MeshBuilder) and named meshes registered by code. Owns the CPU geometry only, never GPU objects.
#pragma once
#include <memory>
#include <span>
#include <string>

#include "platform/render/MeshData.h"
#include "platform/scene/EnumNames.h"

namespace Platform {

enum class MeshKind { None, BevelCube, Cube, Sphere, Capsule, Cylinder, Cone, Plane, Named, Ring };

template <>
struct EnumNames<MeshKind> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"None",     "BevelCube", "Cube",  "Sphere", "Capsule",
                                            "Cylinder", "Cone",      "Plane", "Named",  "Ring"};
        return names;
    }
};

// What a mesh renderer asks for. Fields a kind does not use are ignored (and left out of its key).
struct MeshShape {
    MeshKind Kind = MeshKind::None;
    std::string Name;           // Named: the registered mesh
    glm::vec3 Size{1.0f};       // BevelCube, Cube; Plane uses x and z
    float Bevel = 0.1f;         // BevelCube
    float Radius = 0.5f;        // Sphere, Capsule, Cylinder, Cone; Ring: the outer edge
    float InnerRadius = 0.35f;  // Ring
    float Height = 1.0f;        // Capsule (full height), Cylinder, Cone
    int Segments = 0;           // 0: the builder's default detail

    // Identifies the geometry: equal keys give the same mesh. Text, so it is built once per distinct
    // shape (the library keeps it with the mesh), never per renderer or per frame.
    std::string Key() const;
    // The same identity without text: equal for shapes whose keys are equal.
    bool SameGeometry(const MeshShape& other) const;
    std::size_t Hash() const;
};

// A mesh of the library with what is worked out once for it: its key and its bounds.
struct MeshEntry {
    std::shared_ptr<const MeshData> Mesh;
    std::string Key;
    Bounds LocalBounds;
};

class MeshLibrary {
public:
    // The mesh for a shape (built and cached on first use); null for None or an unknown name.
    static std::shared_ptr<const MeshData> Get(const MeshShape& shape);
    // The same with its key and bounds; null where Get gives null.
    static std::shared_ptr<const MeshEntry> Entry(const MeshShape& shape);
    static std::shared_ptr<const MeshData> Find(const std::string& name);
    // Registers geometry under a name (replacing any earlier one of that name).
    static void Register(const std::string& name, std::shared_ptr<const MeshData> mesh);
    static void Clear();
};

}  // namespace Platform

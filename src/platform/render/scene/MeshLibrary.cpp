/*
 * Turns a shape description into geometry through one shared cache: the shape is reduced to a text
 * key, and a mesh is built and stored only when that key is missing. Named meshes sit in the same
 * cache under a "named:" prefix but are not built here, so they must be registered before a lookup
 * can find them. Results are shared pointers, so a mesh still in use outlives clearing the cache.
 */
#include "platform/render/scene/MeshLibrary.h"

#include <cstdio>
#include <unordered_map>

#include "platform/render/MeshBuilder.h"

namespace Platform {
namespace {
std::unordered_map<std::string, std::shared_ptr<const MeshData>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const MeshData>> cache;
    return cache;
}
// %g keeps six significant digits and drops trailing zeros, so 0.10 is written 0.1 and sizes that
// differ only beyond the sixth digit share a key.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

// Each parameter that changes the built mesh has to be in its key, or two different meshes would
// share an entry. Segments 0 adds nothing: a sphere of radius 0.5 is Sphere:0.5, and with 12
// segments Sphere:0.5/s12.
std::string MeshShape::Key() const {
    const std::string seg = Segments > 0 ? "/s" + std::to_string(Segments) : "";
    const std::string size = Num(Size.x) + "," + Num(Size.y) + "," + Num(Size.z);
    switch (Kind) {
        case MeshKind::None:
            return "";
        case MeshKind::Named:
            return "named:" + Name;
        case MeshKind::BevelCube:
            return "BevelCube:" + size + "/b" + Num(Bevel) + seg;
        // No segment suffix, as a plain cube is built with fixed detail whatever Segments says.
        case MeshKind::Cube:
            return "Cube:" + size;
        case MeshKind::Sphere:
            return "Sphere:" + Num(Radius) + seg;
        case MeshKind::Capsule:
            return "Capsule:" + Num(Radius) + "," + Num(Height) + seg;
        case MeshKind::Cylinder:
            return "Cylinder:" + Num(Radius) + "," + Num(Height) + seg;
        case MeshKind::Cone:
            return "Cone:" + Num(Radius) + "," + Num(Height) + seg;
        case MeshKind::Plane:
            return "Plane:" + Num(Size.x) + "," + Num(Size.z) + seg;
    }
    return "";
}

std::shared_ptr<const MeshData> MeshLibrary::Get(const MeshShape& shape) {
    if (shape.Kind == MeshKind::None) return nullptr;
    if (shape.Kind == MeshKind::Named) return Find(shape.Name);
    const std::string key = shape.Key();
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const int s = shape.Segments;
    MeshData mesh;
    switch (shape.Kind) {
        case MeshKind::BevelCube:
            mesh = MeshBuilder::BevelledCube(shape.Size, shape.Bevel, s > 0 ? s : 3);
            break;
        case MeshKind::Cube:
            mesh = MeshBuilder::BevelledCube(shape.Size, 0.0f, 1);
            break;
        case MeshKind::Sphere:
            // A set segment count gives two thirds as many for the other direction, but at least
            // 3: 12 gives 8, and 4 gives 3 instead of 2.
            mesh = MeshBuilder::Sphere(shape.Radius, s > 0 ? s : 24, s > 0 ? std::max(3, s * 2 / 3) : 16);
            break;
        case MeshKind::Capsule:
            // Rounder caps follow rounder sides: a quarter circle of a cap takes a third of the segments.
            mesh = MeshBuilder::Capsule(shape.Radius, shape.Height, s > 0 ? s : 24,
                                        s > 0 ? std::max(2, s / 3) : 8);
            break;
        case MeshKind::Cylinder:
            mesh = MeshBuilder::Cylinder(shape.Radius, shape.Height, s > 0 ? s : 24);
            break;
        case MeshKind::Cone:
            mesh = MeshBuilder::Cone(shape.Radius, shape.Height, s > 0 ? s : 24);
            break;
        case MeshKind::Plane:
            mesh = MeshBuilder::Plane({shape.Size.x, shape.Size.z}, s > 0 ? s : 1);
            break;
        default:
            return nullptr;
    }
    auto ptr = std::make_shared<const MeshData>(std::move(mesh));
    cache[key] = ptr;
    return ptr;
}

std::shared_ptr<const MeshData> MeshLibrary::Find(const std::string& name) {
    auto& cache = Cache();
    auto it = cache.find("named:" + name);
    return it == cache.end() ? nullptr : it->second;
}

void MeshLibrary::Register(const std::string& name, std::shared_ptr<const MeshData> mesh) {
    Cache()["named:" + name] = std::move(mesh);
}

void MeshLibrary::Clear() { Cache().clear(); }

}  // namespace Platform

/*
 * Builds procedural meshes on first request and hands out shared entries holding geometry, key
 * text and bounds. Two static maps hold the state, one indexed by shape parameters and one by
 * registered name. Entry() picks the map from the shape's kind: a miss among built shapes runs
 * MeshBuilder and stores the result, while a miss among names gives null until Register() supplies
 * the mesh.
 */
#include "platform/render/scene/MeshLibrary.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/render/MeshBuilder.h"

namespace Platform {
namespace {
struct ShapeHash {
    std::size_t operator()(const MeshShape& s) const { return s.Hash(); }
};
struct ShapeEqual {
    bool operator()(const MeshShape& a, const MeshShape& b) const { return a.SameGeometry(b); }
};
// Built shapes by their parameters (looked up on every renderer's first draw, so no text is made),
// and registered meshes by name.
std::unordered_map<MeshShape, std::shared_ptr<const MeshEntry>, ShapeHash, ShapeEqual>& Built() {
    static std::unordered_map<MeshShape, std::shared_ptr<const MeshEntry>, ShapeHash, ShapeEqual> cache;
    return cache;
}
std::unordered_map<std::string, std::shared_ptr<const MeshEntry>>& Named() {
    static std::unordered_map<std::string, std::shared_ptr<const MeshEntry>> cache;
    return cache;
}
// Bounds are taken before the pointer is moved into the entry, since `mesh` is null afterwards. A
// null mesh still yields an entry, with default bounds, so holders of an entry must check its Mesh
// too.
std::shared_ptr<const MeshEntry> MakeEntry(std::shared_ptr<const MeshData> mesh, std::string key) {
    auto entry = std::make_shared<MeshEntry>();
    if (mesh) entry->LocalBounds = mesh->ComputeBounds();
    entry->Mesh = std::move(mesh);
    entry->Key = std::move(key);
    return entry;
}
// Float bits for hashing, with both zeros alike as == has them.
std::uint32_t Bits(float v) {
    std::uint32_t bits = 0;
    if (v != 0.0f) std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
// %g keeps six significant digits and drops trailing zeros, so 0.1f becomes "0.1" and 2.0f becomes
// "2".
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

// A BevelCube of size 1,1,1 with bevel 0.1 gives "BevelCube:1,1,1/b0.1", and "/s4" follows when
// Segments is 4. Zero segments add nothing to the text.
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
        case MeshKind::Ring:
            return "Ring:" + Num(InnerRadius) + "," + Num(Radius) + seg;
    }
    return "";
}

// Compares just the fields that shape this kind, with exact float equality. Two spheres that
// differ only in Height match and share one built mesh, while radii of 0.5 and 0.5001 count as two
// shapes.
bool MeshShape::SameGeometry(const MeshShape& o) const {
    if (Kind != o.Kind) return false;
    const bool seg = Segments == o.Segments;
    switch (Kind) {
        case MeshKind::None:
            return true;
        case MeshKind::Named:
            return Name == o.Name;
        case MeshKind::BevelCube:
            return Size == o.Size && Bevel == o.Bevel && seg;
        case MeshKind::Cube:
            return Size == o.Size;
        case MeshKind::Sphere:
            return Radius == o.Radius && seg;
        case MeshKind::Capsule:
        case MeshKind::Cylinder:
        case MeshKind::Cone:
            return Radius == o.Radius && Height == o.Height && seg;
        case MeshKind::Plane:
            return Size.x == o.Size.x && Size.z == o.Size.z && seg;
        case MeshKind::Ring:
            return InnerRadius == o.InnerRadius && Radius == o.Radius && seg;
    }
    return false;
}

// Starting with the kind keeps a cone and a cylinder of equal height and radius from mixing the
// same values. Each step xors and then multiplies, so the order of the mixes counts.
std::size_t MeshShape::Hash() const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    mix(static_cast<std::uint64_t>(Kind));
    switch (Kind) {
        case MeshKind::None:
            break;
        case MeshKind::Named:
            return std::hash<std::string>{}(Name);
        case MeshKind::BevelCube:
            mix(Bits(Bevel));
            // The bevel is the one extra value; the three sizes are mixed by the Cube case below.
            [[fallthrough]];
        case MeshKind::Cube:
            mix(Bits(Size.x));
            mix(Bits(Size.y));
            mix(Bits(Size.z));
            break;
        case MeshKind::Capsule:
        case MeshKind::Cylinder:
        case MeshKind::Cone:
            mix(Bits(Height));
            [[fallthrough]];
        case MeshKind::Sphere:
            mix(Bits(Radius));
            break;
        case MeshKind::Plane:
            mix(Bits(Size.x));
            mix(Bits(Size.z));
            break;
        case MeshKind::Ring:
            mix(Bits(InnerRadius));
            mix(Bits(Radius));
            break;
    }
    mix(static_cast<std::uint32_t>(Segments));
    return static_cast<std::size_t>(h);
}

std::shared_ptr<const MeshData> MeshLibrary::Get(const MeshShape& shape) {
    auto entry = Entry(shape);
    return entry ? entry->Mesh : nullptr;
}

std::shared_ptr<const MeshEntry> MeshLibrary::Entry(const MeshShape& shape) {
    if (shape.Kind == MeshKind::None) return nullptr;
    // Named shapes never enter the built cache. A miss is not stored, so a later call can find a
    // mesh registered in the meantime.
    if (shape.Kind == MeshKind::Named) {
        auto& named = Named();
        auto it = named.find(shape.Name);
        return it == named.end() ? nullptr : it->second;
    }
    auto& cache = Built();
    if (auto it = cache.find(shape); it != cache.end()) return it->second;
    // Zero or fewer segments selects the default detail written in each case that uses s.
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
            // The last argument is two thirds of the segments, as in the default pair 24 and 16,
            // so 12 gives 8. The floor of 3 matters for low counts: 4 * 2 / 3 is 2 and becomes 3.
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
        case MeshKind::Ring:
            mesh = MeshBuilder::Ring(shape.InnerRadius, shape.Radius, s > 0 ? s : 32);
            break;
        // None and Named have returned already, so only values outside the enum land here, and
        // nothing is cached for them.
        default:
            return nullptr;
    }
    auto entry = MakeEntry(std::make_shared<const MeshData>(std::move(mesh)), shape.Key());
    cache.emplace(shape, entry);
    return entry;
}

std::shared_ptr<const MeshData> MeshLibrary::Find(const std::string& name) {
    auto& named = Named();
    auto it = named.find(name);
    return it == named.end() ? nullptr : it->second->Mesh;
}

// A repeated name gets a new entry rather than a changed one, so whoever holds the earlier entry
// goes on seeing the old geometry.
void MeshLibrary::Register(const std::string& name, std::shared_ptr<const MeshData> mesh) {
    Named()[name] = MakeEntry(std::move(mesh), "named:" + name);
}

// Drops the library's references only; entries still held elsewhere live on. Names have to be
// registered again afterwards, whereas shapes are rebuilt on demand.
void MeshLibrary::Clear() {
    Built().clear();
    Named().clear();
}

}  // namespace Platform

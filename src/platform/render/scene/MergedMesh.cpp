#include "platform/render/scene/MergedMesh.h"

#include <cmath>
#include <cstdint>

#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Platform {

PLATFORM_COMPONENT(MergedMesh);

namespace {
glm::vec4 PartColour(const MeshRenderer& part) {
    const auto material = part.SharedMaterial();
    return material ? material->Colour() : glm::vec4(1.0f);
}

// The part's colour as a factor of the reference colour; channels the reference lacks stay as they are.
glm::vec4 Relative(glm::vec4 colour, glm::vec4 reference) {
    // Vertex colours carry only the ratio to the first part's colour: with a reference of 0.5, a
    // part of 0.25 stores 0.5, and multiplying by the reference gives 0.25 back.
    glm::vec4 out;
    for (int i = 0; i < 4; ++i) out[i] = reference[i] > 1e-6f ? colour[i] / reference[i] : 1.0f;
    return out;
}

// Numbers go into the key as their value rounded to a ten-thousandth, in hexadecimal digits, so
// placements that differ only by rounding noise (the same parts under blocks at different places)
// share one mesh, and activating a block formats no floating-point text.
void AppendNumbers(std::string& key, const float* values, int count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        const auto q = static_cast<std::uint32_t>(
            static_cast<std::int32_t>(std::lround(static_cast<double>(values[i]) * 1e4)));
        char digits[9];
        for (int d = 0; d < 8; ++d) digits[d] = DIGITS[(q >> (28 - 4 * d)) & 0xF];
        digits[8] = ',';
        key.append(digits, sizeof digits);
    }
}
}  // namespace

MeshData MergedMesh::Bake(const std::vector<const MeshRenderer*>& parts, const glm::mat4& rootWorldToLocal) {
    MeshData merged;
    if (parts.empty()) return merged;
    const glm::vec4 reference = PartColour(*parts.front());
    for (const MeshRenderer* part : parts) {
        const auto mesh = part->Mesh();
        if (!mesh) continue;
        const glm::mat4 place = rootWorldToLocal * part->GetTransform().LocalToWorld();
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
        // which the plain matrix would not.
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(place)));
        const glm::vec4 colour = Relative(PartColour(*part), reference);
        // Works on a copy because the source mesh may be shared with other renderers.
        MeshData placed = *mesh;
        for (Vertex& v : placed.Vertices) {
            v.Position = glm::vec3(place * glm::vec4(v.Position, 1.0f));
            const glm::vec3 n = normals * v.Normal;
            // A zero-length normal cannot be normalised without dividing by zero, so the original
            // is kept.
            v.Normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : v.Normal;
            v.Colour *= colour;
        }
        // A mirroring placement turns the triangles inside out; swap their winding back.
        if (glm::determinant(glm::mat3(place)) < 0.0f)
            for (std::size_t t = 0; t + 2 < placed.Indices.size(); t += 3)
                std::swap(placed.Indices[t + 1], placed.Indices[t + 2]);
        merged.Append(placed);
    }
    return merged;
}

void MergedMesh::Merge() {
    SceneObject& self = GetObject();
    std::vector<MeshRenderer*> renderers;
    for (MeshRenderer* r : self.GetComponentsInChildren<MeshRenderer>())
        if (&r->GetObject() != &self && r->Enabled() && r->Mesh()) renderers.push_back(r);
    const std::vector<const MeshRenderer*> parts(renderers.begin(), renderers.end());
    if (parts.size() < 2) return;

    const glm::mat4 rootWorldToLocal = self.GetTransform().WorldToLocal();
    // Objects with the same parts in the same places share the geometry (and its upload).
    std::string key = "merged:";
    key.reserve(64 * parts.size());
    bool castsShadows = false;
    for (const MeshRenderer* part : parts) {
        const auto material = part->SharedMaterial();
        key += part->MeshKey();
        key += '|';
        if (material) key += material->Name();
        key += '|';
        const glm::mat4 place = rootWorldToLocal * part->GetTransform().LocalToWorld();
        AppendNumbers(key, &place[0][0], 16);
        if (material) {
            const glm::vec4 colour = material->Colour();
            AppendNumbers(key, &colour[0], 4);
        }
        key += ";";
        castsShadows = castsShadows || part->CastShadows();
    }
    if (!MeshLibrary::Find(key))
        MeshLibrary::Register(key, std::make_shared<const MeshData>(Bake(parts, rootWorldToLocal)));

    MeshRenderer* output = self.GetComponent<MeshRenderer>();
    if (!output) output = &self.AddComponent<MeshRenderer>();
    output->SetNamedMesh(key);
    output->SetSharedMaterial(parts.front()->SharedMaterial());
    output->SetCastShadows(castsShadows);
    for (MeshRenderer* part : renderers) part->SetEnabled(false);
}

}  // namespace Platform

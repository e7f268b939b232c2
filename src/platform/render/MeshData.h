// CPU-side geometry: vertices (position, normal, uv, colour), triangle indices and bounds.
// Owns no GPU objects; the renderer uploads a MeshData into a mesh handle.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Platform {

struct Vertex {
    glm::vec3 Position{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    glm::vec2 Uv{0.0f};
    // Multiplied with the material colour, so one mesh can carry parts of several colours.
    glm::vec4 Colour{1.0f};
};

struct Bounds {
    glm::vec3 Min{0.0f};
    glm::vec3 Max{0.0f};
    glm::vec3 Centre() const { return (Min + Max) * 0.5f; }
    glm::vec3 Size() const { return Max - Min; }
};

struct MeshData {
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;  // triangles, counter-clockwise seen from outside

    std::size_t TriangleCount() const { return Indices.size() / 3; }
    Bounds ComputeBounds() const;
    // Appends another mesh, offsetting its indices.
    void Append(const MeshData& other);
};

}  // namespace Platform

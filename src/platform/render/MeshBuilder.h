// Procedural meshes: bevelled cube, sphere, capsule, cylinder, cone, plane, and a cube split into
// convex fracture pieces. Pure geometry (no GL); every shape is centred on the origin.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/MeshData.h"

namespace Platform {

struct FracturePiece {
    MeshData Mesh;        // vertices relative to Centre
    glm::vec3 Centre{0};  // centre of mass of the piece inside the cube
    float Volume = 0.0f;
};

class MeshBuilder {
public:
    // A box of the given size whose edges and corners are rounded with bevelRadius (clamped to half the
    // smallest side). segments is the number of steps across each rounded edge; 0 radius gives a plain box.
    static MeshData BevelledCube(glm::vec3 size = glm::vec3(1.0f), float bevelRadius = 0.1f,
                                 int segments = 3);
    static MeshData Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // A capsule standing on Y; height is the full height including both caps.
    static MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
    static MeshData Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
    // Apex up (+Y), base down.
    static MeshData Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
    // A flat ring in X-Z facing +Y, between two radii (an inner radius of 0 gives a disc).
    static MeshData Ring(float innerRadius = 0.35f, float outerRadius = 0.5f, int segments = 32);
    // A plane in X-Z facing +Y.
    static MeshData Plane(glm::vec2 size = glm::vec2(1.0f), int subdivisions = 1);
    // Splits a cube of side `size` centred on the origin into `pieces` convex chunks by random planes.
    // The same seed gives the same pieces.
    static std::vector<FracturePiece> FracturedCube(int pieces = 8, std::uint32_t seed = 1,
                                                    float size = 1.0f);
};

}  // namespace Platform

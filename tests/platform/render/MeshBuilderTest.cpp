/*
 * Checks generated meshes by their geometry rather than against stored data. A table of shapes
 * runs through one parameterised test for vertex count, bounds, unit normals and winding; a second
 * parameterised test cuts a cube into pieces and shows by volume and random sampling that they
 * fill it without overlap. Tolerances are absolute and chosen for shapes about one unit in size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/render/MeshBuilder.h"

using namespace Platform;

namespace {

// One row of the shape table. Name also becomes the test's name, so it must be unique and hold
// only characters GoogleTest accepts there. Build is a function, so the mesh is made inside the
// running test.
struct ShapeCase {
    const char* Name;
    std::function<MeshData()> Build;
    std::size_t Vertices;
    glm::vec3 Min, Max;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShapeCase. It makes a failure print the name instead of the struct's raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.Name; }

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, CountsBoundsNormalsAndOutwardWinding) {
    const ShapeCase& c = GetParam();
    const MeshData m = c.Build();
    EXPECT_EQ(m.Vertices.size(), c.Vertices);
    ASSERT_EQ(m.Indices.size() % 3, 0u);
    const Bounds b = m.ComputeBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.Min[i], c.Min[i], 1e-4f) << "axis " << i;
        EXPECT_NEAR(b.Max[i], c.Max[i], 1e-4f) << "axis " << i;
    }
    for (const Vertex& v : m.Vertices) EXPECT_NEAR(glm::length(v.Normal), 1.0f, 1e-4f);
    // Every shape is convex around the origin: a front face points away from it.
    int inward = 0;
    for (std::size_t t = 0; t < m.Indices.size(); t += 3) {
        ASSERT_LT(m.Indices[t + 2], m.Vertices.size());
        const glm::vec3 a = m.Vertices[m.Indices[t]].Position, bb = m.Vertices[m.Indices[t + 1]].Position,
                        cc = m.Vertices[m.Indices[t + 2]].Position;
        const glm::vec3 n = glm::cross(bb - a, cc - a);
        // A triangle of almost no area, as can arise where a ring shrinks to a pole, has no usable
        // direction and is left out of the winding check.
        if (glm::length(n) < 1e-9f) continue;
        // The cross product follows the index order, so swapping two indices of a triangle flips
        // its sign. The triangle's centroid serves as the outward direction, which works only
        // because the shapes surround the origin.
        if (glm::dot(n, (a + bb + cc) / 3.0f) < -1e-6f) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

// Expected counts follow the grids. Three bevel segments give 2 * (3 + 1) = 8 vertices along a
// face edge, so 6 * 8 * 8. When clamping leaves no flat middle, the two halves share a line: 2 * 2
// + 1 = 5. Round shapes repeat the seam column, so 12 segments need 13 columns, and a cap adds a
// centre to its 13 rim vertices, making 14.
INSTANTIATE_TEST_SUITE_P(
    MeshBuilder, ShapeTest,
    ::testing::Values(
        ShapeCase{"BevelledCube", [] { return MeshBuilder::BevelledCube(glm::vec3(1), 0.1f, 3); }, 6u * 8 * 8,
                  glm::vec3(-0.5f), glm::vec3(0.5f)},
        ShapeCase{"PlainBox",
                  [] {
                      // With no radius the segment count has no effect: each of the 6 faces keeps
                      // its 4 corners, 24 in all.
                      return MeshBuilder::BevelledCube({2, 1, 4}, 0.0f, 3);
                  },
                  24u,
                  {-1, -0.5f, -2},
                  {1, 0.5f, 2}},
        // A radius larger than the box is clamped: the unit cube becomes a sphere-like blob of radius 0.5.
        ShapeCase{"BevelClamped", [] { return MeshBuilder::BevelledCube(glm::vec3(1), 3.0f, 2); }, 6u * 5 * 5,
                  glm::vec3(-0.5f), glm::vec3(0.5f)},
        ShapeCase{"Sphere", [] { return MeshBuilder::Sphere(0.5f, 16, 8); }, 17u * 9, glm::vec3(-0.5f),
                  glm::vec3(0.5f)},
        ShapeCase{"Capsule",
                  [] { return MeshBuilder::Capsule(0.5f, 3.0f, 12, 4); },
                  13u * 10,
                  {-0.5f, -1.5f, -0.5f},
                  {0.5f, 1.5f, 0.5f}},
        ShapeCase{"Cylinder",
                  [] { return MeshBuilder::Cylinder(1.0f, 2.0f, 12); },
                  13u * 2 + 2 * 14,
                  {-1, -1, -1},
                  {1, 1, 1}},
        ShapeCase{
            "Cone", [] { return MeshBuilder::Cone(1.0f, 2.0f, 12); }, 13u * 2 + 14, {-1, -1, -1}, {1, 1, 1}},
        ShapeCase{"Plane",
                  [] {
                      // Two segments per side give 3 * 3 = 9 vertices.
                      return MeshBuilder::Plane({4, 2}, 2);
                  },
                  9u,
                  {-2, 0, -1},
                  {2, 0, 1}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MeshBuilder, PlaneFacesUpAndBevelKeepsFlatFaceNormals) {
    for (const Vertex& v : MeshBuilder::Plane({1, 1}, 3).Vertices) EXPECT_EQ(v.Normal, glm::vec3(0, 1, 0));
    // The centre of each face of a bevelled cube is flat and its normal is the face axis.
    const MeshData cube = MeshBuilder::BevelledCube(glm::vec3(1), 0.2f, 3);
    // Counts the vertices that were tested, so the check cannot pass by matching none. With a
    // bevel of 0.2 the flat part of the top ends at 0.5 - 0.2 = 0.3, hence the 0.301 limit.
    int flatTop = 0;
    for (const Vertex& v : cube.Vertices)
        if (std::abs(v.Position.x) < 0.301f && std::abs(v.Position.z) < 0.301f && v.Position.y > 0.49f) {
            EXPECT_NEAR(v.Normal.y, 1.0f, 1e-5f);
            ++flatTop;
        }
    EXPECT_GT(flatTop, 0);
}

// ---- fracture ----------------------------------------------------------------------------------

bool InsideConvex(const FracturePiece& p, glm::vec3 point, float margin) {
    const MeshData& m = p.Mesh;
    for (std::size_t t = 0; t < m.Indices.size(); t += 3) {
        const glm::vec3 a = m.Vertices[m.Indices[t]].Position + p.Centre;
        const glm::vec3 n = m.Vertices[m.Indices[t]].Normal;
        if (glm::dot(point - a, n) > -margin) return false;
    }
    return true;
}

class FractureTest : public ::testing::TestWithParam<int> {};

TEST_P(FractureTest, PiecesAreConvexAndTileTheCubeExactlyOnce) {
    const int count = GetParam();
    const std::vector<FracturePiece> pieces = MeshBuilder::FracturedCube(count, 42, 1.0f);
    ASSERT_EQ(static_cast<int>(pieces.size()), count);
    float volume = 0.0f;
    for (const FracturePiece& p : pieces) {
        volume += p.Volume;
        EXPECT_GT(p.Volume, 0.0f);
        const Bounds b = p.Mesh.ComputeBounds();
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(b.Min + p.Centre, glm::vec3(-0.5f - 1e-4f))));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(b.Max + p.Centre, glm::vec3(0.5f + 1e-4f))));
        // Convex: no vertex lies in front of any face plane.
        for (std::size_t t = 0; t < p.Mesh.Indices.size(); t += 3) {
            const Vertex& f = p.Mesh.Vertices[p.Mesh.Indices[t]];
            for (const Vertex& v : p.Mesh.Vertices)
                ASSERT_LE(glm::dot(v.Position - f.Position, f.Normal), 1e-4f);
        }
    }
    EXPECT_NEAR(volume, 1.0f, 1e-3f);
    std::mt19937 rng(5);
    // Stays just inside the cube's half size of 0.5, so the outer faces do not count as cuts.
    std::uniform_real_distribution<float> u(-0.499f, 0.499f);
    int ambiguous = 0;
    for (int i = 0; i < 2000; ++i) {
        const glm::vec3 q(u(rng), u(rng), u(rng));
        int strictly = 0, loosely = 0;
        for (const FracturePiece& p : pieces) {
            // A point may be strictly inside one piece at most, and must be inside at least one
            // grown piece. Points near a cut fail the strict test for both neighbours, which is
            // why they are counted separately.
            strictly += InsideConvex(p, q, 1e-3f);
            loosely += InsideConvex(p, q, -1e-3f);
        }
        EXPECT_LE(strictly, 1) << "overlap at " << q.x << "," << q.y << "," << q.z;
        EXPECT_GE(loosely, 1) << "gap at " << q.x << "," << q.y << "," << q.z;
        ambiguous += strictly == 0;
    }
    EXPECT_LT(ambiguous, 40);  // only points within a hair of a cut
}

// A count of 1 covers the cube with no cuts at all.
INSTANTIATE_TEST_SUITE_P(MeshBuilder, FractureTest, ::testing::Values(1, 2, 8, 20));

TEST(MeshBuilder, FractureIsRepeatableForASeedAndScalesWithSize) {
    const auto a = MeshBuilder::FracturedCube(6, 9), b = MeshBuilder::FracturedCube(6, 9),
               c = MeshBuilder::FracturedCube(6, 10);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].Centre, b[i].Centre);
    EXPECT_NE(a[0].Centre, c[0].Centre);
    float volume = 0.0f;
    for (const FracturePiece& p : MeshBuilder::FracturedCube(5, 3, 2.0f)) volume += p.Volume;
    // Doubling the edge gives 2 * 2 * 2 = 8 times the unit volume.
    EXPECT_NEAR(volume, 8.0f, 1e-2f);
}

}  // namespace

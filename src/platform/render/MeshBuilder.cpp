/*
 * Generates triangle meshes on the CPU: rounded boxes, surfaces of revolution, flat grids and the
 * fragments of a broken cube. The shape builders write vertices with finished normals, index them
 * through shared grid and disc helpers, and run OrientTriangles last, so winding follows from the
 * normals. Fracturing works on convex polyhedra kept as face lists: the largest part is cut by a
 * random plane until there are enough parts, then each becomes a mesh around its own centre of
 * mass. Nothing is kept between calls; even the random generator is local and seeded by the
 * caller.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <random>

namespace Platform {

Bounds MeshData::ComputeBounds() const {
    Bounds b;
    if (Vertices.empty()) return b;
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    b.Min = b.Max = Vertices.front().Position;
    for (const Vertex& v : Vertices) {
        b.Min = glm::min(b.Min, v.Position);
        b.Max = glm::max(b.Max, v.Position);
    }
    return b;
}

void MeshData::Append(const MeshData& other) {
    // The offset must be read before the insert grows the array: with 4 vertices already here, the
    // other mesh's index 2 becomes 6. The other mesh must not be this one, because a vector cannot
    // insert its own range into itself.
    const auto base = static_cast<std::uint32_t>(Vertices.size());
    Vertices.insert(Vertices.end(), other.Vertices.begin(), other.Vertices.end());
    for (std::uint32_t i : other.Indices) Indices.push_back(base + i);
}

namespace {

constexpr float PI = glm::pi<float>();

// Builders emit quads in whatever order is natural for their parametrisation; this makes every
// triangle face the way its vertex normals point, so the culling convention holds for all shapes.
void OrientTriangles(MeshData& m) {
    for (std::size_t t = 0; t + 2 < m.Indices.size(); t += 3) {
        const Vertex& a = m.Vertices[m.Indices[t]];
        const Vertex& b = m.Vertices[m.Indices[t + 1]];
        const Vertex& c = m.Vertices[m.Indices[t + 2]];
        glm::vec3 face = glm::cross(b.Position - a.Position, c.Position - a.Position);
        // The summed normals give one direction for the whole triangle, and swapping two corners
        // reverses its winding without touching the vertices. A zero-area triangle has a zero
        // cross product and stays as it is.
        if (glm::dot(face, a.Normal + b.Normal + c.Normal) < 0.0f)
            std::swap(m.Indices[t + 1], m.Indices[t + 2]);
    }
}

// The corners must run around the outline in order, since the quad is split along its a-c
// diagonal.
void AddQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.Indices.insert(m.Indices.end(), {a, b, c, a, c, d});
}

// Grid of (cols+1) x (rows+1) vertices, indexed row-major.
void AddGridIndices(MeshData& m, std::uint32_t base, int cols, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // A row holds cols + 1 vertices, so that is the stride: with 4 columns, column 1 of
            // row 2 is base + 11.
            auto at = [&](int cc, int rr) { return base + static_cast<std::uint32_t>(rr * (cols + 1) + cc); };
            AddQuad(m, at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
        }
}

// Sample positions along one axis of a bevelled box face. Spacing by tan() makes the normals of the
// rounded band advance in equal angle steps, so the bevel looks round with few segments.
std::vector<float> BevelSamples(float half, float radius, int segments) {
    std::vector<float> s;
    const float inner = half - radius;
    if (radius <= 0.0f) return {-half, half};
    // At k = segments the tangent is 1 and the sample lands on the outer edge. Half 1, radius 0.25
    // and 2 segments give -1, -0.854, -0.75, 0.75, 0.854, 1.
    for (int k = segments; k >= 1; --k) s.push_back(-(inner + radius * std::tan(0.25f * PI * k / segments)));
    s.push_back(-inner);
    // When the radius takes up the whole half size, both inner samples fall on 0, and a second one
    // would add a column of zero width.
    if (inner > 1e-6f) s.push_back(inner);
    for (int k = 1; k <= segments; ++k) s.push_back(inner + radius * std::tan(0.25f * PI * k / segments));
    return s;
}

}  // namespace

// Lays a grid on each side of a sharp box and pulls its points onto the rounded surface. Sides do
// not share vertices, so each has its own uv square, yet neighbours start from the same points
// along a common edge and so meet there with matching normals.
MeshData MeshBuilder::BevelledCube(glm::vec3 size, float bevelRadius, int segments) {
    const glm::vec3 half = glm::abs(size) * 0.5f;
    // A radius beyond the smallest half size would turn the inner box inside out and break the
    // clamp below.
    const float radius = std::clamp(bevelRadius, 0.0f, std::min({half.x, half.y, half.z}));
    segments = std::max(1, segments);
    const glm::vec3 inner = half - glm::vec3(radius);
    MeshData m;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const std::vector<float> us = BevelSamples(half[ua], radius, segments);
            const std::vector<float> vs = BevelSamples(half[va], radius, segments);
            glm::vec3 faceNormal(0.0f);
            faceNormal[axis] = static_cast<float>(sign);
            const auto base = static_cast<std::uint32_t>(m.Vertices.size());
            for (float b : vs)
                for (float a : us) {
                    glm::vec3 p(0.0f);
                    p[axis] = sign * half[axis];
                    p[ua] = a;
                    p[va] = b;
                    Vertex v;
                    // The nearest point of the inner box is the centre of the rounding. With half
                    // 1 and radius 0.25, p = (1, 0.854, 0) has core (0.75, 0.75, 0), so the normal
                    // is about (0.924, 0.383, 0) and the vertex moves to (0.981, 0.846, 0).
                    const glm::vec3 core = glm::clamp(p, -inner, inner);
                    const glm::vec3 d = p - core;
                    if (radius > 0.0f && glm::length(d) > 1e-7f) {
                        v.Normal = glm::normalize(d);
                        v.Position = core + v.Normal * radius;
                    } else {
                        // Without a bevel p equals its core, and normalising that zero difference
                        // would give NaN.
                        v.Normal = faceNormal;
                        v.Position = p;
                    }
                    // Uses the sample before rounding, so the texture spans 0 to 1 across the side
                    // whatever the bevel.
                    v.Uv = {a / (2.0f * half[ua]) + 0.5f, b / (2.0f * half[va]) + 0.5f};
                    m.Vertices.push_back(v);
                }
            AddGridIndices(m, base, static_cast<int>(us.size()) - 1, static_cast<int>(vs.size()) - 1);
        }
    }
    OrientTriangles(m);
    return m;
}

namespace {
// Surface of revolution around Y from a profile of (radius, y, normal radial, normal y) rows.
struct ProfileRow {
    float Radius, Y, NormalRadial, NormalY, V;
};
void Revolve(MeshData& m, const std::vector<ProfileRow>& rows, int segments) {
    const auto base = static_cast<std::uint32_t>(m.Vertices.size());
    for (const ProfileRow& row : rows)
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * PI * s / segments;
            const float c = std::cos(phi), sn = std::sin(phi);
            Vertex v;
            v.Position = {row.Radius * c, row.Y, row.Radius * sn};
            v.Normal = glm::normalize(glm::vec3(row.NormalRadial * c, row.NormalY, row.NormalRadial * sn));
            v.Uv = {static_cast<float>(s) / segments, row.V};
            m.Vertices.push_back(v);
        }
    AddGridIndices(m, base, segments, static_cast<int>(rows.size()) - 1);
}
// A flat cap with vertices of its own, so its normals stay apart from those of the side wall and
// the rim keeps a hard edge.
void Disc(MeshData& m, float radius, float y, float normalY, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.Vertices.size());
    m.Vertices.push_back({{0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float phi = 2.0f * PI * s / segments;
        m.Vertices.push_back({{radius * std::cos(phi), y, radius * std::sin(phi)},
                              {0, normalY, 0},
                              {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)}});
    }
    // The rim has segments + 1 vertices after the centre, so centre + 2 + s stays in range for the
    // last triangle.
    for (int s = 0; s < segments; ++s)
        m.Indices.insert(m.Indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}
}  // namespace

MeshData MeshBuilder::Sphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<ProfileRow> rows;
    for (int r = 0; r <= rings; ++r) {
        // Runs from the top pole (0) to the bottom one (pi); sine and cosine give the ring's
        // radius and height and, without the radius factor, its normal.
        const float theta = PI * r / rings;
        rows.push_back({radius * std::sin(theta), radius * std::cos(theta), std::sin(theta), std::cos(theta),
                        1.0f - static_cast<float>(r) / rings});
    }
    MeshData m;
    Revolve(m, rows, segments);
    OrientTriangles(m);
    return m;
}

MeshData MeshBuilder::Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // The height includes both caps: radius 0.5 and height 2 leave a straight part from -0.5 to
    // 0.5. A height below twice the radius yields a sphere of that radius, taller than asked for.
    const float halfCore = std::max(0.0f, height * 0.5f - radius);
    const float total = 2.0f * (halfCore + radius);
    std::vector<ProfileRow> rows;
    auto add = [&](float theta, float centreY) {
        const float y = centreY + radius * std::cos(theta);
        rows.push_back(
            {radius * std::sin(theta), y, std::sin(theta), std::cos(theta), (y + total * 0.5f) / total});
    };
    // Both caps emit their equator row, and the grid strip between those two rows is the straight
    // wall. V follows the real height, so the texture is not stretched differently there.
    for (int r = 0; r <= capRings; ++r) add(0.5f * PI * r / capRings, halfCore);
    for (int r = 0; r <= capRings; ++r) add(0.5f * PI + 0.5f * PI * r / capRings, -halfCore);
    MeshData m;
    Revolve(m, rows, segments);
    OrientTriangles(m);
    return m;
}

MeshData MeshBuilder::Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    MeshData m;
    // The wall needs two rows because its normals are purely radial; the caps are added as
    // separate discs.
    Revolve(m, {{radius, h, 1, 0, 1}, {radius, -h, 1, 0, 0}}, segments);
    Disc(m, radius, h, 1.0f, segments);
    Disc(m, radius, -h, -1.0f, segments);
    OrientTriangles(m);
    return m;
}

MeshData MeshBuilder::Cone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    // The slanted normal: perpendicular to the side line from the rim to the apex.
    const glm::vec2 n = glm::normalize(glm::vec2(height, radius));
    MeshData m;
    // The apex is a full row at radius 0, so each segment keeps its own slanted normal there. For
    // radius 3 and height 4 that normal is (0.8, 0.6), at right angles to the side line (3, -4).
    Revolve(m, {{0.0f, h, n.x, n.y, 1}, {radius, -h, n.x, n.y, 0}}, segments);
    Disc(m, radius, -h, -1.0f, segments);
    OrientTriangles(m);
    return m;
}

// A flat band in the XZ plane facing +Y. An inner radius of 0 closes the hole, and one above the
// outer radius is cut down to it, leaving no area.
MeshData MeshBuilder::Ring(float innerRadius, float outerRadius, int segments) {
    segments = std::max(3, segments);
    innerRadius = std::clamp(innerRadius, 0.0f, outerRadius);
    MeshData m;
    // Row 0 runs round the inner edge, row 1 round the outer one; u goes round, v outwards.
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= segments; ++c) {
            const float u = static_cast<float>(c) / segments, a = u * 6.28318530718f;
            const float radius = r == 0 ? innerRadius : outerRadius;
            m.Vertices.push_back(
                {{std::cos(a) * radius, 0.0f, std::sin(a) * radius}, {0, 1, 0}, {u, static_cast<float>(r)}});
        }
    AddGridIndices(m, 0, segments, 1);
    OrientTriangles(m);
    return m;
}

// A grid centred on the origin and facing +Y; 4 subdivisions give 25 vertices and 32 triangles.
MeshData MeshBuilder::Plane(glm::vec2 size, int subdivisions) {
    subdivisions = std::max(1, subdivisions);
    MeshData m;
    for (int r = 0; r <= subdivisions; ++r)
        for (int c = 0; c <= subdivisions; ++c) {
            const float u = static_cast<float>(c) / subdivisions, v = static_cast<float>(r) / subdivisions;
            m.Vertices.push_back({{(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v}});
        }
    AddGridIndices(m, 0, subdivisions, subdivisions);
    OrientTriangles(m);
    return m;
}

// ---- fracture ---------------------------------------------------------------------------------

namespace {

// One flat convex side of a polyhedron. Corners are stored again in each face that touches them,
// so a face can be cut without looking at its neighbours.
struct Face {
    std::vector<glm::vec3> Points;  // counter-clockwise around Normal
    glm::vec3 Normal;
};
using Polyhedron = std::vector<Face>;

// Corners count once per face that holds them, so this is not the centre of mass, but for a convex
// body it still lies inside. An empty polyhedron gives the origin.
glm::vec3 VertexAverage(const Polyhedron& p) {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (const Face& f : p)
        for (const glm::vec3& q : f.Points) {
            sum += q;
            ++n;
        }
    return n ? sum / static_cast<float>(n) : sum;
}

// Volume and centre of mass by tetrahedra from an interior point (the polyhedron is convex).
float VolumeAndCentre(const Polyhedron& p, glm::vec3& centre) {
    const glm::vec3 o = VertexAverage(p);
    float volume = 0.0f;
    glm::vec3 weighted(0.0f);
    for (const Face& f : p)
        for (std::size_t i = 1; i + 1 < f.Points.size(); ++i) {
            const glm::vec3 a = f.Points[0], b = f.Points[i], c = f.Points[i + 1];
            // The absolute value makes the result independent of the winding of the face.
            const float v = std::abs(glm::dot(a - o, glm::cross(b - o, c - o))) / 6.0f;
            volume += v;
            // A tetrahedron's centre of mass is the mean of its four corners, weighted here by its
            // volume.
            weighted += v * (o + a + b + c) * 0.25f;
        }
    centre = volume > 0.0f ? weighted / volume : o;
    return volume;
}

Polyhedron Cube(float half) {
    Polyhedron p;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            Face f;
            f.Normal = glm::vec3(0.0f);
            f.Normal[axis] = static_cast<float>(sign);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : corners) {
                glm::vec3 q(0.0f);
                q[axis] = sign * half;
                q[ua] = c[0] * half;
                q[va] = c[1] * half;
                f.Points.push_back(q);
            }
            // (ua, va) is a right-handed pair with axis, so the order above is counter-clockwise for +axis.
            if (sign < 0) std::reverse(f.Points.begin(), f.Points.end());
            p.push_back(std::move(f));
        }
    return p;
}

// The cap closing a cut: the intersection points ordered counter-clockwise around `normal`.
Face CapFace(std::vector<glm::vec3> points, glm::vec3 normal) {
    Face cap{{}, normal};
    std::vector<glm::vec3> unique;
    // Each cut edge belongs to two faces, so its intersection point arrives twice, possibly
    // differing by rounding; near-equal points are merged.
    for (const glm::vec3& q : points)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const glm::vec3& u) { return glm::distance(u, q) < 1e-5f; }))
            unique.push_back(q);
    // A cap without points tells Split that there is nothing to close.
    if (unique.size() < 3) return cap;
    glm::vec3 c(0.0f);
    for (const glm::vec3& q : unique) c += q;
    c /= static_cast<float>(unique.size());
    // t and b span the cut plane, with b a quarter turn counter-clockwise from t around the
    // normal, so sorting by angle gives the promised order.
    const glm::vec3 t = glm::normalize(unique[0] - c);
    const glm::vec3 b = glm::cross(normal, t);
    std::sort(unique.begin(), unique.end(), [&](const glm::vec3& l, const glm::vec3& r) {
        return std::atan2(glm::dot(l - c, b), glm::dot(l - c, t)) <
               std::atan2(glm::dot(r - c, b), glm::dot(r - c, t));
    });
    cap.Points = std::move(unique);
    return cap;
}

// Cuts a convex polyhedron by the plane dot(n, x) = d into the part in front (dot > d) and behind.
void Split(const Polyhedron& in, glm::vec3 n, float d, Polyhedron& front, Polyhedron& back) {
    std::vector<glm::vec3> cut;
    for (const Face& f : in) {
        Face fp{{}, f.Normal}, bp{{}, f.Normal};
        const std::size_t count = f.Points.size();
        for (std::size_t i = 0; i < count; ++i) {
            const glm::vec3 a = f.Points[i], b = f.Points[(i + 1) % count];
            const float da = glm::dot(n, a) - d, db = glm::dot(n, b) - d;
            // A corner exactly on the plane belongs to both parts and to the cut; the strict signs
            // in the crossing test keep it from being added twice.
            if (da >= 0.0f) fp.Points.push_back(a);
            if (da <= 0.0f) bp.Points.push_back(a);
            if (da == 0.0f) cut.push_back(a);
            if ((da > 0.0f && db < 0.0f) || (da < 0.0f && db > 0.0f)) {
                // The signed distances give the crossing point: da = 1 and db = -3 put it a
                // quarter of the way from a to b.
                const glm::vec3 x = a + (b - a) * (da / (da - db));
                fp.Points.push_back(x);
                bp.Points.push_back(x);
                cut.push_back(x);
            }
        }
        if (fp.Points.size() >= 3) front.push_back(std::move(fp));
        if (bp.Points.size() >= 3) back.push_back(std::move(bp));
    }
    // Caps must face out of their part: the front part lies on the side n points to, so its cap
    // looks along -n.
    Face frontCap = CapFace(cut, -n), backCap = CapFace(cut, n);
    if (frontCap.Points.size() >= 3) front.push_back(std::move(frontCap));
    if (backCap.Points.size() >= 3) back.push_back(std::move(backCap));
}

MeshData PieceMesh(const Polyhedron& p, glm::vec3 centre) {
    MeshData m;
    for (const Face& f : p) {
        const glm::vec3 an = glm::abs(f.Normal);
        // Projects the uv along the normal's largest axis, which avoids the strongest stretching
        // on slanted faces.
        const int drop = an.x > an.y && an.x > an.z ? 0 : (an.y > an.z ? 1 : 2);
        const auto base = static_cast<std::uint32_t>(m.Vertices.size());
        for (const glm::vec3& q : f.Points) {
            // Taken before the centre is subtracted, so the pattern runs on across neighbouring
            // pieces. In a cube of size 1 the coordinates -0.5 to 0.5 map to 0 to 1.
            const glm::vec2 uv(q[(drop + 1) % 3] + 0.5f, q[(drop + 2) % 3] + 0.5f);
            m.Vertices.push_back({q - centre, f.Normal, uv});
        }
        for (std::uint32_t i = 1; i + 1 < f.Points.size(); ++i)
            m.Indices.insert(m.Indices.end(), {base, base + i, base + i + 1});
    }
    OrientTriangles(m);
    return m;
}

}  // namespace

// The same seed and arguments repeat the same break within one build. The result can hold fewer
// pieces than requested, because rejected cuts use up attempts too: 4 pieces allow 80 tries.
std::vector<FracturePiece> MeshBuilder::FracturedCube(int pieces, std::uint32_t seed, float size) {
    pieces = std::clamp(pieces, 1, 64);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Polyhedron> parts{Cube(size * 0.5f)};
    // Runs parallel to parts: entry i is the volume of part i, and both must change together.
    std::vector<float> volumes{size * size * size};
    int attempts = 0;
    while (static_cast<int>(parts.size()) < pieces && attempts < pieces * 20) {
        ++attempts;
        // Cutting the largest part each time keeps the pieces similar in size.
        const auto largest = static_cast<std::size_t>(
            std::distance(volumes.begin(), std::max_element(volumes.begin(), volumes.end())));
        glm::vec3 centre;
        VolumeAndCentre(parts[largest], centre);
        glm::vec3 n(unit(rng), unit(rng), unit(rng));
        // A very short vector gives a poor direction, and a zero one could not be normalised.
        if (glm::length(n) < 0.1f) continue;
        n = glm::normalize(n);
        // A little jitter keeps the pieces from all meeting in one point.
        const float extent = std::cbrt(volumes[largest]);
        const glm::vec3 through = centre + glm::vec3(unit(rng), unit(rng), unit(rng)) * (0.15f * extent);
        Polyhedron front, back;
        Split(parts[largest], n, glm::dot(n, through), front, back);
        glm::vec3 cf, cb;
        const float vf = VolumeAndCentre(front, cf), vb = VolumeAndCentre(back, cb);
        // Slivers look like glitches when they fly; try another plane instead.
        if (std::min(vf, vb) < volumes[largest] * 0.15f) continue;
        parts[largest] = std::move(front);
        volumes[largest] = vf;
        parts.push_back(std::move(back));
        volumes.push_back(vb);
    }
    std::vector<FracturePiece> out;
    for (const Polyhedron& p : parts) {
        FracturePiece piece;
        // The centre is in the cube's own space and the mesh is relative to it, so drawing each
        // mesh at its centre puts the cube back together.
        piece.Volume = VolumeAndCentre(p, piece.Centre);
        piece.Mesh = PieceMesh(p, piece.Centre);
        out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace Platform

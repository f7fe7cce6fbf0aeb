/*
 * Builds the five primitive meshes as vertex and index arrays. Each builder appends its corners
 * first, since the triangle step reads their positions back by index, then joins them. Builders
 * need not care about winding: a triangle that faces away from the direction given is turned
 * round. The finished meshes are kept as shared constants.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// The three arrays grow together, so the index returned finds position, normal and uv alike.
uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Adds triangle a, b, c wound so its front faces along `outward`; slivers of no area are dropped
// (the poles of the sphere make some).
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    const Vector3 n = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    // The cross product is twice the triangle's area long, so this drops areas below about 5e-7.
    if (n.sqrMagnitude() < 1e-12f) return;
    // Swapping two corners reverses the cross product. MakeQuad's first triangle has n = (0, 0, 1)
    // against an outward (0, 0, -1), so 0, 1, 2 is stored as 0, 2, 1.
    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat square of corners p0..p3 (in order around it), all facing `normal`.
void AddQuad(Mesh& m, const Vector3 (&p)[4], const Vector3& normal, const Vector2 (&uv)[4]) {
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = AddVertex(m, p[k], normal, uv[k]);
    AddTriangle(m, i[0], i[1], i[2], normal);
    AddTriangle(m, i[0], i[2], i[3], normal);
}

Mesh MakeCube() {
    Mesh m;
    m.name = "Cube";
    const Vector3 normals[6] = {Vector3::right, Vector3::left,    Vector3::up,
                                Vector3::down,  Vector3::forward, Vector3::back};
    for (const Vector3& n : normals) {
        // Texture up is world up on the sides; the top and bottom take +Z / -Z as up.
        const Vector3 v = std::fabs(n.y) > 0.5f ? (n.y > 0 ? Vector3::forward : Vector3::back) : Vector3::up;
        const Vector3 u = Vector3::Cross(n, v);  // texture right as seen from outside the face
        const Vector3 c = n * 0.5f;
        // With n = +X, v is +Y and u is +Z, so the corners start at (0.5, -0.5, -0.5) and go round
        // the face in the order AddQuad needs.
        const Vector3 p[4] = {c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                              c - u * 0.5f + v * 0.5f};
        const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        AddQuad(m, p, n, uv);
    }
    return m;
}

Mesh MakeSphere() {
    Mesh m;
    m.name = "Sphere";
    constexpr int kRings = 16, kSegments = 24;
    // Both ends are included: 17 rings of 25 columns. The last column repeats the first one's
    // positions with u = 1 in place of 0, so the texture does not run backwards across the seam.
    for (int i = 0; i <= kRings; ++i) {
        const float theta = Mathf::PI * static_cast<float>(i) / kRings;
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
            const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi)};
            AddVertex(m, n * 0.5f, n.normalized(),
                      {static_cast<float>(j) / kSegments, 1 - static_cast<float>(i) / kRings});
        }
    }
    const auto at = [](int i, int j) { return static_cast<uint32_t>(i * (kSegments + 1) + j); };
    for (int i = 0; i < kRings; ++i) {
        for (int j = 0; j < kSegments; ++j) {
            const uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            // Just the sign of the dot product counts, so the sum needs no normalizing. In the
            // first ring a and b meet at the pole and a, b, c is dropped; in the last, c and d
            // meet and a, c, d is dropped, leaving 720 triangles.
            const Vector3 out = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
            AddTriangle(m, a, b, c, out);
            AddTriangle(m, a, c, d, out);
        }
    }
    return m;
}

Mesh MakeCylinder() {
    Mesh m;
    m.name = "Cylinder";
    constexpr int kSegments = 24;
    constexpr float r = 0.5f;
    // Side: a seam column is doubled so the texture wraps once around.
    for (int j = 0; j <= kSegments; ++j) {
        const float phi = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
        const Vector3 n{std::cos(phi), 0, std::sin(phi)};
        const float u = static_cast<float>(j) / kSegments;
        AddVertex(m, {n.x * r, -1, n.z * r}, n, {u, 0});
        AddVertex(m, {n.x * r, 1, n.z * r}, n, {u, 1});
    }
    for (int j = 0; j < kSegments; ++j) {
        // Side vertices come in pairs, bottom then top: for j = 1, a = 2 and b = 3 are one column,
        // d = 4 and c = 5 the next.
        const uint32_t a = static_cast<uint32_t>(2 * j), b = a + 1, c = a + 3, d = a + 2;
        const Vector3 out = m.normals[a] + m.normals[d];
        AddTriangle(m, a, b, c, out);
        AddTriangle(m, a, c, d, out);
    }
    // Caps.
    for (const float y : {1.0f, -1.0f}) {
        const Vector3 n{0, y, 0};
        const uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
        // Taken after the centre is added: the side uses 0 to 49, so the top centre is 50 and its
        // rim starts at 51.
        const uint32_t first = static_cast<uint32_t>(m.vertices.size());
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
            const float c = std::cos(phi), s = std::sin(phi);
            AddVertex(m, {c * r, y, s * r}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (int j = 0; j < kSegments; ++j) {
            // The same fan serves both caps; AddTriangle reverses the top one, whose raw order
            // faces down.
            AddTriangle(m, centre, first + static_cast<uint32_t>(j), first + static_cast<uint32_t>(j) + 1, n);
        }
    }
    return m;
}

Mesh MakePlane() {
    Mesh m;
    m.name = "Plane";
    constexpr int kCells = 10;
    for (int i = 0; i <= kCells; ++i) {
        for (int j = 0; j <= kCells; ++j) {
            const float u = static_cast<float>(j) / kCells, v = static_cast<float>(i) / kCells;
            AddVertex(m, {u * 10 - 5, 0, v * 10 - 5}, Vector3::up, {u, v});
        }
    }
    const auto at = [](int i, int j) { return static_cast<uint32_t>(i * (kCells + 1) + j); };
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            AddTriangle(m, at(i, j), at(i, j + 1), at(i + 1, j + 1), Vector3::up);
            AddTriangle(m, at(i, j), at(i + 1, j + 1), at(i + 1, j), Vector3::up);
        }
    }
    return m;
}

Mesh MakeQuad() {
    Mesh m;
    m.name = "Quad";
    const Vector3 p[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    AddQuad(m, p, Vector3::back, uv);
    return m;
}

}  // namespace

const Mesh& Mesh::Primitive(PrimitiveType type) {
    // All five are built on the first call, whichever type it asks for, and live until the program
    // ends, so callers may keep the reference.
    static const Mesh cube = MakeCube(), sphere = MakeSphere(), cylinder = MakeCylinder(),
                      plane = MakePlane(), quad = MakeQuad();
    switch (type) {
        case PrimitiveType::Cube:
            return cube;
        case PrimitiveType::Sphere:
            return sphere;
        case PrimitiveType::Cylinder:
            return cylinder;
        case PrimitiveType::Plane:
            return plane;
        case PrimitiveType::Quad:
            return quad;
    }
    return cube;  // an out-of-range value read from a file
}

}  // namespace engine

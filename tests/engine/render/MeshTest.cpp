// Built-in meshes: consistent vertex data, outward winding and the documented sizes.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

TEST(MeshTest, PrimitivesAreWellFormed) {
    struct Case {
        PrimitiveType type;
        Vector3 size;  // extent of the bounding box
    };
    // The sizes are full extents, not half ones: the cylinder is 2 high and 1 across, while the
    // plane and the quad are flat along one axis.
    const Case cases[] = {{PrimitiveType::Cube, {1, 1, 1}},
                          {PrimitiveType::Sphere, {1, 1, 1}},
                          {PrimitiveType::Cylinder, {1, 2, 1}},
                          {PrimitiveType::Plane, {10, 0, 10}},
                          {PrimitiveType::Quad, {1, 1, 0}}};
    for (const Case& c : cases) {
        const Mesh& m = Mesh::Primitive(c.type);
        SCOPED_TRACE(m.name);
        ASSERT_GT(m.triangleCount(), 0);
        // These must hold before the loops below, which use vertex indices on the normals and uv
        // arrays too.
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uv.size(), m.vertices.size());
        ASSERT_EQ(m.indices.size() % 3, 0u);

        // Starting from a real vertex instead of zero keeps the origin from being counted into a
        // box that does not reach it.
        Vector3 lo = m.vertices[0], hi = m.vertices[0];
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            lo = Vector3::Min(lo, m.vertices[i]);
            hi = Vector3::Max(hi, m.vertices[i]);
            EXPECT_NEAR(m.normals[i].magnitude(), 1, 1e-5f);
            EXPECT_TRUE(m.uv[i].x >= 0 && m.uv[i].x <= 1 && m.uv[i].y >= 0 && m.uv[i].y <= 1);
        }
        EXPECT_EQ(hi - lo, c.size);
        EXPECT_EQ((hi + lo) * 0.5f, Vector3::zero) << "centred on the origin";

        int facingOut = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
            ASSERT_LT(std::max({a, b, d}), m.vertices.size());
            // The cross product of two edges points to the side given by the winding order. Its
            // dot product with the summed corner normals is positive when both agree, on curved
            // surfaces too. A triangle with no area gives 0 and is not counted, so it fails the
            // comparison below.
            const Vector3 n = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[d] - m.vertices[a]);
            facingOut += Vector3::Dot(n, m.normals[a] + m.normals[b] + m.normals[d]) > 0;
        }
        EXPECT_EQ(facingOut, m.triangleCount()) << "every front face looks along its normals";
    }
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Quad).normals[0], Vector3::back);
    EXPECT_EQ(&Mesh::Primitive(PrimitiveType::Cube), &Mesh::Primitive(PrimitiveType::Cube)) << "built once";
}

}  // namespace

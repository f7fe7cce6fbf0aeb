#pragma once
// Triangle meshes as plain vertex data for the GL back end, and the built-in primitives.
// Triangles are wound clockwise when seen from their front (the left-handed convention):
// Cross(b - a, c - a) points out of the front face.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/EnumNames.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class PrimitiveType {
    Cube,      // 1 x 1 x 1, centred on the origin
    Sphere,    // diameter 1, centred on the origin
    Cylinder,  // height 2 along Y, diameter 1, centred on the origin
    Plane,     // 10 x 10 in XZ facing +Y, 10 x 10 cells
    Quad,      // 1 x 1 in XY facing -Z (towards a camera looking along +Z)
};

template <>
struct EnumNames<PrimitiveType> {
    static constexpr std::pair<PrimitiveType, const char*> entries[] = {{PrimitiveType::Cube, "Cube"},
                                                                        {PrimitiveType::Sphere, "Sphere"},
                                                                        {PrimitiveType::Cylinder, "Cylinder"},
                                                                        {PrimitiveType::Plane, "Plane"},
                                                                        {PrimitiveType::Quad, "Quad"}};
};

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;   // one per vertex, unit length
    std::vector<Vector2> uv;        // one per vertex, (0, 0) at the bottom left of the texture
    std::vector<uint32_t> indices;  // three per triangle

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // The shared mesh of a primitive, built on first use.
    static const Mesh& Primitive(PrimitiveType type);
};

}  // namespace engine

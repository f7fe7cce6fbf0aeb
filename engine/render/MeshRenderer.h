#pragma once
// Draws one of the built-in meshes with the renderer's materials.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
public:
    template <class V>
    void Fields(V& v) {
        Renderer::Fields(v);
        v("m_Mesh", m_Mesh);
    }

    PrimitiveType meshType() const { return m_Mesh; }
    void SetMeshType(PrimitiveType type) { m_Mesh = type; }
    // The vertex data drawn.
    const Mesh& mesh() const { return Mesh::Primitive(m_Mesh); }

private:
    PrimitiveType m_Mesh = PrimitiveType::Cube;
};

}  // namespace engine

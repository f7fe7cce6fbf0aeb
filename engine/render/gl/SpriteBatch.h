#pragma once
// Streams coloured, textured triangles (UI quads, glyphs, particles, line bands) to the GL in as
// few draw calls as the textures allow: vertices gather on the CPU and go out in one draw each
// time the texture or the matrix changes, or at Flush. Buffers grow to the largest frame and are
// then reused, so steady frames allocate nothing.
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Shaders.h"

namespace engine::gl {

class FontAtlas;
struct RenderStats;

struct SpriteVertex {
    float x, y, z;
    float u, v;
    Color32 color;
    uint8_t mode;    // 0: colour texture, 255: distance field
    uint8_t weight;  // outline moved out by weight / 255 of the field (bold)
    uint8_t pad[2];
};
static_assert(sizeof(SpriteVertex) == 28);

class SpriteBatch {
public:
    // Makes the vertex array and buffers; `atlas` pages become textures as glyphs use them.
    void Init(const GlApi* gl, const SpriteProgram* program, FontAtlas* atlas);
    // Frees the GL objects; the context must be current.
    void Shutdown();

    // Starts a pass drawing through `matrix` (world or screen to clip space); binds the program.
    void Begin(const Matrix4x4& matrix, RenderStats* stats);
    // Draws what is pending.
    void Flush();

    // Switches to `texture` (flushing when it changes) and returns the index the next vertex
    // gets; the triangles added next count from it.
    uint32_t Use(GLuint texture);
    // Texture id of the glyph atlas page `page` (uploading rows that changed at the next flush).
    GLuint AtlasPage(int page);

    // Appends a vertex to the pending batch.
    void Vertex(const SpriteVertex& v) { m_Vertices.push_back(v); }
    // Appends a triangle over vertices already appended (absolute indices from Use).
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        m_Indices.push_back(a);
        m_Indices.push_back(b);
        m_Indices.push_back(c);
    }
    // Two triangles over four vertices added in the order bottom-left, bottom-right, top-right,
    // top-left, from index `first`.
    void Quad(uint32_t first) {
        Triangle(first, first + 1, first + 2);
        Triangle(first, first + 2, first + 3);
    }

private:
    void UploadAtlas();

    const GlApi* m_Gl = nullptr;
    const SpriteProgram* m_Program = nullptr;
    FontAtlas* m_Atlas = nullptr;
    RenderStats* m_Stats = nullptr;
    GLuint m_Vao = 0, m_Vbo = 0, m_Ibo = 0;
    size_t m_VboBytes = 0, m_IboBytes = 0;
    std::vector<SpriteVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<GLuint> m_AtlasPages;  // GL textures by page
    GLuint m_Texture = 0;
};

}  // namespace engine::gl

/*
 * Gathers vertices and indices on the CPU and sends them to one vertex array and its two streamed
 * buffers with a single indexed draw per Flush. After Init, a pass starts with Begin and then
 * repeats Use, Vertex and Triangle; Use flushes by itself when the texture changes. Flush uploads
 * changed atlas rows before drawing, so glyphs added while the batch was filling are in place when
 * sampled. The last batch of a frame needs its own Flush.
 */
#include "engine/render/gl/SpriteBatch.h"

#include <cstddef>

#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/GlRenderer.h"

namespace engine::gl {

// The three pointers are kept, so what they point to must outlive the batch's use.
void SpriteBatch::Init(const GlApi* gl, const SpriteProgram* program, FontAtlas* atlas) {
    m_Gl = gl;
    m_Program = program;
    m_Atlas = atlas;
    m_Gl->GenVertexArrays(1, &m_Vao);
    m_Gl->GenBuffers(1, &m_Vbo);
    m_Gl->GenBuffers(1, &m_Ibo);
    m_Gl->BindVertexArray(m_Vao);
    // VertexAttribPointer records the buffer bound at that moment, and the vertex array remembers
    // the index buffer too, so both are bound before the layout is set.
    m_Gl->BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    m_Gl->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    constexpr GLsizei stride = sizeof(SpriteVertex);
    m_Gl->EnableVertexAttribArray(kAttribPosition);
    m_Gl->VertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, x)));
    m_Gl->EnableVertexAttribArray(kAttribUv);
    m_Gl->VertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
    m_Gl->EnableVertexAttribArray(kAttribColor);
    m_Gl->VertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, color)));
    m_Gl->EnableVertexAttribArray(kAttribParams);
    // Covers `mode` and `weight`, which lie side by side. Normalised, mode 255 reaches the shader
    // as 1.0 and weight 17 as about 0.067.
    m_Gl->VertexAttribPointer(kAttribParams, 2, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, mode)));
    m_Gl->BindVertexArray(0);
    // Room for 1024 quads (4 vertices and 6 indices each) before either vector has to grow.
    m_Vertices.reserve(4096);
    m_Indices.reserve(6144);
}

void SpriteBatch::Shutdown() {
    // A null `m_Gl` means never set up or already shut down, so a second call does nothing.
    if (!m_Gl) return;
    if (!m_AtlasPages.empty())
        m_Gl->DeleteTextures(static_cast<GLsizei>(m_AtlasPages.size()), m_AtlasPages.data());
    m_AtlasPages.clear();
    m_Gl->DeleteBuffers(1, &m_Vbo);
    m_Gl->DeleteBuffers(1, &m_Ibo);
    m_Gl->DeleteVertexArrays(1, &m_Vao);
    m_Vao = m_Vbo = m_Ibo = 0;
    m_Gl = nullptr;
}

void SpriteBatch::Begin(const Matrix4x4& matrix, RenderStats* stats) {
    // Pending triangles belong to the old matrix and the old stats, so they go out before either
    // changes.
    Flush();
    m_Stats = stats;
    m_Gl->UseProgram(m_Program->id);
    m_Gl->UniformMatrix4fv(m_Program->matrix, 1, GL_FALSE, matrix.m);
    // Unit 0 is where Flush binds the batch's texture.
    m_Gl->Uniform1i(m_Program->texture, 0);
}

uint32_t SpriteBatch::Use(GLuint texture) {
    // 32-bit indices: a batch only breaks for a texture change.
    if (texture != m_Texture && !m_Vertices.empty()) Flush();
    m_Texture = texture;
    return static_cast<uint32_t>(m_Vertices.size());
}

// Makes every page up to the one asked for, so a page's number stays its index here: asking for
// page 2 first makes 0, 1 and 2. `page` must not be negative. Rebinding textures here does not
// disturb a pending batch, as Flush binds its own.
GLuint SpriteBatch::AtlasPage(int page) {
    while (static_cast<int>(m_AtlasPages.size()) <= page) {
        GLuint id = 0;
        m_Gl->GenTextures(1, &id);
        m_Gl->BindTexture(GL_TEXTURE_2D, id);
        m_Gl->TexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kPageSize, FontAtlas::kPageSize, 0, GL_RED,
                         GL_UNSIGNED_BYTE, nullptr);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_AtlasPages.push_back(id);
        // A new page is uploaded whole.
        m_Gl->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kPageSize, FontAtlas::kPageSize, GL_RED,
                            GL_UNSIGNED_BYTE, m_Atlas->PagePixels(static_cast<int>(m_AtlasPages.size()) - 1));
        m_Atlas->ClearDirty(static_cast<int>(m_AtlasPages.size()) - 1);
    }
    return m_AtlasPages[static_cast<size_t>(page)];
}

void SpriteBatch::UploadAtlas() {
    // Only pages that already have a texture; AtlasPage uploads the others in full when it makes
    // them.
    const int pages = static_cast<int>(m_AtlasPages.size());
    for (int i = 0; i < pages; ++i) {
        int first = 0, end = 0;
        m_Atlas->DirtyRows(i, first, end);
        if (first >= end) continue;
        m_Gl->BindTexture(GL_TEXTURE_2D, m_AtlasPages[static_cast<size_t>(i)]);
        // Rows are one byte per pixel and tightly packed, while GL's default expects each to start
        // on a multiple of four.
        m_Gl->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        m_Gl->TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, FontAtlas::kPageSize, end - first, GL_RED,
                            GL_UNSIGNED_BYTE,
                            m_Atlas->PagePixels(i) + static_cast<size_t>(first) * FontAtlas::kPageSize);
        m_Atlas->ClearDirty(i);
    }
}

void SpriteBatch::Flush() {
    // Vertices without triangles draw nothing, but they must go too, so that indices count from 0
    // again.
    if (m_Indices.empty()) {
        m_Vertices.clear();
        return;
    }
    // Has to precede the texture bind below, since uploading binds atlas pages.
    UploadAtlas();
    m_Gl->BindVertexArray(m_Vao);
    const size_t vbytes = m_Vertices.size() * sizeof(SpriteVertex);
    const size_t ibytes = m_Indices.size() * sizeof(uint32_t);
    m_Gl->BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    // Growing to twice the need avoids frequent resizing: 100 vertices take 2800 bytes, so the
    // store becomes 5600 and lasts up to 200 vertices.
    if (vbytes > m_VboBytes) m_VboBytes = vbytes * 2;
    // Orphaning the store lets the driver keep drawing the previous batch meanwhile.
    m_Gl->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_VboBytes), nullptr, GL_STREAM_DRAW);
    m_Gl->BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m_Vertices.data());
    if (ibytes > m_IboBytes) m_IboBytes = ibytes * 2;
    // No bind is needed for the index buffer: it came with the vertex array.
    m_Gl->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_IboBytes), nullptr, GL_STREAM_DRAW);
    m_Gl->BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), m_Indices.data());
    m_Gl->ActiveTexture(GL_TEXTURE0);
    m_Gl->BindTexture(GL_TEXTURE_2D, m_Texture);
    m_Gl->DrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_Indices.size()), GL_UNSIGNED_INT, nullptr);
    m_Gl->BindVertexArray(0);
    if (m_Stats) {
        ++m_Stats->drawCalls;
        m_Stats->triangles += static_cast<int>(m_Indices.size() / 3);
    }
    // Clearing keeps the vectors' memory for the next batch. Indices handed out by Use before this
    // point are no longer valid.
    m_Vertices.clear();
    m_Indices.clear();
}

}  // namespace engine::gl

/*
 * Maps engine textures to GL textures and render textures to framebuffers, making each on first
 * request and reusing it afterwards. Get passes render textures on to GetTarget, so a camera
 * drawing into one and an image showing it share the same colour buffer. Each hit is checked
 * against the entry's weak owner and a stale entry is replaced on the spot, while Collect sweeps
 * out those nobody asks for again. All calls belong between Init and Shutdown, with the context
 * current.
 */
#include "engine/render/gl/TextureCache.h"

#include <string>

#include "engine/runtime/Log.h"

namespace engine::gl {

void TextureCache::Init(const GlApi* gl) {
    m_Gl = gl;
    const Color32 white[4] = {
        {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    m_Gl->GenTextures(1, &m_White);
    m_Gl->BindTexture(GL_TEXTURE_2D, m_White);
    m_Gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // There are no mipmaps, and GL's default minifying filter needs them; without this the texture
    // would be incomplete and not sample as white.
    m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void TextureCache::Shutdown() {
    if (!m_Gl) return;
    for (auto& [key, e] : m_Textures) m_Gl->DeleteTextures(1, &e.gl);
    for (auto& [key, e] : m_Targets) Free(e.gl);
    m_Textures.clear();
    m_Targets.clear();
    if (m_White) m_Gl->DeleteTextures(1, &m_White);
    m_White = 0;
    m_Gl = nullptr;
}

// Pixels are read only at the first upload, so a later change to the same texture object does not
// show.
GLuint TextureCache::Get(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return m_White;
    // Tested before the pixel check below, which would turn a render texture without CPU pixels
    // white.
    if (auto rt = std::dynamic_pointer_cast<const RenderTexture>(texture)) {
        const Target* t = GetTarget(rt);
        return t ? t->color : m_White;
    }
    if (texture->width() <= 0 || texture->height() <= 0 || texture->pixels().empty()) return m_White;
    auto it = m_Textures.find(texture.get());
    if (it != m_Textures.end()) {
        // Compares control blocks, not addresses. The weak pointer keeps the old block alive, so a
        // new texture cannot pass for the old one even after that has expired.
        if (SameOwner(it->second.owner, texture)) return it->second.gl;
        m_Gl->DeleteTextures(1, &it->second.gl);
        // The old entry must go first, because emplace leaves an existing key untouched.
        m_Textures.erase(it);
    }
    const GLuint id = Upload(*texture);
    m_Textures.emplace(texture.get(), Entry<GLuint>{id, texture});
    return id;
}

GLuint TextureCache::Upload(const Texture& texture) {
    GLuint id = 0;
    m_Gl->GenTextures(1, &id);
    m_Gl->BindTexture(GL_TEXTURE_2D, id);
    // Rows of four-byte pixels fit this alignment at any width. It also replaces the 1 that atlas
    // uploads set.
    m_Gl->PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows bottom to top, as GL counts them: texture coordinates map straight through.
    m_Gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.pixels().data());
    // The placeholder's checker stays sharp, so it reads as "missing" at any size.
    const GLint filter = texture.isPlaceholder() ? GL_NEAREST : GL_LINEAR;
    m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// The pointer leads into the map, where growth does not move entries. It holds until the entry is
// erased by Collect, Shutdown or a replacement. Making a target leaves framebuffer 0 bound and may
// change the viewport and clear colour, so set those after this call.
const TextureCache::Target* TextureCache::GetTarget(const std::shared_ptr<const RenderTexture>& texture) {
    if (!texture) return nullptr;
    auto it = m_Targets.find(texture.get());
    if (it != m_Targets.end()) {
        // A zero framebuffer marks a remembered failure.
        if (SameOwner(it->second.owner, texture)) return it->second.gl.framebuffer ? &it->second.gl : nullptr;
        Free(it->second.gl);
        m_Targets.erase(it);
    }
    Target t;
    // The smallest limit ES 3.0 allows, kept if the query writes nothing.
    GLint maxSize = 2048;
    m_Gl->GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const int w = texture->width(), h = texture->height();
    if (w > 0 && h > 0 && w <= maxSize && h <= maxSize) {
        t.width = w;
        t.height = h;
        m_Gl->GenTextures(1, &t.color);
        m_Gl->BindTexture(GL_TEXTURE_2D, t.color);
        m_Gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_Gl->GenRenderbuffers(1, &t.depth);
        m_Gl->BindRenderbuffer(GL_RENDERBUFFER, t.depth);
        m_Gl->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        m_Gl->GenFramebuffers(1, &t.framebuffer);
        m_Gl->BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        m_Gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        m_Gl->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (m_Gl->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            // New storage has undefined contents, so a target shown before any camera has drawn
            // into it would be noise without this clear.
            m_Gl->Viewport(0, 0, w, h);
            m_Gl->ClearColor(0, 0, 0, 0);
            m_Gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // The ids are reset after freeing, so the remembered entry cannot free them a second
            // time.
            Free(t);
            t = Target{};
        }
        m_Gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!t.framebuffer) {
        Log::Warning("Render texture '" + texture->name() + "' (" + std::to_string(w) + " x " +
                     std::to_string(h) + "): cannot be drawn into; its cameras are skipped");
    }
    // A failed target is remembered too, so the warning comes once.
    auto& e = m_Targets.emplace(texture.get(), Entry<Target>{t, texture}).first->second;
    return e.gl.framebuffer ? &e.gl : nullptr;
}

// Skips zero ids, so it also takes failed targets. The ids in `t` are not reset; the caller must
// drop or overwrite it.
void TextureCache::Free(const Target& t) {
    if (t.framebuffer) m_Gl->DeleteFramebuffers(1, &t.framebuffer);
    if (t.depth) m_Gl->DeleteRenderbuffers(1, &t.depth);
    if (t.color) m_Gl->DeleteTextures(1, &t.color);
}

// Sweeps on calls 256, 512 and so on, about every 4.3 seconds at 60 frames a second. The counter
// may wrap freely, since 256 divides its range.
void TextureCache::Collect() {
    // Every few seconds is often enough; erasing allocates nothing.
    if (++m_Frame % 256 != 0) return;
    for (auto it = m_Textures.begin(); it != m_Textures.end();) {
        if (it->second.owner.expired()) {
            m_Gl->DeleteTextures(1, &it->second.gl);
            // Erase returns the next entry, so only the other branch steps forward.
            it = m_Textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_Targets.begin(); it != m_Targets.end();) {
        if (it->second.owner.expired()) {
            Free(it->second.gl);
            it = m_Targets.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::gl

#pragma once
// GL copies of engine textures, uploaded once per texture and dropped some frames after the
// texture itself is gone, and the framebuffers of render textures that cameras draw into.
// Entries are keyed by the texture's address and remember the texture weakly, so a new texture
// that happens to reuse an address is never shown the old one's pixels.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Texture.h"
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

class TextureCache {
public:
    struct Target {
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    // Makes the plain white texture (the stand-in for "no texture").
    void Init(const GlApi* gl);
    // Frees every GL object; the context must be current.
    void Shutdown();

    // The GL texture showing `texture`: uploaded on first use, a render texture's colour buffer,
    // or white for null and empty textures.
    GLuint Get(const std::shared_ptr<const Texture>& texture);
    // The framebuffer of a render texture, made on first use (cleared to transparent); null
    // when its size is unusable or the framebuffer is incomplete (after one warning).
    const Target* GetTarget(const std::shared_ptr<const RenderTexture>& texture);
    // The white stand-in texture.
    GLuint white() const { return m_White; }

    // Frees the GL copies of textures that no longer exist; call once per frame.
    void Collect();

private:
    template <class T>
    struct Entry {
        T gl;
        std::weak_ptr<const Texture> owner;
    };
    static bool SameOwner(const std::weak_ptr<const Texture>& a, const std::shared_ptr<const Texture>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    }
    GLuint Upload(const Texture& texture);
    void Free(const Target& t);

    const GlApi* m_Gl = nullptr;
    GLuint m_White = 0;
    std::unordered_map<const Texture*, Entry<GLuint>> m_Textures;
    std::unordered_map<const Texture*, Entry<Target>> m_Targets;
    uint32_t m_Frame = 0;
};

}  // namespace engine::gl

#pragma once
// Draws a World with OpenGL ES 3.0 (or desktop GL 3.3 core): cameras in draw order with their
// meshes, particles and lines, world-space canvases, then the screen-space UI on top.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace engine::gl {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int uiElements = 0;
};

using GetProcFn = void* (*)(const char* name);  // e.g. SDL_GL_GetProcAddress

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current context: OpenGL ES 3.0 (isGles) or desktop GL 3.3 core. Loads the
    // functions through getProc, compiles the shaders. False with one line in *error otherwise.
    bool Init(GetProcFn getProc, bool isGles, std::string* error);
    // Draws one frame of `world` into the default framebuffer of widthPx x heightPx: every
    // enabled camera in draw order (render-texture cameras first), then the screen-space UI.
    void Render(World& world, int widthPx, int heightPx);
    // Draws `text` (lines split at '\n') in a dark box at the top left, over whatever is drawn;
    // call after Render for designers' frame statistics.
    void DrawStatsOverlay(const std::string& text, int widthPx, int heightPx);
    // The last frame's pixels, RGBA8, rows top to bottom (for screenshots; call before swap).
    std::vector<unsigned char> ReadPixels(int widthPx, int heightPx) const;
    // Counts of the last Render call.
    const RenderStats& Stats() const;
    // Frees GL objects; the context must still be current.
    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    RenderStats m_Stats;
};

// Writes RGBA8 top-to-bottom rows as a PNG (stb_image_write); false with a warning on failure.
bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba);

}  // namespace engine::gl

#pragma once
// A hidden window with a current OpenGL ES 3.0 context (desktop GL 3.3 core where ES is not
// offered), for tests and benchmarks that draw without a display. It asks for SDL's offscreen
// driver and Mesa's software rasteriser: always with `forceSoftware`, otherwise only where the
// environment names no other. The GL library stays loaded to the end of the process, so
// LeakSanitizer can still trace the driver's own allocations to it.
#include <string>

struct SDL_Window;

namespace engine::gl {

class OffscreenContext {
public:
    OffscreenContext(int width, int height, bool forceSoftware);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // True when the context is made and current.
    bool ok() const { return m_Context != nullptr; }
    bool isGles() const { return m_IsGles; }
    // Why there is no context ("ES 3.0: ...; GL 3.3 core: ..."); empty when there is one.
    const std::string& failure() const { return m_Failure; }

private:
    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;  // SDL_GLContext
    bool m_IsGles = false;
    bool m_VideoUp = false;
    std::string m_Failure;
};

}  // namespace engine::gl

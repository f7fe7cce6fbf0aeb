/*
 * Opens a GL context on a hidden window, trying OpenGL ES 3.0 first and desktop GL 3.3 core
 * second; if neither works, m_Context stays null and m_Failure holds the reasons.
 */
#include "engine/render/gl/OffscreenContext.h"

#include <SDL.h>

#include <cstdlib>

namespace engine::gl {

OffscreenContext::OffscreenContext(int width, int height, bool forceSoftware) {
    // Set before SDL starts video, which reads the driver name then. With overwrite 0, a value
    // already in the environment wins; forceSoftware replaces it.
    setenv("SDL_VIDEODRIVER", "offscreen", forceSoftware ? 1 : 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", forceSoftware ? 1 : 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_Failure = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    m_VideoUp = true;
    SDL_GL_LoadLibrary(nullptr);  // never unloaded, see the header
    for (const bool es : {true, false}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_Window = SDL_CreateWindow("quillo-offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_Window) m_Context = SDL_GL_CreateContext(m_Window);
        if (m_Context) {
            m_IsGles = es;
            m_Failure.clear();
            return;
        }
        // Read before SDL_DestroyWindow, which may change SDL's error. If ES fails but core
        // succeeds, this text is cleared again.
        m_Failure += std::string(es ? "ES 3.0: " : "; GL 3.3 core: ") + SDL_GetError();
        if (m_Window) SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
}

OffscreenContext::~OffscreenContext() {
    // Reverse order of creation: the context needs its window, and both need the video subsystem.
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_VideoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine::gl

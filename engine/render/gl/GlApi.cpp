#include "engine/render/gl/GlApi.h"

namespace engine::gl {

bool GlApi::Load(void* (*getProc)(const char* name), std::string* missing) {
    bool ok = true;
    // Pointers to functions and to objects share one representation on the platforms we run on.
#define QUILLO_GL_LOAD(ret, fn, params)                          \
    if (ok) {                                                    \
        fn = reinterpret_cast<ret(*) params>(getProc("gl" #fn)); \
        if (!fn) {                                               \
            ok = false;                                          \
            if (missing) *missing = "gl" #fn;                    \
        }                                                        \
    }
    QUILLO_GL_FUNCTIONS(QUILLO_GL_LOAD)
#undef QUILLO_GL_LOAD
    return ok;
}

}  // namespace engine::gl

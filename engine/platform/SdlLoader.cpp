// SDL2 loaded on first use instead of linked: a headless run never calls SDL (AudioClip reads
// plain 16-bit WAV itself; the window and its sound are desktop only), so it never maps the
// dozens of libraries SDL2 needs. Each SDL function the engine, the front ends and their tests
// call is defined here with SDL's own declaration and forwards to the loaded library; without
// one it fails the way SDL reports failures, and SDL_GetError says why.
#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

// The versioned run-time name, which is present without SDL's development files. It has no slash,
// so dlopen looks through the system's library search paths.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// The result of the one load attempt: either handle is set and error is empty, or handle is null
// and error holds the reason.
struct Library {
    void* handle = nullptr;
    std::string error;
};

// The static is initialised once, even when several threads call at the same time. A failed load
// is remembered as well, so later calls do not try again.
const Library& Lib() {
    static const Library lib = [] {
        Library l;
        // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load and
        // not some later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
        // The handle is never closed, so pointers taken from it stay valid until the process ends.
        l.handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            // Reading dlerror also clears it, so it is called once and the result kept; it may be
            // null.
            const char* why = ::dlerror();
            l.error =
                std::string("cannot load ") + kLibrary + (why ? std::string(": ") + why : std::string());
        }
        return l;
    }();
    return lib;
}

// The pointer stays valid because the string lives in Lib's static object and never changes after
// loading.
const char* LoadError() { return Lib().error.c_str(); }

// The library's `name`, or null when the library or the symbol is missing.
template <class F>
F Sym(const char* name) {
    const Library& l = Lib();
    F fn = nullptr;
    if (!l.handle) return fn;
    // Looking up through the handle searches SDL2 and its dependencies, not this program first. A
    // program-wide lookup could find the forwarder of the same name below, which would then call
    // itself without end.
    void* p = ::dlsym(l.handle, name);
    static_assert(sizeof(fn) == sizeof(p));
    std::memcpy(&fn, &p, sizeof(fn));  // object to function pointer, as POSIX allows
    return fn;
}

}  // namespace

extern "C" {

// The forwarders share this pattern: decltype takes the pointer type from SDL's own header, and
// the static looks the symbol up on the first call and keeps the answer, null included. Here 0
// would mean that no conversion is needed, so failure has to be -1.
int SDLCALL SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
                              SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate) {
    static const auto fn = Sym<decltype(&SDL_BuildAudioCVT)>("SDL_BuildAudioCVT");
    if (fn) return fn(cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate);
    return -1;
}

// Without the library there is nothing to close, since SDL_OpenAudioDevice then hands out only 0.
void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    static const auto fn = Sym<decltype(&SDL_CloseAudioDevice)>("SDL_CloseAudioDevice");
    if (fn) fn(dev);
}

int SDLCALL SDL_ConvertAudio(SDL_AudioCVT* cvt) {
    static const auto fn = Sym<decltype(&SDL_ConvertAudio)>("SDL_ConvertAudio");
    if (fn) return fn(cvt);
    return -1;
}

SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static const auto fn = Sym<decltype(&SDL_CreateWindow)>("SDL_CreateWindow");
    if (fn) return fn(title, x, y, w, h, flags);
    return nullptr;
}

void SDLCALL SDL_DestroyWindow(SDL_Window* window) {
    static const auto fn = Sym<decltype(&SDL_DestroyWindow)>("SDL_DestroyWindow");
    if (fn) fn(window);
}

void SDLCALL SDL_FreeWAV(Uint8* audio_buf) {
    static const auto fn = Sym<decltype(&SDL_FreeWAV)>("SDL_FreeWAV");
    if (fn) fn(audio_buf);
}

SDL_GLContext SDLCALL SDL_GL_CreateContext(SDL_Window* window) {
    static const auto fn = Sym<decltype(&SDL_GL_CreateContext)>("SDL_GL_CreateContext");
    if (fn) return fn(window);
    return nullptr;
}

void SDLCALL SDL_GL_DeleteContext(SDL_GLContext context) {
    static const auto fn = Sym<decltype(&SDL_GL_DeleteContext)>("SDL_GL_DeleteContext");
    if (fn) fn(context);
}

// Without the library w and h are not written, so callers that read them afterwards must set them
// beforehand. The same goes for SDL_GetWindowSize.
void SDLCALL SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    static const auto fn = Sym<decltype(&SDL_GL_GetDrawableSize)>("SDL_GL_GetDrawableSize");
    if (fn) fn(window, w, h);
}

void* SDLCALL SDL_GL_GetProcAddress(const char* proc) {
    static const auto fn = Sym<decltype(&SDL_GL_GetProcAddress)>("SDL_GL_GetProcAddress");
    if (fn) return fn(proc);
    return nullptr;
}

int SDLCALL SDL_GL_LoadLibrary(const char* path) {
    static const auto fn = Sym<decltype(&SDL_GL_LoadLibrary)>("SDL_GL_LoadLibrary");
    if (fn) return fn(path);
    return -1;
}

void SDLCALL SDL_GL_ResetAttributes(void) {
    static const auto fn = Sym<decltype(&SDL_GL_ResetAttributes)>("SDL_GL_ResetAttributes");
    if (fn) fn();
}

int SDLCALL SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    static const auto fn = Sym<decltype(&SDL_GL_SetAttribute)>("SDL_GL_SetAttribute");
    if (fn) return fn(attr, value);
    return -1;
}

int SDLCALL SDL_GL_SetSwapInterval(int interval) {
    static const auto fn = Sym<decltype(&SDL_GL_SetSwapInterval)>("SDL_GL_SetSwapInterval");
    if (fn) return fn(interval);
    return -1;
}

void SDLCALL SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto fn = Sym<decltype(&SDL_GL_SwapWindow)>("SDL_GL_SwapWindow");
    if (fn) fn(window);
}

// SDL also returns null when no audio driver is initialised, so callers have to handle null even
// with the library loaded.
const char* SDLCALL SDL_GetCurrentAudioDriver(void) {
    static const auto fn = Sym<decltype(&SDL_GetCurrentAudioDriver)>("SDL_GetCurrentAudioDriver");
    if (fn) return fn();
    return nullptr;
}

// On -1 from here mode is left as the caller had it.
int SDLCALL SDL_GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
    static const auto fn = Sym<decltype(&SDL_GetCurrentDisplayMode)>("SDL_GetCurrentDisplayMode");
    if (fn) return fn(displayIndex, mode);
    return -1;
}

const char* SDLCALL SDL_GetCurrentVideoDriver(void) {
    static const auto fn = Sym<decltype(&SDL_GetCurrentVideoDriver)>("SDL_GetCurrentVideoDriver");
    if (fn) return fn();
    return nullptr;
}

// Once the library is loaded the message is SDL's own. If the load failed, the text is the stored
// dlopen reason, the same after every failed call.
const char* SDLCALL SDL_GetError(void) {
    static const auto fn = Sym<decltype(&SDL_GetError)>("SDL_GetError");
    if (fn) return fn();
    return LoadError();
}

// 0 reads as no button pressed; x and y are left unwritten.
Uint32 SDLCALL SDL_GetMouseState(int* x, int* y) {
    static const auto fn = Sym<decltype(&SDL_GetMouseState)>("SDL_GetMouseState");
    if (fn) return fn(x, y);
    return 0;
}

// 0 is the index of the first display, so only a negative value can report failure.
int SDLCALL SDL_GetWindowDisplayIndex(SDL_Window* window) {
    static const auto fn = Sym<decltype(&SDL_GetWindowDisplayIndex)>("SDL_GetWindowDisplayIndex");
    if (fn) return fn(window);
    return -1;
}

void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    static const auto fn = Sym<decltype(&SDL_GetWindowSize)>("SDL_GetWindowSize");
    if (fn) fn(window, w, h);
}

// SDL reports success as 0, so a caller that checks this result learns of a missing library
// without a separate test.
int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    static const auto fn = Sym<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
    if (fn) return fn(flags);
    return -1;
}

// On null from here spec, audio_buf and audio_len are unwritten and src is not freed, whatever
// freesrc says. After a success the buffer comes from SDL and goes back through SDL_FreeWAV.
SDL_AudioSpec* SDLCALL SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf,
                                      Uint32* audio_len) {
    static const auto fn = Sym<decltype(&SDL_LoadWAV_RW)>("SDL_LoadWAV_RW");
    if (fn) return fn(src, freesrc, spec, audio_buf, audio_len);
    return nullptr;
}

// Failure is 0 and not -1, because the id type is unsigned: -1 would become a large non-zero
// number that looks like an open device.
SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                              SDL_AudioSpec* obtained, int allowed_changes) {
    static const auto fn = Sym<decltype(&SDL_OpenAudioDevice)>("SDL_OpenAudioDevice");
    if (fn) return fn(device, iscapture, desired, obtained, allowed_changes);
    return 0;
}

int SDLCALL SDL_OpenURL(const char* url) {
    static const auto fn = Sym<decltype(&SDL_OpenURL)>("SDL_OpenURL");
    if (fn) return fn(url);
    return -1;
}

void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    static const auto fn = Sym<decltype(&SDL_PauseAudioDevice)>("SDL_PauseAudioDevice");
    if (fn) fn(dev, pause_on);
}

int SDLCALL SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    static const auto fn = Sym<decltype(&SDL_QueueAudio)>("SDL_QueueAudio");
    if (fn) return fn(dev, data, len);
    return -1;
}

// 0 reads as an empty queue, so a loop waiting for the sound to drain ends.
Uint32 SDLCALL SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev) {
    static const auto fn = Sym<decltype(&SDL_GetQueuedAudioSize)>("SDL_GetQueuedAudioSize");
    if (fn) return fn(dev);
    return 0;
}

int SDLCALL SDL_PollEvent(SDL_Event* event) {
    static const auto fn = Sym<decltype(&SDL_PollEvent)>("SDL_PollEvent");
    if (fn) return fn(event);
    return -1;
}

// Even this call loads the library if nothing has used SDL before. It shuts SDL down but does not
// unload it, so the stored function pointers still work if SDL is started again.
void SDLCALL SDL_Quit(void) {
    static const auto fn = Sym<decltype(&SDL_Quit)>("SDL_Quit");
    if (fn) fn();
}

void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
    static const auto fn = Sym<decltype(&SDL_QuitSubSystem)>("SDL_QuitSubSystem");
    if (fn) fn(flags);
}

// SDL reads straight from mem without copying it, so the memory must outlive the stream.
SDL_RWops* SDLCALL SDL_RWFromConstMem(const void* mem, int size) {
    static const auto fn = Sym<decltype(&SDL_RWFromConstMem)>("SDL_RWFromConstMem");
    if (fn) return fn(mem, size);
    return nullptr;
}

// An older SDL2 library may lack this function. Symbols are looked up one by one, so that yields
// SDL_FALSE here and leaves the other forwarders working.
SDL_bool SDLCALL SDL_ResetHint(const char* name) {
    static const auto fn = Sym<decltype(&SDL_ResetHint)>("SDL_ResetHint");
    if (fn) return fn(name);
    return SDL_FALSE;
}

// Hints are often set before SDL is initialised, so this may be the call that loads the library.
// SDL_FALSE means the hint was not set.
SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    static const auto fn = Sym<decltype(&SDL_SetHint)>("SDL_SetHint");
    if (fn) return fn(name, value);
    return SDL_FALSE;
}

}  // extern "C"

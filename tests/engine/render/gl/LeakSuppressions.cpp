// LeakSanitizer suppressions for the test binary: allocations the system's GL driver and SDL
// make for themselves and keep to the end of the process. Only stacks that pass through these
// libraries are suppressed; our own leaks are still reported. The GL tests keep the driver
// loaded until exit so its frames can be traced to it.
// gcc says __SANITIZE_ADDRESS__, clang (before 15) only __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLO_LSAN_SUPPRESSIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLO_LSAN_SUPPRESSIONS 1
#endif
#endif
#if defined(QUILLO_LSAN_SUPPRESSIONS)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}
#endif

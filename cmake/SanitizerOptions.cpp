// Built into every target of the sanitizer build. Mesa's GL libraries, loaded at run time, can
// leave LeakSanitizer a dynamic TLS range it crashes on at exit ("Tracer caught signal 11", seen
// on two cores); not tracking those blocks keeps the leak check itself working.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

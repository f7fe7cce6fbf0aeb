#pragma once
// Counts heap allocations while g_CountAllocs is set, by replacing the global operator new
// and delete. Include it in exactly one file of each benchmark program. The counters are
// atomic because the audio bench counts on its audio thread too.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::atomic<bool> g_CountAllocs{false};
inline std::atomic<long> g_Allocs{0};

void* operator new(std::size_t n) {
    if (g_CountAllocs.load(std::memory_order_relaxed)) g_Allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (g_CountAllocs.load(std::memory_order_relaxed)) g_Allocs.fetch_add(1, std::memory_order_relaxed);
    const std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
// The replacements free what the replaced new returned; GCC cannot see that they pair up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

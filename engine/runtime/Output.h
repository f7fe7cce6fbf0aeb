#pragma once
// Counts what the process tells the world: log lines, trace and printed lines, sound written
// out. A headless run holds its settings writes until a frame tells something (see GameSession).
#include <atomic>
#include <cstdint>

namespace engine::Output {

inline std::atomic<uint64_t> g_Told{0};

// Called by whatever writes outside the process; any thread.
inline void Told() { g_Told.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t Count() { return g_Told.load(std::memory_order_relaxed); }

}  // namespace engine::Output

#include "engine/runtime/Routine.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <sanitizer/asan_interface.h>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

namespace engine {

namespace detail {

namespace {
// Size-class pool for routine frames: freed frames are kept for reuse, so a steady game
// allocates routine frames only while its peak number of routines grows. Frames are cut
// from chunks, so routines started together sit side by side and the per-frame resume
// loop walks memory in order instead of chasing scattered heap blocks.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
constexpr std::size_t kFirstChunkFrames = 8;
constexpr std::size_t kMaxChunkBytes = 64 * 1024;
struct FreeNode {
    FreeNode* next;
};
struct SizeClass {
    FreeNode* head = nullptr;
    std::size_t chunkFrames = 0;  // frames in the last chunk; chunks double up to kMaxChunkBytes
};
std::array<SizeClass, kClasses>& Classes() {
    static std::array<SizeClass, kClasses> classes{};
    return classes;
}
// Heads every chunk: links in poisoned free frames are invisible to the leak checker, so
// the chunks are kept reachable through this list instead.
struct ChunkHeader {
    ChunkHeader* next;
};
ChunkHeader* g_Chunks = nullptr;

// Free frames are poisoned so the sanitizer build still catches a use of a freed frame.
void PushFree(SizeClass& c, void* p, std::size_t bytes) {
    c.head = new (p) FreeNode{c.head};
    ASAN_POISON_MEMORY_REGION(p, bytes);
}

// Allocates a chunk for class `c`, keeps all but its first frame and returns that one.
void* NewChunk(SizeClass& c, std::size_t bytes) {
    const std::size_t cap = std::max<std::size_t>(1, kMaxChunkBytes / bytes);
    c.chunkFrames = std::min(cap, c.chunkFrames == 0 ? kFirstChunkFrames : c.chunkFrames * 2);
    // Cache-line aligned, so a frame spans no more lines than its size needs. Never
    // returned: like single frames, chunks stay with the pool.
    constexpr std::align_val_t kLine{kGranule};
    const std::size_t chunkBytes = kGranule + bytes * c.chunkFrames;
    char* raw = static_cast<char*>(::operator new(chunkBytes, kLine));
    g_Chunks = new (raw) ChunkHeader{g_Chunks};
    char* chunk = raw + kGranule;
    // Pushed from the back, so frames are handed out in address order.
    for (std::size_t i = c.chunkFrames - 1; i >= 1; --i) PushFree(c, chunk + i * bytes, bytes);
    return chunk;
}
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) return ::operator new(size);
    const std::size_t bytes = cls * kGranule;
    SizeClass& c = Classes()[cls];
    if (!c.head) return NewChunk(c, bytes);
    FreeNode* n = c.head;
    ASAN_UNPOISON_MEMORY_REGION(n, bytes);
    c.head = n->next;
    return n;
}

void RoutinePromise::operator delete(void* p, std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    PushFree(Classes()[cls], p, cls * kGranule);
}

Routine RoutinePromise::get_return_object() noexcept { return Routine(Handle()); }

void RoutinePromise::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine '") + name + "' failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("Routine '") + name + "' failed");
    }
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(
    std::coroutine_handle<RoutinePromise> h) noexcept {
    RoutinePromise& p = h.promise();
    if (p.continuation) return p.continuation->Handle();  // the awaiting parent goes on
    // A finished root is freed by the world once control is back there.
    p.finished = true;
    return std::noop_coroutine();
}

RoutinePromise::~RoutinePromise() {
    if (world && kind != WaitKind::None) world->Unqueue(this);
    if (owner && root == this) {
        // Unlink from the owner's list of routines.
        if (prevOwned) prevOwned->nextOwned = nextOwned;
        else if (owner->m_Routines == this) owner->m_Routines = nextOwned;
        if (nextOwned) nextOwned->prevOwned = prevOwned;
        prevOwned = nextOwned = nullptr;
    }
}

}  // namespace detail

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    promise_type& child = m_Handle.promise();
    child.continuation = &parent.promise();
    child.root = parent.promise().root;
    child.name = parent.promise().name;
    return m_Handle;
}

}  // namespace engine

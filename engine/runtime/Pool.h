#pragma once
// Size-class pools: freed blocks are kept for reuse and new ones are cut from chunks, so a
// steady game allocates from the heap only while its peak number of live blocks grows, and
// blocks made together sit side by side. Free blocks are poisoned, so the sanitizer build
// still catches a use after free. Main thread only; blocks are never given back to the heap.
#include <cstddef>
#include <vector>

namespace engine::detail {

class SizeClassPool {
public:
    // Blocks are multiples of `granule` bytes (a power of two, at least a pointer) up to
    // `classes` granules; larger requests go to the heap. Chunks hold `firstChunkBlocks`
    // blocks at first and double up to `maxChunkBytes`.
    SizeClassPool(std::size_t granule, std::size_t classes, std::size_t firstChunkBlocks,
                  std::size_t maxChunkBytes);
    SizeClassPool(const SizeClassPool&) = delete;
    SizeClassPool& operator=(const SizeClassPool&) = delete;

    void* Allocate(std::size_t size);
    // `size` must be the size the block was allocated with.
    void Free(void* p, std::size_t size);

private:
    struct FreeNode {
        FreeNode* next;
    };
    struct SizeClass {
        FreeNode* head = nullptr;
        std::size_t chunkBlocks = 0;
    };
    // Heads every chunk: links in poisoned free blocks are invisible to the leak checker, so
    // the chunks are kept reachable through this list instead.
    struct ChunkHeader {
        ChunkHeader* next;
    };
    void PushFree(SizeClass& c, void* p, std::size_t bytes);
    void* NewChunk(SizeClass& c, std::size_t bytes);

    std::size_t m_Granule;
    std::size_t m_FirstChunkBlocks;
    std::size_t m_MaxChunkBytes;
    std::vector<SizeClass> m_Classes;
    ChunkHeader* m_Chunks = nullptr;
};

}  // namespace engine::detail

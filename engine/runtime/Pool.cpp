/*
 * Rounds a request up to whole granules and serves it from that class's free list, cutting a new
 * chunk when the list is empty. Freed blocks go back on the front of the list, so the last one
 * freed is reused first. Oversized requests bypass the lists both ways.
 */
#include "engine/runtime/Pool.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <new>

namespace engine::detail {

namespace {
// Chunks start on a cache line, so a block spans no more lines than its size needs.
constexpr std::size_t kLine = 64;
}  // namespace

SizeClassPool::SizeClassPool(std::size_t granule, std::size_t classes, std::size_t firstChunkBlocks,
                             std::size_t maxChunkBytes)
    : m_Granule(granule),
      m_FirstChunkBlocks(firstChunkBlocks),
      m_MaxChunkBytes(maxChunkBytes),
      m_Classes(classes) {}

void SizeClassPool::PushFree(SizeClass& c, void* p, std::size_t bytes) {
    c.head = new (p) FreeNode{c.head};
    // Poisoned only after the link is written, since the link lives inside the block.
    ASAN_POISON_MEMORY_REGION(p, bytes);
}

void* SizeClassPool::NewChunk(SizeClass& c, std::size_t bytes) {
    const std::size_t cap = std::max<std::size_t>(1, m_MaxChunkBytes / bytes);
    // With 128-byte blocks, 8 first and a 64 KiB limit, chunks hold 8, 16, 32 and so on up to 512
    // blocks.
    c.chunkBlocks = std::min(cap, c.chunkBlocks == 0 ? m_FirstChunkBlocks : c.chunkBlocks * 2);
    const std::size_t chunkBytes = kLine + bytes * c.chunkBlocks;
    char* raw = static_cast<char*>(::operator new (chunkBytes, std::align_val_t{kLine}));
    m_Chunks = new (raw) ChunkHeader{m_Chunks};
    // The header takes a whole line, which keeps the first block line-aligned.
    char* chunk = raw + kLine;
    // Pushed from the back, so blocks are handed out in address order.
    for (std::size_t i = c.chunkBlocks - 1; i >= 1; --i) PushFree(c, chunk + i * bytes, bytes);
    // Block 0 was never pushed, so it goes to the caller unpoisoned.
    return chunk;
}

void* SizeClassPool::Allocate(std::size_t size) {
    const std::size_t cls = (size + m_Granule - 1) / m_Granule;
    if (cls >= m_Classes.size()) return ::operator new(size);
    const std::size_t bytes = cls * m_Granule;
    SizeClass& c = m_Classes[cls];
    if (!c.head) return NewChunk(c, bytes);
    FreeNode* n = c.head;
    // Must precede reading `next`, which is poisoned too.
    ASAN_UNPOISON_MEMORY_REGION(n, bytes);
    c.head = n->next;
    return n;
}

void SizeClassPool::Free(void* p, std::size_t size) {
    const std::size_t cls = (size + m_Granule - 1) / m_Granule;
    if (cls >= m_Classes.size()) {
        ::operator delete(p);
        return;
    }
    PushFree(m_Classes[cls], p, cls * m_Granule);
}

}  // namespace engine::detail

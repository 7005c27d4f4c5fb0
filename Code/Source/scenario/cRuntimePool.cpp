/*
 * Takes a slot from the freed list first, then from the untouched rest of the current chunk, and
 * only then from a new chunk. Free only pushes onto the list, so no memory goes back to the heap.
 * Nothing here locks, so calls on one pool must not overlap.
 */
#include "scenario/cRuntimePool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RUNTIME_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define RUNTIME_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define RUNTIME_POOL_POISON(p, n) ((void)(p), (void)(n))
#define RUNTIME_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kChunkAlignment = 64;
// The chunk's link to the previous chunk takes the first cache line, so that
// the slots after it keep the chunk's alignment.
constexpr size_t kChunkHeaderBytes = kChunkAlignment;
}  // namespace

void* cRuntimePool::Allocate()
{
    if (sFreeSlot* pSlot = m_pFree)
    {
        // Free poisoned the whole slot, link included, so this must come before pNext is read.
        RUNTIME_POOL_UNPOISON(pSlot, m_uSlotBytes);
        m_pFree = pSlot->pNext;
        return pSlot;
    }
    // Both pointers start null, so the first call finds 0 bytes left and fetches a chunk. Slots of
    // 128 bytes leave the last 64 bytes of a chunk unused.
    if (size_t(m_pEnd - m_pNext) < m_uSlotBytes)
        return AllocateFromNewChunk();
    void* p = m_pNext;
    m_pNext += m_uSlotBytes;
    RUNTIME_POOL_UNPOISON(p, m_uSlotBytes);
    return p;
}

void* cRuntimePool::AllocateFromNewChunk()
{
    char* pChunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kChunkAlignment)));
    sChunk* pHeader = reinterpret_cast<sChunk*>(pChunk);
    pHeader->pPrevious = m_pChunks;
    m_pChunks = pHeader;
    m_pNext = pChunk + kChunkHeaderBytes;
    m_pEnd = pChunk + kChunkBytes;
    RUNTIME_POOL_POISON(m_pNext, size_t(m_pEnd - m_pNext));
    return Allocate();
}

void cRuntimePool::Free(void* p)
{
    if (!p)
        return;
    sFreeSlot* pSlot = static_cast<sFreeSlot*>(p);
    pSlot->pNext = m_pFree;
    m_pFree = pSlot;
    RUNTIME_POOL_POISON(p, m_uSlotBytes);
}

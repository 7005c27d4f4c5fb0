// Slots of one fixed size for the scenario runtime's many small objects (the
// rules and the hot variables): carved in address order from chunks of 64 KiB
// aligned to a cache line, and reused last freed first. Objects made one
// after another lie side by side, no slot carries an allocator's header, and
// a slot whose size is a power of two up to 64 never straddles a cache line.
//
// A pool is a plain global: constant-initialised and never destroyed, so that
// objects freed by the destructors of other statics at program end still
// find it. Its chunks live as long as the program. In an AddressSanitizer
// build a free slot is poisoned until it is handed out again.
#pragma once

#include <cstddef>

class cRuntimePool
{
public:
    // uSlotBytes: a multiple of 16.
    explicit constexpr cRuntimePool(size_t uSlotBytes) : m_uSlotBytes(uSlotBytes) {}
    cRuntimePool(const cRuntimePool&) = delete;
    cRuntimePool& operator=(const cRuntimePool&) = delete;

    size_t GetSlotBytes() const { return m_uSlotBytes; }
    // A slot of GetSlotBytes() bytes, aligned to 16 (to the slot size when it
    // is a power of two up to 64).
    void* Allocate();
    // Gives back a slot of this pool (null is accepted).
    void Free(void* p);

private:
    struct sFreeSlot
    {
        sFreeSlot* pNext;
    };
    struct sChunk
    {
        sChunk* pPrevious;
    };
    void* AllocateFromNewChunk();

    size_t m_uSlotBytes;
    sFreeSlot* m_pFree = nullptr;   // freed slots, last freed first
    char* m_pNext = nullptr;        // the current chunk's first slot never handed out
    char* m_pEnd = nullptr;
    sChunk* m_pChunks = nullptr;    // every chunk, newest first
};

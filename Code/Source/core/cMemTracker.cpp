/*
 * Puts a header in front of each malloc block and links the live blocks into a doubly linked list,
 * newest first. Allocate and Free keep the list and the byte counters in step, and the report
 * functions walk the same list. Validate and CheckForUninitialisedValues test links and guard
 * words as they go, because a damaged header makes the rest of the chain unreadable; the latter
 * hands over to Validate when it meets one.
 */
#include "core/cMemTracker.h"

#include "core/CrtRand.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>

namespace
{
// Memory the system heap has taken back is filled with this pattern.
constexpr uintptr_t kFreedPattern32 = 0xFEEEFEEEu;
constexpr uintptr_t kFreedPattern64 = static_cast<uintptr_t>(0xFEEEFEEEFEEEFEEEull);

// Compares the pointer as a number, so a stale link can be tested without reading through it.
bool IsFreedLink(const void* p)
{
    const uintptr_t u = reinterpret_cast<uintptr_t>(p);
    return u == kFreedPattern32 || u == kFreedPattern64;
}

void WriteLine(FILE* pFile, const char* pText)
{
    if (pFile)
        std::fprintf(pFile, "%s\n", pText);
}

// A block's entry in a report.
void WriteEntry(FILE* pFile)
{
    if (pFile)
        std::fputs("\n", pFile);
}
}

// The header size is computed in the constructor, so this 32 must follow that loop; a larger
// header would overlap the caller's bytes.
static_assert(sizeof(cMemTracker::BlockHeader) <= 32, "the header must fit the header size");

cMemTracker* cMemTracker::Instance()
{
    // The object is not deleted at exit, so blocks released by static destructors can still be
    // unlinked.
    static cMemTracker* s_pInstance = new cMemTracker();
    return s_pInstance;
}

cMemTracker::cMemTracker()
{
    // Doubles from 1 and stops at 32, since 16 is still below 24. A power of two this large keeps
    // malloc's alignment for the caller's pointer.
    m_uHeaderSize = 1;
    while (m_uHeaderSize < 24)
        m_uHeaderSize *= 2;
    CrtSrand(static_cast<unsigned>(std::time(nullptr)));
    static const uint32_t kPatterns[4] = {0x00000000u, 0xFFFFFFFFu, 0xA110CA7Eu, 0xDEADC0DEu};
    const int first = CrtRand() % 4;
    int second = CrtRand() % 4;
    // Moves a repeated pick on to the next entry, wrapping at the end: 3 and 3 become 3 and 0.
    if (second == first)
        second = (first + 1) % 4;
    m_uPatternA = kPatterns[first];
    m_uPatternB = kPatterns[second];
    if (m_uPatternA == m_uPatternB)
        m_uPatternB = ~m_uPatternA;
}

void* cMemTracker::Allocate(size_t uSize, uint32_t uKind)
{
    // A request for zero bytes is counted, and reported by SizeOf, as one byte.
    if (uSize == 0)
        uSize = 1;
    void* pBlock = nullptr;
    // Retries until malloc succeeds, so the caller gets no null but may block here.
    while (!(pBlock = std::malloc(m_uHeaderSize + uSize)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));   // waits for memory
    BlockHeader* pHeader = static_cast<BlockHeader*>(pBlock);
    pHeader->m_uGuard = kGuard;
    pHeader->m_uSize = static_cast<uint32_t>(uSize);
    pHeader->m_uKind = uKind;
    pHeader->m_iAllocationNumber = m_iAllocationNumber;
    pHeader->m_pPrev = nullptr;
    // The new header takes the old head as its next before m_pHead moves; the other order would
    // lose the list.
    pHeader->m_pNext = m_pHead;
    if (m_pHead)
        m_pHead->m_pPrev = pHeader;
    m_pHead = pHeader;
    m_uBytesTotal += static_cast<uint32_t>(uSize);
    m_uBytesInUse += static_cast<uint32_t>(uSize);
    if (m_uBytesInUse > m_uBytesPeak)
        m_uBytesPeak = m_uBytesInUse;
    return static_cast<char*>(pBlock) + m_uHeaderSize;
}

void cMemTracker::Free(void* pUser)
{
    if (!pUser)
        return;
    BlockHeader* pHeader = HeaderOf(pUser);
    m_uBytesInUse -= pHeader->m_uSize;
    // A null m_pPrev marks the head, so m_pHead has to move instead of a neighbour's link. The
    // links live inside the block, so unlinking must come before std::free.
    if (pHeader->m_pPrev)
        pHeader->m_pPrev->m_pNext = pHeader->m_pNext;
    else
        m_pHead = pHeader->m_pNext;
    if (pHeader->m_pNext)
        pHeader->m_pNext->m_pPrev = pHeader->m_pPrev;
    std::free(pHeader);
}

uint32_t cMemTracker::SizeOf(const void* pUser) const
{
    return HeaderOf(pUser)->m_uSize;
}

cMemTracker::BlockHeader* cMemTracker::HeaderOf(const void* pUser) const
{
    // Undoes the offset Allocate added, so pUser must be a pointer that Allocate returned; null is
    // not accepted here, which is why Free tests for it first.
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pUser)) - m_uHeaderSize);
}

// Pairs each allocation kind with the one release kind that fits it: 4 with 64 matches, 16 with 64
// does not, and an unlisted allocation kind matches nothing.
bool cMemTracker::KindsMatch(uint32_t uAllocKind, uint32_t uReleaseKind)
{
    switch (uAllocKind)
    {
    case 1: return uReleaseKind == 1;
    case 2: case 4: case 8: return uReleaseKind == 64;
    case 16: return uReleaseKind == 128;
    case 32: return uReleaseKind == 256;
    default: return false;
    }
}

// Returns true when the list is damaged, not when it is sound; an empty list gives false. The walk
// runs even if the report cannot be opened.
bool cMemTracker::Validate(const char16_t* pReportName)
{
    FILE* pFile = cFileSystem::Open(pReportName, "w");
    BlockHeader* pBlock = m_pHead;
    bool bDamaged = false;
    if (pBlock && pBlock->m_uGuard == kGuard)
    {
        while (pBlock->m_pNext)
        {
            // This test must precede the guard test, which reads through the same link. On either
            // failure pBlock is still the last block that passed.
            if (IsFreedLink(pBlock->m_pNext))
            {
                WriteLine(pFile, ">>> Allocation block corrupted!");
                WriteLine(pFile, ">>> This failure may suggest a flaw in the mem tracker itself");
                WriteLine(pFile, ">>> Possible locality:");
                WriteEntry(pFile);
                bDamaged = true;
                break;
            }
            if (pBlock->m_pNext->m_uGuard != kGuard)
            {
                WriteLine(pFile, ">>> Allocation block corrupted!");
                WriteLine(pFile, ">>> Possible locality:");
                WriteEntry(pFile);
                bDamaged = true;
                break;
            }
            pBlock = pBlock->m_pNext;
        }
    }
    else if (pBlock)
    {
        WriteLine(pFile, ">>> Head of allocation list corrupt!");
        WriteLine(pFile, ">>> No other information available.");
        bDamaged = true;
    }
    if (pFile)
        std::fclose(pFile);
    return bDamaged;
}

void cMemTracker::CheckForUninitialisedValues(const char16_t* pReportName)
{
    FILE* pFile = cFileSystem::Open(pReportName, "w");
    for (BlockHeader* pBlock = m_pHead; pBlock; pBlock = pBlock->m_pNext)
    {
        // The link pattern is tested first so that the guard is not read through a freed link.
        if (IsFreedLink(pBlock) || pBlock->m_uGuard != kGuard)
        {
            const std::u16string second = u"sync_" + std::u16string(pReportName);
            WriteLine(pFile, ">>> Allocation list corruption!");
            const std::string line = ">>> See " + U16ToUtf8(second) + " for more information.";
            WriteLine(pFile, line.c_str());
            if (pFile)
                std::fclose(pFile);
            Validate(second.c_str());
            return;
        }
        const uint8_t* pUser = reinterpret_cast<const uint8_t*>(pBlock) + m_uHeaderSize;
        // Checks whole 4-byte words only: a 10-byte block is read at offsets 0 and 4, and its last
        // two bytes are skipped.
        for (uint32_t off = 0; off + 4 <= pBlock->m_uSize; off += 4)
        {
            uint32_t word;
            std::memcpy(&word, pUser + off, 4);
            if (word == m_uPatternA)
            {
                WriteLine(pFile, ">>> Possible uninitialized value.");
                WriteEntry(pFile);
            }
        }
    }
    if (pFile)
        std::fclose(pFile);
}

void cMemTracker::DumpFrom(const char16_t* pReportName, int32_t iAllocationNumber)
{
    const int32_t iSaved = m_iAllocationNumber;
    // Allocate stamps blocks with this number, so those made while the dump runs carry -1 and stay
    // out of a report starting at 0 or above. The saved number is put back even when the file does
    // not open.
    m_iAllocationNumber = -1;
    if (FILE* pFile = cFileSystem::Open(pReportName, "w"))
    {
        for (BlockHeader* pBlock = m_pHead; pBlock; pBlock = pBlock->m_pNext)
            if (pBlock->m_iAllocationNumber >= iAllocationNumber)
                WriteEntry(pFile);
        std::fclose(pFile);
    }
    m_iAllocationNumber = iSaved;
}

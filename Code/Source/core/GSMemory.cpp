// Script memory: the allocation table, the object handles, and creating and
// freeing arrays, strings and dictionaries.
#include "core/GSInterpreter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace
{
// Blocks start with a header of two 32-bit words: the table position and the kind.
struct BlockHeader
{
    // Position of this header in m_Blocks; FreeBlockInternal rewrites it when the block moves to
    // another slot, and it becomes -1 just before the memory is released.
    int32_t m_iIndex;
    // 1 marks a dictionary record, whose hash must go with it; everything else is allocated with
    // 0.
    int32_t m_iKind;
};
static_assert(sizeof(BlockHeader) == 8);

constexpr int32_t kTableStep = 16384;
// The largest block a script may ask for; larger requests fail like an
// exhausted memory instead of reaching the allocator.
constexpr int64_t kMaxBlockSize = int64_t(256) << 20;

// Valid only for addresses AllocBlock returned, since it steps back 8 bytes without any check.
BlockHeader* HeaderOf(void* pBlock)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(pBlock) - sizeof(BlockHeader));
}
}

// Returns uninitialised memory behind a header, or null. Callers must construct the contents
// themselves. A block is entered both in m_Blocks (by position) and in m_BlockIndex (by address),
// and the two must always agree.
void* GSInterpreter::AllocBlock(int64_t iSize, int32_t iKind)
{
    if (iSize <= 0 || iSize > kMaxBlockSize)
        return nullptr;
    if (m_iBlockCount == m_iBlockCapacity)
    {
        const int64_t iNewCapacity = int64_t(m_iBlockCapacity) + kTableStep;
        if (iNewCapacity > INT32_MAX)
            return nullptr;
        try
        {
            // A failed resize leaves the table as it was, and the capacity is raised only
            // afterwards, so a failure here changes nothing.
            m_Blocks.resize(static_cast<size_t>(iNewCapacity), nullptr);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        m_iBlockCapacity = static_cast<int32_t>(iNewCapacity);
    }
    void* pRaw = std::malloc(static_cast<size_t>(iSize) + sizeof(BlockHeader));
    if (!pRaw)
        return nullptr;
    BlockHeader* pHeader = static_cast<BlockHeader*>(pRaw);
    pHeader->m_iIndex = m_iBlockCount;
    pHeader->m_iKind = iKind;
    void* pBlock = pHeader + 1;
    // The count has not moved yet, so giving back the raw memory is all the undoing a failed
    // insertion needs.
    try
    {
        m_BlockIndex.emplace(pBlock, m_iBlockCount);
    }
    catch (const std::bad_alloc&)
    {
        std::free(pRaw);
        return nullptr;
    }
    m_Blocks[static_cast<size_t>(m_iBlockCount)] = pHeader;
    ++m_iBlockCount;
    return pBlock;
}

bool GSInterpreter::FreeBlock(void* pBlock)
{
    return FreeBlockInternal(pBlock, true);
}

// Removes a block by moving the last one into its slot, which keeps the used slots contiguous.
// With 5 blocks, freeing slot 1 moves the block of slot 4 there and leaves a count of 4. Null and
// unknown addresses return false.
bool GSInterpreter::FreeBlockInternal(void* pBlock, bool /*bValidate*/)
{
    if (!pBlock)
        return false;
    // Look the address up first: a freed block's header is never read.
    auto it = m_BlockIndex.find(pBlock);
    if (it == m_BlockIndex.end())
        return false;
    BlockHeader* pHeader = HeaderOf(pBlock);
    const int32_t iIndex = pHeader->m_iIndex;
    // The header and the table must point at each other before anything is released.
    if (iIndex < 0 || iIndex >= m_iBlockCount || m_Blocks[static_cast<size_t>(iIndex)] != pHeader)
        return false;
    // The hash is reached through the record, so it has to go while the record is still readable.
    // The pairs are a separate block and stay with the caller.
    if (pHeader->m_iKind == 1)
        FreeHash(static_cast<GSDictionary*>(pBlock));
    ++m_uBreakEpoch;
    InvalidateLookups();
    m_BlockIndex.erase(it);
    pHeader->m_iIndex = -1;
    std::free(pHeader);

    --m_iBlockCount;
    if (iIndex == m_iBlockCount)
    {
        m_Blocks[static_cast<size_t>(iIndex)] = nullptr;
        return true;
    }
    BlockHeader* pMoved = static_cast<BlockHeader*>(m_Blocks[static_cast<size_t>(m_iBlockCount)]);
    m_Blocks[static_cast<size_t>(iIndex)] = pMoved;
    m_Blocks[static_cast<size_t>(m_iBlockCount)] = nullptr;
    if (pMoved->m_iIndex != m_iBlockCount)
        return false;
    pMoved->m_iIndex = iIndex;
    // The address one header past pMoved is the block itself, which is the key used by AllocBlock.
    m_BlockIndex[pMoved + 1] = iIndex;
    return true;
}

// Deletes the nodes but keeps the bucket array, so ReindexDictionary can fill it again with
// HashInsert.
void GSInterpreter::ClearHashChains(GSDictHash* pHash)
{
    for (int32_t b = 0; b < pHash->m_iBucketCount; ++b)
    {
        GSDictHashNode* pNode = pHash->m_ppBuckets[b];
        while (pNode)
        {
            GSDictHashNode* pNext = pNode->m_pNext;
            delete pNode;
            pNode = pNext;
        }
        pHash->m_ppBuckets[b] = nullptr;
    }
}

// The hash comes from new, not from AllocBlock, so the block table knows nothing of it. Clearing
// the pointer makes a second call harmless, as when AddDictionary calls this and then FreeBlock on
// the same record.
void GSInterpreter::FreeHash(GSDictionary* pDict)
{
    GSDictHash* pHash = pDict->m_pHash;
    if (!pHash)
        return;
    ClearHashChains(pHash);
    delete[] pHash->m_ppBuckets;
    delete pHash;
    pDict->m_pHash = nullptr;
}

void GSInterpreter::FreeAll()
{
    for (int32_t i = 0; i < m_iBlockCount; ++i)
    {
        BlockHeader* pHeader = static_cast<BlockHeader*>(m_Blocks[static_cast<size_t>(i)]);
        if (!pHeader || pHeader->m_iIndex != i)
            continue;
        if (pHeader->m_iKind == 1)
            FreeHash(reinterpret_cast<GSDictionary*>(pHeader + 1));
        pHeader->m_iIndex = -1;
        std::free(pHeader);
    }
    // The table keeps its storage and its capacity for the blocks of a reset
    // interpreter: only the used slots are emptied.
    std::fill_n(m_Blocks.begin(), m_iBlockCount, nullptr);
    m_BlockIndex.clear();
    m_iBlockCount = 0;
    // Slot 0 stays as a filler, so the next handle gets index 1 and cannot be confused with 0, the
    // failure value of NewHandle.
    m_Handles.assign(1, HandleSlot());
    m_uHandleCount = 1;
    m_FreeHandles.clear();
    m_uFreeHead = 0;
    m_SharedElements.clear();
}

// Takes the slot that has been free the longest, since ReleaseHandle appends at the back and this
// reads from the front. That puts off the reuse of an index. Returns 0 when no index is left.
uint32_t GSInterpreter::NewHandle(void* pRecord, uint8_t uKind, int32_t iCapacity)
{
    uint32_t uIndex;
    if (m_uFreeHead < m_FreeHandles.size())
    {
        uIndex = m_FreeHandles[m_uFreeHead++];
        // Drops the consumed front only when it is over half the list, so the copying stays rare:
        // with 5000 of 9000 entries used, 4000 are moved down.
        if (m_uFreeHead > 4096 && m_uFreeHead * 2 > m_FreeHandles.size())
        {
            m_FreeHandles.erase(m_FreeHandles.begin(), m_FreeHandles.begin() + static_cast<std::ptrdiff_t>(m_uFreeHead));
            m_uFreeHead = 0;
        }
    }
    else
    {
        if (m_Handles.size() > kHandleIndexMask)
            return 0;
        uIndex = static_cast<uint32_t>(m_Handles.size());
        m_Handles.emplace_back();
        m_uHandleCount = static_cast<uint32_t>(m_Handles.size());
    }
    // The reference is taken after emplace_back, which may move the slots.
    HandleSlot& s = m_Handles[uIndex];
    s.m_pRecord = pRecord;
    // The tag holds the generation above the low 8 bits and the kind within them: generation 3
    // with GS_ARRAY is 0x306. The generation outlives the release and goes into the new handle.
    const uint32_t uGeneration = s.m_uTag >> 8;
    s.m_uTag = (uGeneration << 8) | uKind;
    s.m_iCapacity = iCapacity;
    return (uGeneration << kHandleIndexBits) | uIndex;
}

// Empties the slot but not the record. The handle is not checked here, so callers resolve it
// first, as FreeObject does.
void GSInterpreter::ReleaseHandle(uint32_t h)
{
    ++m_uBreakEpoch;
    InvalidateLookups();
    const uint32_t uIndex = h & kHandleIndexMask;
    HandleSlot& s = m_Handles[uIndex];
    s.m_pRecord = nullptr;
    // The next generation makes handles still held by scripts differ from the one given out later
    // for this index; the mask wraps it to 0.
    s.m_uTag = (((s.m_uTag >> 8) + 1) & kGenerationMask) << 8;   // free: kind 0
    m_FreeHandles.push_back(uIndex);
}

// Builds an array from two blocks, the record and its elements. An empty array has no element
// block and a null pointer. A null object means failure, with everything allocated so far given
// back.
GSObject GSInterpreter::AddArray(int64_t iCount)
{
    // At 8 bytes a value the limit is 33554432 elements, which also keeps the byte count and the
    // 32-bit m_iCount in range.
    if (iCount < 0 || iCount > kMaxBlockSize / int64_t(sizeof(GSObject)))
        return GSObject();
    GSArray* pArray = static_cast<GSArray*>(AllocBlock(sizeof(GSArray), 0));
    if (!pArray)
        return GSObject();
    GSObject* pElements = nullptr;
    if (iCount > 0)
    {
        pElements = static_cast<GSObject*>(AllocBlock(iCount * int64_t(sizeof(GSObject)), 0));
        if (!pElements)
        {
            FreeBlock(pArray);
            return GSObject();
        }
        for (int64_t i = 0; i < iCount; ++i)
            new (&pElements[i]) GSObject();
    }
    pArray->m_pElements = pElements;
    pArray->m_iCount = static_cast<int32_t>(iCount);
    pArray->m_iHits = 0;
    pArray->m_iMs = 0;
    pArray->m_uSerial = m_uNextSerial++;
    const uint32_t h = NewHandle(pArray, GS_ARRAY, 0);
    if (!h)
    {
        FreeBlock(pElements);
        FreeBlock(pArray);
        return GSObject();
    }
    return GSObject(GS_ARRAY, h);
}

// Makes a second record over the first iCount elements of the owner, so a write through one array
// shows in the other. The count is not compared with the owner's; the caller must keep it within
// that.
GSObject GSInterpreter::ShareArray(const GSObject& owner, int32_t iCount)
{
    GSArray* pOwner = GetArray(owner);
    if (!pOwner)
        return GSObject();
    GSObject* pElements = iCount > 0 ? pOwner->m_pElements : nullptr;
    if (pElements)
    {
        try
        {
            // Counts the users beyond the first; a new entry starts at 0 and becomes 1. It is done
            // before AddArray so that a failure there can be undone with ReleaseElements.
            ++m_SharedElements[pElements];
        }
        catch (const std::bad_alloc&)
        {
            return GSObject();
        }
    }
    const GSObject array = AddArray(0);
    GSArray* pArray = GetArray(array);
    if (!pArray)
    {
        if (pElements)
            ReleaseElements(pElements);
        return GSObject();
    }
    pArray->m_pElements = pElements;
    pArray->m_iCount = iCount;
    return array;
}

// Gives up one user of an element block. With an owner and two shares the entry is 2: two releases
// bring it to 0 and erase it, and the third finds no entry and frees the block. The order of the
// users does not matter.
bool GSInterpreter::ReleaseElements(GSObject* pElements)
{
    auto it = m_SharedElements.find(pElements);
    if (it == m_SharedElements.end())
        return FreeBlock(pElements);
    if (--it->second == 0)
        m_SharedElements.erase(it);
    return true;
}

GSObject GSInterpreter::NewString(int64_t iCapacity)
{
    // The largest capacity is 134217726: with two extra units of 2 bytes each it fills the block
    // limit of 268435456 bytes exactly.
    if (iCapacity < 0 || iCapacity > kMaxBlockSize / 2 - 2)
        return GSObject();
    char16_t* pText = static_cast<char16_t*>(AllocBlock((iCapacity + 2) * 2, 0));
    if (!pText)
        return GSObject();
    // Capacity 3 takes 5 units: 0 to 3 are zeroed, which leaves room for a terminator after full
    // text, and unit 4 gets the marker.
    std::memset(pText, 0, static_cast<size_t>(iCapacity + 1) * 2);
    pText[iCapacity + 1] = 1;   // capacity marker
    const uint32_t h = NewHandle(pText, GS_STRING, static_cast<int32_t>(iCapacity));
    if (!h)
    {
        FreeBlock(pText);
        return GSObject();
    }
    return GSObject(GS_STRING, h);
}

// Frees one object without what it contains; FreeRecursive does that. The record is resolved
// before ReleaseHandle, because the handle no longer names it afterwards. Types without a block
// return false.
bool GSInterpreter::FreeObject(uint32_t uType, uint32_t uValue)
{
    switch (uType & GS_TYPEMASK)
    {
    case GS_ARRAY:
    {
        GSArray* pArray = GetArray(uValue);
        if (!pArray)
            return false;
        bool bOk = true;
        if (pArray->m_pElements)
            bOk = ReleaseElements(pArray->m_pElements);
        ReleaseHandle(uValue);
        // FreeBlock stands first so that the record is freed even when releasing the elements
        // failed.
        return FreeBlock(pArray) && bOk;
    }
    case GS_DICT:
    {
        GSDictionary* pDict = GetDict(uValue);
        if (!pDict)
            return false;
        bool bOk = true;
        if (pDict->m_pPairs)
            bOk = FreeBlock(pDict->m_pPairs);
        ReleaseHandle(uValue);
        return FreeBlock(pDict) && bOk;
    }
    case GS_STRING:
    {
        char16_t* pText = GetString(uValue);
        if (!pText)
            return false;
        ReleaseHandle(uValue);
        return FreeBlock(pText);
    }
    default:
        return false;
    }
}

// Frees an object and all it reaches, using the free part of the operand stack as the work list.
// The stack grows downward: with the top at 100 the root goes to 99 and its children to 98 and 97.
void GSInterpreter::FreeRecursive(uint32_t uType, uint32_t uValue)
{
    const int32_t iEnd = m_iOpTop;
    std::unordered_set<uint64_t> collected;
    auto collect = [&](const GSObject& o) {
        const uint32_t c = o.Code();
        if (c < GS_ARRAY || c > GS_STRING)
            return;
        const uint64_t key = (uint64_t(o.m_uType) << 32) | o.m_uValue;
        if (collected.count(key))
            return;
        const int32_t iBefore = m_iOpTop;
        PushObject(o);
        // An unchanged top means the push was refused, so the object is not marked as collected.
        if (m_iOpTop != iBefore)
            collected.insert(key);
    };
    collect(GSObject(uType, uValue));
    // The collected objects lie between the top and the end mark; expand each once.
    for (int32_t iNext = iEnd - 1; iNext >= m_iOpTop; --iNext)
    {
        const GSObject o = m_pOpStack[iNext];
        if (GSArray* pArray = GetArray(o))
        {
            for (int32_t i = 0; i < pArray->m_iCount; ++i)
                collect(pArray->m_pElements[i]);
        }
        else if (GSDictionary* pDict = GetDict(o))
        {
            // Pairs with a null key are unused. Only values are followed, not keys.
            for (int32_t i = 0; i < pDict->m_iCapacity; ++i)
                if (pDict->m_pPairs[i].m_Key.Code() != GS_NULL)
                    collect(pDict->m_pPairs[i].m_Value);
        }
    }
    // Freeing waits until everything is collected, since expanding an array or dictionary reads
    // its blocks. Popping brings the top back to where it was on entry.
    while (m_iOpTop < iEnd)
    {
        const GSObject o = m_pOpStack[m_iOpTop++];
        if (!FreeObject(o.m_uType, o.m_uValue))
            RaiseErrorCode(14);
    }
}

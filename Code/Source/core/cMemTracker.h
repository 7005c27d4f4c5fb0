// A diagnostic allocator: every block carries a guarded header and stays in a
// list of live blocks, so reports can find damaged headers, words still holding
// the fill pattern and blocks allocated after a given point.
#pragma once

#include <cstdint>
#include <cstddef>

class cMemTracker
{
public:
    static constexpr uint32_t kGuard = 0x7E57C0DE;

    struct BlockHeader
    {
        uint32_t m_uGuard;
        uint32_t m_uSize;
        uint32_t m_uKind;
        int32_t m_iAllocationNumber;
        BlockHeader* m_pPrev;
        BlockHeader* m_pNext;
    };

    static cMemTracker* Instance();

    int32_t NextAllocationNumber() { return ++m_iAllocationNumber; }
    void* Allocate(size_t uSize, uint32_t uKind);
    void Free(void* pUser);
    uint32_t SizeOf(const void* pUser) const;
    BlockHeader* HeaderOf(const void* pUser) const;
    static bool KindsMatch(uint32_t uAllocKind, uint32_t uReleaseKind);
    // True when damage was found (and reported).
    bool Validate(const char16_t* pReportName);
    void CheckForUninitialisedValues(const char16_t* pReportName);
    void DumpFrom(const char16_t* pReportName, int32_t iAllocationNumber);

    uint32_t HeaderSize() const { return m_uHeaderSize; }
    uint32_t PatternA() const { return m_uPatternA; }
    uint32_t PatternB() const { return m_uPatternB; }
    uint32_t BytesTotal() const { return m_uBytesTotal; }
    uint32_t BytesInUse() const { return m_uBytesInUse; }
    uint32_t BytesPeak() const { return m_uBytesPeak; }
    int32_t AllocationNumber() const { return m_iAllocationNumber; }
    BlockHeader* Head() const { return m_pHead; }

private:
    cMemTracker();

    uint32_t m_uHeaderSize = 1;
    uint32_t m_uPatternA = 0;
    uint32_t m_uPatternB = 0;
    uint32_t m_uBytesTotal = 0;
    uint32_t m_uBytesInUse = 0;
    uint32_t m_uBytesPeak = 0;
    int32_t m_iAllocationNumber = 0;
    BlockHeader* m_pHead = nullptr;
};

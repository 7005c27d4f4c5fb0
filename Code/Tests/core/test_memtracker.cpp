// The debug memory tracker.
#include "ScriptFixture.h"

#include "core/cMemTracker.h"

TEST_F(ScriptTest, MemTrackerCountsBlocksAndDumpsFromANumber)
{
    cMemTracker* pTracker = cMemTracker::Instance();
    EXPECT_EQ(pTracker->HeaderSize(), 32u);
    EXPECT_NE(pTracker->PatternA(), pTracker->PatternB());

    // The tracker is shared, so later counts are compared with what was already in use.
    const uint32_t uInUse = pTracker->BytesInUse();
    // The first argument is the size. A request for 0 bytes counts as 1, and the header is not
    // part of the count.
    void* pOne = pTracker->Allocate(0, 1);
    EXPECT_EQ(pTracker->SizeOf(pOne), 1u);
    EXPECT_EQ(pTracker->BytesInUse(), uInUse + 1);
    pTracker->Free(nullptr);
    EXPECT_EQ(pTracker->BytesInUse(), uInUse + 1);

    const int32_t iFrom = pTracker->NextAllocationNumber();
    void* pA = pTracker->Allocate(8, 2);
    pTracker->NextAllocationNumber();
    void* pB = pTracker->Allocate(16, 16);
    pTracker->DumpFrom(u"dump.txt", iFrom);
    EXPECT_EQ(ReadUserFile("dump.txt"), "\n\n");
    // Only NextAllocationNumber moves the number on; the two Allocate calls leave it alone.
    EXPECT_EQ(pTracker->AllocationNumber(), iFrom + 1);
    EXPECT_FALSE(pTracker->Validate(u"validate.txt"));

    EXPECT_TRUE(cMemTracker::KindsMatch(4, 64));
    EXPECT_TRUE(cMemTracker::KindsMatch(32, 256));
    EXPECT_FALSE(cMemTracker::KindsMatch(1, 64));

    for (void* p : {pOne, pA, pB})
        pTracker->Free(p);
    EXPECT_EQ(pTracker->BytesInUse(), uInUse);
    // The peak stays after the blocks are freed: 1 + 8 + 16 = 25 bytes were held at once.
    EXPECT_GE(pTracker->BytesPeak(), uInUse + 25);
}

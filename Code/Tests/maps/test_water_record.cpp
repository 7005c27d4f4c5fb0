// The map's deep water record: versions 1 and 2, the rivers and patches in it, and
// the checks that make a bad record fail instead of being misread.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "terrain/ter_DeepWaterRecord.h"

namespace
{
// Builds a small deep water record, saves it to bytes and checks what loading those bytes gives
// back. One sample record feeds the byte tests, which load its saved form unchanged, cut down to
// version 1, or with a single value damaged. The patch grid size is passed to both Save and Load,
// so the two calls must agree on it. The last test leaves the bytes aside and adds, deletes and
// swaps rivers in memory.
constexpr int32_t kN = 2;  // 16 x 16 tiles

cDeepWaterRecord SampleRecord()
{
    cDeepWaterRecord r;
    // Each parameter gets its own value, so a shifted or swapped one shows up: parameter 7 is 107,
    // which the version 1 test looks for.
    for (int32_t i = 0; i < cDeepWaterRecord::kParameterCount; ++i)
        r.m_Parameters[i] = uint32_t(100 + i);
    r.m_iRiverCount = 2;
    r.m_Rivers[0].AppendSegment({0, 0}, {10, 0});
    r.m_Rivers[1].m_fWidth = 12.0f;
    r.m_Rivers[1].AppendSegment({5, 5}, {0, 10});
    r.m_Rivers[1].AppendSegment({50, 80}, {0, 10});
    r.m_SharedIndices = {0, 9, 1, 10};
    r.m_Patches.resize(kN * kN);
    r.m_Patches[0].hasOcean = true;
    r.m_Patches[0].ocean.indices = {0, 1, 2};
    r.m_Patches[0].ocean.positions.resize(3);
    r.m_Patches[0].ocean.positions[2].v[1] = 4.5f;
    r.m_Patches[0].ocean.alphas = {0, 128, 255};
    sRiverPatchRecord rp;
    rp.river = 1;
    rp.patch.full = true;
    // A full patch of 8 x 8 tiles has 9 x 9 = 81 corners, so every vertex array here needs 81
    // entries.
    rp.patch.positions.resize(81);
    rp.patch.alphas.assign(81, 200);
    rp.patch.foam.assign(81, 0.25f);
    rp.patch.u.assign(81, 1.5f);
    rp.patch.v.assign(81, -2.0f);
    r.m_Patches[3].rivers.push_back(rp);
    r.m_Patches[2].hasOcean = true;  // partial without triangles: the record ends after the count
    // 16 rows of 2 bytes give one bit for each of the 16 x 16 tiles.
    r.m_TileBitmap.assign(16 * 2, 0);
    r.m_TileBitmap[5] = 0x81;
    return r;
}

std::vector<uint8_t> Bytes(const cDeepWaterRecord& r)
{
    cByteWriter w;
    r.Save(w, kN);
    return w.Take();
}
}  // namespace

TEST(DeepWaterRecord, SavesAndLoadsTheSameBytes)
{
    const std::vector<uint8_t> bytes = Bytes(SampleRecord());
    cByteReader in(bytes.data(), bytes.size());
    cDeepWaterRecord back;
    std::string error;
    ASSERT_TRUE(back.Load(in, kN, &error)) << error;
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.m_iRiverCount, 2);
    EXPECT_EQ(back.m_Rivers[1].GetSegmentCount(), 2);
    EXPECT_EQ(back.m_Rivers[1].m_fWidth, 12.0f);
    EXPECT_EQ(back.m_Patches[3].rivers.at(0).patch.u.at(80), 1.5f);
    EXPECT_EQ(back.m_Patches[0].ocean.positions.at(2).v[1], 4.5f);
    EXPECT_TRUE(back.m_Patches[2].hasOcean);
    EXPECT_TRUE(back.m_Patches[2].ocean.positions.empty());
    EXPECT_EQ(back.m_TileBitmap.at(5), 0x81);
    // Saving the loaded record again also covers the stored fields that are not compared one by
    // one above.
    EXPECT_EQ(Bytes(back), bytes);
}

TEST(DeepWaterRecord, VersionOneReadsEightParametersAndSavesAsVersionTwo)
{
    std::vector<uint8_t> v2 = Bytes(SampleRecord());
    // Version 1 is the version number and 8 parameters, 4 + 32 bytes. The next line skips
    // parameters 8 to 11 and goes on at offset 52 with the river count.
    std::vector<uint8_t> v1(v2.begin(), v2.begin() + 4 + 32);
    v1.insert(v1.end(), v2.begin() + 4 + 48, v2.end());
    PutLE32(v1.data(), 1);
    cByteReader in(v1.data(), v1.size());
    cDeepWaterRecord back;
    ASSERT_TRUE(back.Load(in, kN));
    EXPECT_EQ(back.m_Parameters[7], 107u);
    for (int32_t i = 8; i < 12; ++i)
        EXPECT_EQ(back.m_Parameters[i], 4u) << i;
    const std::vector<uint8_t> again = Bytes(back);
    EXPECT_EQ(GetLE32(again.data()), 2u);
    EXPECT_EQ(again.size(), v2.size());
}

TEST(DeepWaterRecord, BadRecordsFailTheLoad)
{
    const std::vector<uint8_t> good = Bytes(SampleRecord());
    // Offsets into the sample: version 0, river count 52, the first river 56.
    const size_t riverBytes0 = 20 + 32, riverBytes1 = 20 + 64;
    // Each river takes 20 bytes plus 32 per segment, 52 and 84 here, so the shared indices start
    // at 56 + 52 + 84 = 192. Their count takes 4 bytes and the four 16-bit indices 8, which puts
    // the first patch at 204.
    const size_t shared = 56 + riverBytes0 + riverBytes1;
    const size_t patch0 = shared + 4 + 8;
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        int width;  // bytes to overwrite: 4 or 1; 0 cuts the record at `at`
    };
    // Each row damages one value of a good record, so the load has a single reason to fail. The
    // bad index, for instance, turns the third index from 2 into 9 while the patch has three
    // vertices.
    const Case cases[] = {
        {"unknown version", 0, 3, 4},
        {"five rivers", 52, 5, 4},
        {"65 segments", 56 + 16, 65, 4},
        {"shared strip longer than the record", shared, 100000, 4},
        {"bad ocean flag", patch0, 2, 1},
        {"more river patches than rivers", patch0 + 1, 3, 4},
        {"index outside the vertices", patch0 + 5 + 1 + 2 + 4, 9, 1},
        {"triangles not whole", patch0 + 5 + 1, 2, 1},
        {"cut in the tile bitmap", good.size() - 1, 0, 0},
        {"cut in the rivers", 60, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        if (c.width == 4)
            PutLE32(bytes.data() + c.at, c.value);
        else if (c.width == 1)
            bytes[c.at] = uint8_t(c.value);
        else
            bytes.resize(c.at);
        cByteReader in(bytes.data(), bytes.size());
        cDeepWaterRecord back;
        std::string error;
        EXPECT_FALSE(back.Load(in, kN, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The cut in the tile bitmap comes after the rivers and patches, so these two checks show
        // that a late failure keeps nothing of them.
        EXPECT_EQ(back.m_iRiverCount, 0) << c.what;
        EXPECT_TRUE(back.m_Patches.empty()) << c.what;
    }
    // A river patch of a river that is not there.
    cDeepWaterRecord r = SampleRecord();
    r.m_Patches[3].rivers[0].river = 1;
    // One river patch does not exceed a count of one river, so the count check passes and the
    // river number 1 itself has to be refused.
    r.m_iRiverCount = 1;
    r.m_Patches[3].rivers[0].patch.full = true;
    const std::vector<uint8_t> bytes = Bytes(r);
    cByteReader in(bytes.data(), bytes.size());
    cDeepWaterRecord back;
    EXPECT_FALSE(back.Load(in, kN));
}

TEST(DeepWaterRecord, RiverListOperations)
{
    cDeepWaterRecord r;
    for (int32_t i = 0; i < 4; ++i)
    {
        ASSERT_EQ(r.AddRiver(), i);
        r.GetRiver(i)->m_fSpeed = float(10 + i);
    }
    EXPECT_EQ(r.GetRiver(0)->m_fWidth, 12.0f);
    EXPECT_EQ(r.GetRiver(0)->m_fTextureScale, 1.0f);
    EXPECT_EQ(r.AddRiver(), -1);
    EXPECT_EQ(r.m_iRiverCount, 4);
    // Deleting the last river moves nothing, while deleting the first moves the others down:
    // speeds 10, 11, 12, 13 become 10, 11, 12 and then 11, 12.
    ASSERT_TRUE(r.DeleteRiver(3));
    ASSERT_TRUE(r.DeleteRiver(0));
    EXPECT_EQ(r.m_iRiverCount, 2);
    EXPECT_EQ(r.GetRiver(0)->m_fSpeed, 11.0f);  // former rivers 1 and 2
    EXPECT_EQ(r.GetRiver(1)->m_fSpeed, 12.0f);
    EXPECT_EQ(r.GetRiver(2), nullptr);
    EXPECT_FALSE(r.DeleteRiver(2));
    EXPECT_FALSE(r.SwapRivers(0, 2));
    ASSERT_TRUE(r.SwapRivers(0, 1));
    EXPECT_EQ(r.GetRiver(0)->m_fSpeed, 12.0f);
}

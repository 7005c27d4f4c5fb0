// The parcel region records of the kingdom map: which parcels lie on the map and
// in what order, the scenario rows, the knight starts, the castle facing, the
// random tile near the centre and the per-game chunk.
#include <cmath>

#include "HousesFixture.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "houses/cVassalSystem.h"

namespace
{
using ParcelRegionsTest = HousesTest;

cParcelRegionlist& Records() { return *GetParcelRegionlist(); }
}  // namespace

TEST_F(ParcelRegionsTest, TheActiveListRunsFromTheHighestParcelDown)
{
    Records().Reset();
    int32_t tiles[kParcelRegionCount] = {};
    EXPECT_EQ(Records().UpdateHighestParcelID(tiles), -1);
    Records().MarkParcelsOnMap(tiles);
    EXPECT_TRUE(Records().GetActive().empty());
    EXPECT_EQ(Records().GetHighestParcelId(), -1);

    tiles[0] = tiles[4] = tiles[17] = tiles[9] = 3;
    Records().MarkParcelsOnMap(tiles);
    EXPECT_EQ(Records().GetActive(), (std::vector<int32_t>{17, 9, 4}));
    EXPECT_EQ(Records().GetHighestParcelId(), 17);
    EXPECT_FALSE(Records().Get(0)->IsUsed());  // record 0 is never on the map

    Records().ClearUnusedParcelIDs();
    EXPECT_EQ(Records().Get(5)->m_iParcelId, -1);
    EXPECT_EQ(Records().Get(9)->m_iParcelId, 9);
    Records().Reset();
    EXPECT_EQ(Records().Get(5)->m_iParcelId, 5);
    EXPECT_FALSE(Records().Get(9)->IsUsed());
}

// Every record writes a row of the same cells; a start vassal the vassal system
// no longer offers leaves his cell empty.
TEST_F(ParcelRegionsTest, AStartVassalNoLongerAvailableStillWritesAFullRow)
{
    Records().Reset();
    cParcelRegion& r = *Records().Get(1);
    r.m_iStartVassal = 77;
    r.m_iDevelopment = 5, r.m_iFood = 6, r.m_iMilitary = 1, r.m_iEconomic = 2, r.m_iSocial = 3, r.m_iFarm = 4;
    r.m_iCastleConstruction = 9;
    Records().Get(2)->SetCastleName(u"Castle_Starter.cas");
    Records().AddKnightStart({12, 3, 4});
    std::u16string rows;
    Records().WriteScenarioRecords(rows);
    EXPECT_NE(rows.find(u"PARCEL_INFO\t1\t\t5\t6\t1\t2\t3\t4\t9\tNO_CASTLE_HERE\t\n"), std::u16string::npos);
    EXPECT_NE(rows.find(u"PARCEL_INFO\t2\t\t0\t0\t0\t0\t0\t0\t0\tCastle_Starter.cas\t\n"), std::u16string::npos);
    EXPECT_NE(rows.find(u"PARCEL_INFO\t499\t"), std::u16string::npos);
    EXPECT_TRUE(rows.ends_with(u"KNIGHT_STARTS\t12\t3\t4\t\n"));
}

TEST_F(ParcelRegionsTest, AKnightStartAddedTwiceIsKeptOnce)
{
    Records().Reset();
    Records().AddKnightStart({5, 1, 2});
    Records().AddKnightStart({5, 1, 2});
    Records().AddKnightStart({6, 7, 8});
    EXPECT_EQ(Records().GetKnightStartCount(), 2);
    Records().RemoveKnightStart({9, 9, 9});
    EXPECT_EQ(Records().GetKnightStartCount(), 2);
    Records().RemoveKnightStart({5, 1, 2});
    ASSERT_EQ(Records().GetKnightStartCount(), 1);
    EXPECT_EQ(Records().GetKnightStart(0)->m_iVassalID, 6);
    EXPECT_EQ(Records().FindKnightStart(5), nullptr);

    // A KNIGHT_STARTS row read cell by cell adds a start at each third cell.
    cKnightStart cells;
    const char16_t* row[] = {u"8", u"10", u"11", u"9", u"-1", u"4"};
    for (int32_t k = 1; k <= 6; ++k)
        cells.SetCell(row[k - 1], k);
    ASSERT_NE(Records().FindKnightStart(9), nullptr);
    EXPECT_EQ(Records().FindKnightStart(8)->m_iY, 11);
    EXPECT_EQ(Records().FindKnightStart(9)->m_iX, -1);
    Records().Reset();
    EXPECT_EQ(Records().GetKnightStartCount(), 0);
}

TEST_F(ParcelRegionsTest, CastleFacingLooksFromTheCastleSiteToThePlacedSite)
{
    constexpr float kPi = 3.14159265f;
    const struct
    {
        int32_t dx, dy;
        float facing;
    } kCases[] = {
        {0, 3, 0.0f},  // straight below
        {0, 0, kPi},   // on the site itself
        {0, -2, kPi},
        {2, 0, std::atan2(0.0f, -2.0f) + kPi},
        {-1, 1, std::atan2(1.0f, 1.0f) + kPi},
    };
    cParcelRegion& r = *Records().Get(3);
    r.SetCastleSite(0, 20, 20);
    for (const auto& c : kCases)
    {
        r.m_Placed[0] = 20 + c.dx, r.m_Placed[1] = 20 + c.dy;
        EXPECT_FLOAT_EQ(r.GetCastleFacing(), c.facing) << c.dx << "," << c.dy;
    }
}

// The footprints follow the size codes; a code above 2 is stored as 2.
TEST_F(ParcelRegionsTest, SizeCodesGiveFootprintsOfFourOrFiveTiles)
{
    cParcelRegion& r = *Records().Get(4);
    for (const auto& [code, stored, side] : {std::tuple{0, 0, 4}, {1, 1, 5}, {2, 2, 5}, {7, 2, 5}})
    {
        r.SetSeedTile(code, 10, 10);
        EXPECT_EQ(r.m_uSeedSize, stored);
        EXPECT_TRUE(r.IsInSeedFootprint(10 + side - 1, 10 + side - 1));
        EXPECT_FALSE(r.IsInSeedFootprint(10 + side, 10));
        EXPECT_FALSE(r.IsInSeedFootprint(9, 10));
    }
    r.ClearSeedTile();
    EXPECT_FALSE(r.IsInSeedFootprint(10, 10));
}

// A parcel without a qualifying tile gives up after a bounded number of draws
// and answers its centre tile.
TEST_F(ParcelRegionsTest, TheRandomTileNearTheCentreEndsAtTheCentreWithoutATile)
{
    cParcelRegion& r = *Records().Get(6);
    r.m_iParcelId = 6;
    r.m_uFlags = PARCEL_REGION_ON_MAP;
    r.SetSeedTile(0, 30, 40);
    int32_t x = 0, y = 0;
    r.GetRandomTileNearCenter(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

// The per-game chunk carries the state of every record and the active list in
// order; a bad active ID fails it and leaves the list as it was.
TEST_F(ParcelRegionsTest, TheGameChunkCarriesTheRecordsAndTheActiveList)
{
    int32_t tiles[kParcelRegionCount] = {};
    tiles[3] = tiles[8] = 1;
    Records().MarkParcelsOnMap(tiles);
    cParcelRegion& r = *Records().Get(8);
    r.SetSeedTile(1, 4, 5);
    r.SetCastleSite(2, 6, 7);
    r.m_Placed[0] = 8, r.m_Placed[1] = 9;
    r.m_uRegionID = 12;
    r.m_iStartVassal = 33, r.m_iDevelopment = 2, r.m_iFarm = 4;
    r.m_iCastleConstruction = 50;  // not part of the chunk
    cByteWriter out;
    Records().SaveGameState(out);
    std::vector<uint8_t> bytes = out.Take();

    auto list = std::make_unique<cParcelRegionlist>();
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list->LoadGameState(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(list->GetActive(), (std::vector<int32_t>{8, 3}));
    EXPECT_EQ(list->GetHighestParcelId(), 8);
    const cParcelRegion& back = *list->Get(8);
    EXPECT_EQ(back.m_Castle[1], 7);
    EXPECT_EQ(back.m_uCastleSize, 2);
    EXPECT_EQ(back.m_Placed[1], 9);
    EXPECT_EQ(back.GetRegionID(), 12);
    EXPECT_EQ(back.m_iStartVassal, 33);
    EXPECT_EQ(back.m_iFarm, 4);
    EXPECT_EQ(back.m_iCastleConstruction, 0);

    // Each record is 61 bytes after the version and the highest ID; a chunk that
    // fails anywhere leaves the list as it was.
    constexpr size_t kRecord8 = 8 + 8 * 61;
    struct sCase
    {
        const char* what;
        size_t at;       // the two bytes changed (or where the chunk is cut)
        uint16_t value;  // little-endian
        bool cut;
    };
    const sCase cases[] = {
        {"active ID 500", bytes.size() - 4, 500, false},
        {"record 8 claims ID 9", kRecord8 + 1, 9, false},
        {"record 8's castle site off the largest map", kRecord8 + 7 + 9 + 1, 0x7F, false},
        {"record 8's placed site off the largest map", kRecord8 + 7 + 18 + 1, 0x7F, false},
        {"cut inside record 8", kRecord8 + 30, 0, true},
        {"cut inside the active list", bytes.size() - 2, 0, true},
    };
    for (const sCase& c : cases)
    {
        std::vector<uint8_t> bad = bytes;
        if (c.cut)
            bad.resize(c.at);
        else
            PutLE16(bad.data() + c.at, c.value);
        cByteReader in2(bad.data(), bad.size());
        EXPECT_FALSE(list->LoadGameState(in2)) << c.what;
        EXPECT_EQ(list->GetActive(), (std::vector<int32_t>{8, 3})) << c.what;
        EXPECT_EQ(list->Get(8)->m_Placed[1], 9) << c.what;
        EXPECT_EQ(list->Get(8)->m_iStartVassal, 33) << c.what;
    }
}

TEST_F(ParcelRegionsTest, ScriptOperatorsResetAndClearTheRecords)
{
    GSInterpreter* p = gGame.GetInterpreter();
    if (!p)
        p = gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    Records().Get(5)->m_uFlags = PARCEL_REGION_ON_MAP;
    Records().Get(5)->SetSeedTile(0, 3, 3);
    Records().AddKnightStart({1, 2, 3});
    ASSERT_TRUE(p->ExecuteString(u"parcelregion_reset"));
    EXPECT_FALSE(Records().Get(5)->IsUsed());
    EXPECT_EQ(Records().Get(5)->m_iParcelId, 5);
    EXPECT_EQ(Records().Get(5)->m_Seed[0], 3);  // the sites stay
    EXPECT_EQ(Records().GetKnightStartCount(), 0);
    ASSERT_TRUE(p->ExecuteString(u"parcelregion_clear"));
    EXPECT_EQ(Records().Get(5)->m_Seed[0], -1);
    ASSERT_TRUE(p->ExecuteString(u"parcelregion_checkonmap"));
    EXPECT_EQ(p->TakeErrorCode(), 0);
}

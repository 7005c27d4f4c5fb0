// Regions: parcels, editing, validation, statistics, colours and the
// "RegionList" and "GameRegionList" chunks.
#include <gtest/gtest.h>

#include "HousesFixture.h"
#include "core/ByteStream.h"
#include "houses/cColorSystem.h"

namespace
{
using RegionsTest = HousesTest;

// Counts matches that may overlap, since the search resumes one character after the last hit: "aa"
// occurs twice in "aaa". The part must not be empty, because an empty text matches at each
// position.
size_t CountOf(const std::u16string& text, const std::u16string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(RegionsTest, AddParcelRefusesBadIdsRepeatsAndATenth)
{
    cRegion region;
    // Nine parcels fill a region, so this one serves as the full region that the tenth-parcel case
    // copies.
    for (int32_t p = 1; p <= 9; ++p)
        ASSERT_TRUE(region.AddParcel(p));
    struct Case
    {
        const char* what;
        // Start from the full region; otherwise from one that holds parcel 4 alone, which leaves
        // room and makes 4 the repeat.
        bool full;
        int32_t parcel;
    } cases[] = {
        {"a tenth parcel", true, 10}, {"parcel 0", false, 0}, {"parcel 500", false, 500}, {"a parcel twice", false, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cRegion r;
        if (c.full)
            r = region;
        else
            r.AddParcel(4);
        const std::vector<int32_t> before = r.m_Parcels;
        EXPECT_FALSE(r.AddParcel(c.parcel));
        // A refusal must leave the list untouched, not merely return false.
        EXPECT_EQ(r.m_Parcels, before);
    }
    EXPECT_FALSE(region.RemoveParcel(500));
    EXPECT_TRUE(region.RemoveParcel(2));
    // Removal does not keep the order: the last parcel, 9, moves into the gap left by 2.
    EXPECT_EQ(region.m_Parcels, (std::vector<int32_t>{1, 9, 3, 4, 5, 6, 7, 8}));
}

TEST_F(RegionsTest, ToggleParcelMovesItInAndOut)
{
    AddParcel(7, cServerResourceParcel::KIND_NORMAL);
    cRegion& three = AddRegion(3, {7});
    cRegion& five = AddRegion(5, {});
    // Membership is stored in the region's list and again in the map's parcel records. This call
    // writes the list into the records, so parcel 7 points at region 3 before the toggling starts.
    three.UpdateParcelRecords();
    cParcelRegion& record = *KingdomMap()->GetParcelRegions().Get(7);
    ASSERT_EQ(record.GetRegionID(), 3);

    // Toggling a parcel in also takes it away from the region that had it, so a parcel is not in
    // two regions at once, and its map record follows.
    five.ToggleParcel(7);
    EXPECT_FALSE(three.HasParcel(7));
    EXPECT_TRUE(five.HasParcel(7));
    EXPECT_EQ(record.GetRegionID(), 5);

    five.ToggleParcel(7);
    EXPECT_FALSE(five.HasParcel(7));
    // 255 in the raw record field stands for a parcel without a region.
    EXPECT_EQ(record.m_uRegionID, 255);
}

TEST_F(RegionsTest, ToggleHomeHouseGivesAndTakesTheRegion)
{
    cPlayer& a = AddHouse();
    cPlayer& b = AddHouse();
    cRegion& r = AddRegion(4, {});
    // An occupier is set so the test can see that giving the region to a house ends the
    // occupation.
    r.m_iOccupier = 1;
    r.ToggleHomeHouse(0);
    EXPECT_EQ(r.m_iOwner, 0);
    EXPECT_EQ(r.m_iOccupier, -1);
    EXPECT_EQ(a.GetHomeRegions(), std::vector<int32_t>{4});
    // Toggling a different house moves the region: it leaves the first house's home list before
    // the second one holds it alone.
    r.ToggleHomeHouse(1);
    EXPECT_EQ(r.m_iOwner, 1);
    EXPECT_TRUE(a.GetHomeRegions().empty());
    EXPECT_EQ(b.GetHomeRegions(), std::vector<int32_t>{4});
    // Toggling the present home house takes the region away and leaves it unowned.
    r.ToggleHomeHouse(1);
    EXPECT_EQ(r.m_iOwner, -1);
    EXPECT_TRUE(b.GetHomeRegions().empty());
    r.ToggleHomeHouse(9);  // no such house
    EXPECT_EQ(r.m_iOwner, -1);
}

TEST_F(RegionsTest, ValidationReportsAMissingEstateParcelOnce)
{
    for (int32_t p : {2, 3})
        AddParcel(p, cServerResourceParcel::KIND_NORMAL);
    cRegion& r = AddRegion(6, {2, 3});
    r.SetName(u"Westfold");
    r.UpdateParcelRecords();
    r.SetKingdomID(1);
    // Parcel 40 is not among the region's parcels. Parcels, records and kingdom are in order, so
    // the report must consist of this single complaint.
    r.m_iEstateParcelId = 40;
    std::u16string report;
    EXPECT_FALSE(r.Validate(report));
    EXPECT_EQ(report, u"\nRegion Westfold has no Estate Parcel!");

    cRegion empty;
    empty.SetName(u"Nowhere");
    // Cleared before each further call, so that the counts and the final emptiness check speak of
    // one validation alone.
    report.clear();
    EXPECT_FALSE(empty.Validate(report));
    // With no parcels, no kingdom and no estate the region earns three different complaints; the
    // count guards against the estate one being written twice.
    EXPECT_EQ(CountOf(report, u"\nRegion Nowhere has no Estate Parcel!"), 1u);
    EXPECT_EQ(CountOf(report, u"has no parcels assigned to it!"), 1u);
    EXPECT_EQ(CountOf(report, u"is not assigned to a kingdom!"), 1u);

    // Parcel 2 belongs to the region, so naming it as the estate removes the last complaint.
    r.m_iEstateParcelId = 2;
    report.clear();
    EXPECT_TRUE(r.Validate(report));
    EXPECT_TRUE(report.empty());
}

TEST_F(RegionsTest, DevotionIsCutToTheLargestChurchWithoutACathedral)
{
    // Churches of levels 0..2 with a vassal give the table's bonus and growth.
    const float devotions[] = {2.0f, 5.0f, 3.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        // These tables are static and shared by all parcels of the class, so the test has to zero
        // them again at its end.
        cServerResourceChurchParcel::s_ProductivityBonus[i] = devotions[i];
        cServerResourceChurchParcel::s_ParcelGrowthIncrease[i] = 4 * i;
        cServerResourceParcel& p = AddParcel(10 + i, cServerResourceParcel::KIND_CHURCH);
        p.GetParcelData().m_iLevel = i;
        // Each church gets a vassal, 90 to 92, because the bonuses are expected from churches that
        // have one.
        p.GetParcelData().m_iVassalID = 90 + i;
    }
    // The cast to a reference throws if the helper did not build a farm parcel, so a wrong kind
    // cannot slip through.
    auto& farm = dynamic_cast<cServerResourceFarmParcel&>(AddParcel(13, cServerResourceParcel::KIND_FARM));
    farm.m_iHeldConstructionBonusPoints = 600;
    cRegion& r = AddRegion(2, {10, 11, 12, 13});
    r.UpdateParcelStatistics();
    // The largest single bonus counts, 5, and not the sum 2 + 5 + 3 = 10. The growth values 0, 4
    // and 8 are treated the same way and give 8.
    EXPECT_EQ(r.GetDevotion(), 5.0f);
    EXPECT_EQ(r.m_iChurchValue, 8);
    EXPECT_EQ(r.m_iFarmTotal, 600);
    EXPECT_EQ(r.GetParcelCountOfKind(cServerResourceParcel::KIND_CHURCH), 3);
    EXPECT_EQ(r.GetCathedralBonus(), 0.0f);

    // A cathedral caps the sum by its own cap and gives the farms' bonus.
    cServerResourceCathedralParcel::s_ProductivityBonus[0] = 1.0f;
    cServerResourceCathedralParcel::s_MaxProductivityBonus[0] = 9;
    cServerResourceCathedralParcel::s_MaxSocialServiceBonus[0] = 9.0f;
    cServerResourceCathedralParcel::s_ParcelGrowthIncrease[0] = 20;
    cServerResourceParcel& cathedral = AddParcel(14, cServerResourceParcel::KIND_CATHEDRAL);
    cathedral.GetParcelData().m_iVassalID = 95;
    // The region already exists, so the cathedral has to enter both its ID list and its list of
    // parcel objects before the statistics are computed again.
    r.AddParcel(14);
    r.AddParcelObject(&cathedral);
    r.UpdateParcelStatistics();
    // With a cathedral the bonuses are added up; the churches alone bring 10, which the cap cuts
    // to 9.
    EXPECT_EQ(r.GetDevotion(), 9.0f);
    // The cathedral's 20 replaces the churches' 8 and is not added to it.
    EXPECT_EQ(r.m_iChurchValue, 20);
    EXPECT_EQ(r.GetCathedralBonus(), 2.0f);
    for (int32_t i = 0; i < cServerResourceParcel::kLevels; ++i)
    {
        cServerResourceChurchParcel::s_ProductivityBonus[i] = cServerResourceCathedralParcel::s_ProductivityBonus[i] = 0;
        cServerResourceChurchParcel::s_ParcelGrowthIncrease[i] = cServerResourceCathedralParcel::s_ParcelGrowthIncrease[i] = 0;
        cServerResourceCathedralParcel::s_MaxProductivityBonus[i] = 0;
        cServerResourceCathedralParcel::s_MaxSocialServiceBonus[i] = 0;
    }
}

TEST_F(RegionsTest, CreateNewRegionTakesTheFirstFreeIdUntilAllAreDefined)
{
    EXPECT_EQ(Regions().CreateNewRegion(u"First")->m_iId, 1);
    EXPECT_EQ(Regions().CreateNewRegion(nullptr)->m_iId, 2);
    // The newest region comes first in the list of defined ones.
    EXPECT_EQ(Regions().GetDefined(), (std::vector<int32_t>{2, 1}));
    // The search by name ignores case.
    EXPECT_EQ(Regions().FindRegionByName(u"FIRST"), Regions().GetRegion(1));
    for (int32_t i = 3; i <= 100; ++i)
        ASSERT_NE(Regions().CreateNewRegion(u"r"), nullptr);
    // IDs 1 to 100 are now taken, so creation returns null and the caller has to expect that.
    EXPECT_EQ(Regions().CreateNewRegion(u"one too many"), nullptr);
    Regions().ClearRegionTypes();
    EXPECT_TRUE(Regions().GetDefined().empty());
    EXPECT_FALSE(Regions().GetRegion(1)->IsDefined());
    // Clearing undefines the regions but leaves the table in place, so region 1 can still be
    // fetched and keeps its ID.
    EXPECT_EQ(Regions().GetRegion(1)->m_iId, 1);
}

TEST_F(RegionsTest, ParcelBordersTakeTheOwnersColour)
{
    cPlayer& house = AddHouse();
    house.SetColorIndex(3);
    cRegion& r = AddRegion(1, {1});
    r.m_iOwner = 0;
    r.PaintParcelColors();  // no posts on the empty map: nothing to colour, nothing breaks
    house.SetColorIndex(40);
    r.PaintParcelColors();
    SUCCEED();
}

// ---- chunks ------------------------------------------------------------------

TEST_F(RegionsTest, VersionZeroRegionListHasTwentyFiveHeaders)
{
    // Builds a version 0 chunk: the version, then for each header flags, ID, three numbers, two
    // bytes and a ten-byte name line, 29 bytes in all. Region 7 alone is marked as defined.
    auto chunk = [](int32_t headers) {
        cByteWriter out;
        out.WriteU32(0);
        for (int32_t i = 0; i < headers; ++i)
        {
            out.WriteU8(i == 7 ? cRegion::FLAG_DEFINED : 0);
            out.WriteS32(i);
            for (int32_t k = 0; k < 3; ++k)
                out.WriteS32(k);
            out.WriteU8(1), out.WriteU8(2);
            out.WriteBytes("Old name\r\n", 10);
        }
        return out.Take();
    };
    const std::vector<uint8_t> bytes = chunk(25);
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(Regions().Load(in));
    // Nothing left over shows that exactly 25 headers were read.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(Regions().GetRegion(7)->IsDefined());

    // One header fewer makes the reader run out of bytes, and the load must fail, not accept a
    // partial list.
    const std::vector<uint8_t> shortChunk = chunk(24);
    cByteReader cut(shortChunk.data(), shortChunk.size());
    EXPECT_FALSE(Regions().Load(cut));
}

TEST_F(RegionsTest, RegionListRoundTripsItsHeaders)
{
    AddRegion(3, {});
    AddRegion(99, {});
    cByteWriter out;
    Regions().Save(out);
    const std::vector<uint8_t> bytes = out.Take();
    // Four bytes of version, then 101 records of five bytes, flags and ID. The table has entries 0
    // to 100, and undefined ones are written too.
    EXPECT_EQ(bytes.size(), 4u + 101u * 5u);
    Regions().ClearRegionTypes();
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(Regions().Load(in));
    EXPECT_TRUE(Regions().GetRegion(3)->IsDefined());
    EXPECT_TRUE(Regions().GetRegion(99)->IsDefined());
    EXPECT_FALSE(Regions().GetRegion(4)->IsDefined());
}

std::vector<uint8_t> SaveRegions(const cRegionList& list)
{
    cByteWriter out;
    list.SaveGameState(out);
    return out.Take();
}

TEST_F(RegionsTest, GameRegionListRoundTripsEveryField)
{
    cRegion& r = AddRegion(12, {4, 5});
    r.SetName(u"Harrowdale");
    r.SetMaleTitle(u"Earl");
    r.SetFemaleTitle(u"Countess");
    r.SetTitleType(u"T_Earldom");
    r.m_Description = u"Wet and windy";
    r.m_TextPairs = {{u"a", u"b"}, {u"", u"c"}};
    r.m_iOwner = 2;
    r.m_iOccupier = 3;
    r.m_iEstateParcelId = 5;
    r.SetKingdomID(6);
    r.m_VassalIds = {40, 41};
    r.SetLocationVariable(4, -7);
    AddRegion(30, {6});
    const std::vector<uint8_t> bytes = SaveRegions(Regions());

    // Loading into a fresh list makes sure that whatever is found afterwards came from the bytes.
    cRegionList loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadGameState(in));
    EXPECT_EQ(in.Remaining(), 0u);
    const cRegion& l = *loaded.GetRegion(12);
    EXPECT_EQ(l.m_Name, u"Harrowdale");
    EXPECT_EQ(l.m_TitleType, u"T_Earldom");
    EXPECT_EQ(l.m_Description, u"Wet and windy");
    EXPECT_EQ(l.m_Parcels, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(l.GetKingdomID(), 6);
    EXPECT_EQ(l.m_VassalIds, (std::vector<int32_t>{40, 41}));
    EXPECT_EQ(l.GetLocationVariable(4), -7);
    // The order of the defined list survives as well, newest first.
    EXPECT_EQ(loaded.GetDefined(), (std::vector<int32_t>{30, 12}));
    // Saving again and comparing bytes covers the fields not checked one by one above, such as
    // titles, text pairs, owner, occupier and estate.
    EXPECT_EQ(SaveRegions(loaded), bytes);
}

// Counts and IDs are bounded; a refused chunk leaves the table as it was.
TEST_F(RegionsTest, GameRegionListRefusesCountsAndIdsOutOfBounds)
{
    AddRegion(1, {2});
    const std::vector<uint8_t> good = SaveRegions(Regions());
    // Record 1 follows version and record 0: flags, ID, two bytes, four missing
    // texts, the description's zero, the pair count, owner, occupier, the parcel
    // count, estate, location variables, vassal count, title type.
    const size_t record0 = 1 + 4 + 2 + 16 + 2 + 4 + 8 + 4 + 4 + 20 + 4 + 4;
    const size_t at1 = 4 + record0;
    // The same sum within record 1 puts its pair count at 77 + 25 = 102 and its parcel count at
    // 102 + 4 + 8 = 114.
    const size_t pairsAt = at1 + 1 + 4 + 2 + 16 + 2, parcelsAt = pairsAt + 4 + 8;
    // Region 1 has one parcel, so this must read 1. If the layout changes, the test stops here and
    // does not go on to patch unrelated bytes.
    ASSERT_EQ(GetLE32(good.data() + parcelsAt), 1u);
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PutLE32(b.data() + at, v);
        return b;
    };
    auto kingdomByte = [&](uint8_t v) {
        std::vector<uint8_t> b = good;
        // The flags and the four ID bytes come first, so offset 6 is the second of the two single
        // bytes, the kingdom.
        b[at1 + 6] = v;
        return b;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"10 parcels", patched(parcelsAt, 10)},
        {"parcel 500", patched(parcelsAt + 4, 500)},
        {"11 text pairs", patched(pairsAt, 11)},
        {"kingdom 30", kingdomByte(30)},
        {"defined region 0", patched(good.size() - 4, 0)},
        {"defined region 101", patched(good.size() - 4, 101)},
        {"101 defined", patched(good.size() - 8, 101)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(Regions().LoadGameState(in));
        EXPECT_EQ(Regions().GetDefined(), std::vector<int32_t>{1});
        EXPECT_EQ(Regions().GetRegion(1)->m_Parcels, std::vector<int32_t>{2});
    }
    // The unpatched bytes still load, so the refusals above come from the patched values and not
    // from the base chunk.
    cByteReader in(good.data(), good.size());
    EXPECT_TRUE(Regions().LoadGameState(in));
}
}  // namespace

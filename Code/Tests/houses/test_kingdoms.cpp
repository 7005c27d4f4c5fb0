// Kingdoms: creation and clearing by script, regions, shared kingdoms and the
// "GameKingdomList" chunk of versions 2..5.
#include <gtest/gtest.h>

#include "HousesFixture.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgListbox.h"

namespace
{
using KingdomsTest = HousesTest;

// Slot 0 is never handed out, so the thirty slots hold 29 created kingdoms with the IDs 1 to 29.
// The next creation gives null. The defined list puts the newest first, which is why 2 stands
// before 1.
TEST_F(KingdomsTest, CreateNewKingdomGivesIdsOneOnwardNewestFirst)
{
    EXPECT_EQ(Kingdoms().CreateNewKingdom(u"Vael")->m_iId, 1);
    EXPECT_EQ(Kingdoms().CreateNewKingdom(u"Orm")->m_iId, 2);
    EXPECT_EQ(Kingdoms().GetDefined(), (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(Kingdoms().GetKingdom(2)->m_uFlags & cKingdom::FLAG_DEFINED);
    for (int32_t i = 3; i <= 29; ++i)
        ASSERT_NE(Kingdoms().CreateNewKingdom(u"k"), nullptr);
    EXPECT_EQ(Kingdoms().CreateNewKingdom(u"thirtieth"), nullptr);
    EXPECT_EQ(Kingdoms().GetKingdom(30), nullptr);
    EXPECT_EQ(Kingdoms().GetKingdom(-1), nullptr);
}

TEST_F(KingdomsTest, ScriptFunctionsCreateAndClearKingdoms)
{
    GSInterpreter* p = gGame.GetInterpreter();
    if (!p)
        p = gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    // The script puts the name before the word that uses it, and one string can hold several such
    // pairs.
    ASSERT_TRUE(p->ExecuteString(u"\"Vael\" createnewkingdom \"Orm\" createnewkingdom"));
    EXPECT_EQ(Kingdoms().GetDefined(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(std::u16string(Kingdoms().GetKingdom(1)->GetName()), u"Vael");
    // A title type and a slot count are set first, so that clearing has something to reset beyond
    // the list of defined kingdoms.
    Kingdoms().GetKingdom(1)->SetTitleType(u"T_Kingdom");
    Kingdoms().SetSlotCount(3);
    ASSERT_TRUE(p->ExecuteString(u"clearkingdomtypes"));
    EXPECT_TRUE(Kingdoms().GetDefined().empty());
    EXPECT_EQ(Kingdoms().GetSlotCount(), 0);
    EXPECT_EQ(Kingdoms().FindKingdomByName(u"Vael"), nullptr);
    for (int32_t i = 0; i < kKingdomCount; ++i)
        EXPECT_EQ(Kingdoms().GetKingdom(i)->GetTitleType(), nullptr) << i;
    // Clearing also starts the numbering again: Eastfold gets ID 1, the number Westfold had
    // before.
    ASSERT_TRUE(p->ExecuteString(u"\"Westfold\" createnewregion clearregiontypes \"Eastfold\" createnewregion"));
    EXPECT_EQ(Regions().GetDefined(), std::vector<int32_t>{1});
    EXPECT_EQ(Regions().GetRegion(1)->m_Name, u"Eastfold");
}

TEST_F(KingdomsTest, RegionsAndSharedKingdoms)
{
    cKingdom& k = *Kingdoms().CreateNewKingdom(u"Vael");
    // A kingdom holds at most 30 regions. ID 57 takes the place of 20 at index 19, so that it can
    // be found and removed again below.
    for (int32_t id = 1; id <= 30; ++id)
        ASSERT_TRUE(k.AddRegion(id == 20 ? 57 : id));
    EXPECT_FALSE(k.AddRegion(31));
    k.RemoveRegion(57);
    EXPECT_EQ(k.m_Regions.size(), 29u);
    // The last region, 30, is moved into the gap. Shifting the rest down would have put 21 there,
    // so the order of the list does not survive a removal and an index must not be kept across
    // one.
    EXPECT_EQ(k.m_Regions[19], 30);

    AddHouse();
    AddHouse();
    AddRegion(1, {}).m_iOwner = 0;
    AddRegion(2, {}).m_iOwner = 1;
    // Sharing does not depend on who owns the kingdom, which is nobody here. It is enough that
    // each house owns a region in it, and taking region 2 out ends it.
    EXPECT_EQ(k.m_iOwner, -1);
    EXPECT_TRUE(Kingdoms().HousesShareKingdom(0, 1));
    k.RemoveRegion(2);
    EXPECT_FALSE(Kingdoms().HousesShareKingdom(0, 1));

    k.PropagateKingdomID(Regions());
    EXPECT_EQ(Regions().GetRegion(1)->GetKingdomID(), 1);
}

TEST_F(KingdomsTest, HouseKingdomsAnswerForEveryPairAsTheKingdomList)
{
    // Owners by region: 1 and 2 in Vael, 3 and 4 in Orm, 5 and 6 in Fen, 7 in
    // no kingdom; a kingdom record that is not defined counts for nothing.
    const int32_t owners[] = {0, 1, 1, 2, 3, -1, 2};
    for (int32_t id = 1; id <= 7; ++id)
        AddRegion(id, {}).m_iOwner = owners[id - 1];
    const std::vector<std::vector<int32_t>> kingdoms = {{1, 2}, {3, 4}, {5, 6}};
    for (const auto& regions : kingdoms)
    {
        cKingdom& k = *Kingdoms().CreateNewKingdom(u"k");
        for (int32_t r : regions)
            ASSERT_TRUE(k.AddRegion(r));
    }
    // Kingdom 9 is filled without being created, so it is not in the defined list. It joins region
    // 1 of house 0 with region 5 of house 3. If it counted, those two houses would share a
    // kingdom, and the check further down says they do not.
    ASSERT_TRUE(Kingdoms().GetKingdom(9)->AddRegion(1));
    ASSERT_TRUE(Kingdoms().GetKingdom(9)->AddRegion(5));
    const cHouseKingdoms houses(Kingdoms());
    // The pairs include a house with itself, both orders of each pair, and house 4, which owns
    // nothing.
    for (int32_t a = 0; a < 5; ++a)
        for (int32_t b = 0; b < 5; ++b)
            EXPECT_EQ(houses.HousesShareKingdom(a, b), Kingdoms().HousesShareKingdom(a, b)) << a << " " << b;
    // Comparing the two classes cannot show an error they have in common, so some answers are also
    // given outright. Houses 1 and 2 meet in Orm through regions 3 and 4.
    EXPECT_TRUE(houses.HousesShareKingdom(0, 1));
    EXPECT_TRUE(houses.HousesShareKingdom(1, 2));
    EXPECT_FALSE(houses.HousesShareKingdom(0, 3));
    EXPECT_FALSE(houses.HousesShareKingdom(2, 4));
}

TEST_F(KingdomsTest, EditorTogglesOfRegionsAndHomeHouses)
{
    cKingdom& vael = *Kingdoms().CreateNewKingdom(u"Vael");
    cKingdom& orm = *Kingdoms().CreateNewKingdom(u"Orm");
    AddParcel(8, cServerResourceParcel::KIND_NORMAL);
    cRegion& region = AddRegion(3, {8});
    // The toggle is given a parcel and has to reach region 3 from it, so the region's parcel
    // records are brought up to date first.
    region.UpdateParcelRecords();
    vael.ToggleRegionOfParcel(8);
    EXPECT_EQ(vael.m_Regions, std::vector<int32_t>{3});
    EXPECT_EQ(region.GetKingdomID(), 1);
    // A region belongs to one kingdom at a time. Toggling it into Orm takes it out of Vael, and a
    // second toggle in the same kingdom leaves it in none.
    orm.ToggleRegionOfParcel(8);
    EXPECT_TRUE(vael.m_Regions.empty());
    EXPECT_EQ(orm.m_Regions, std::vector<int32_t>{3});
    orm.ToggleRegionOfParcel(8);
    EXPECT_EQ(region.GetKingdomID(), cRegion::kNoKingdom);

    cPlayer& a = AddHouse();
    cPlayer& b = AddHouse();
    // A house may have several home kingdoms. The list reads 1, 2 although kingdom 2 was toggled
    // first.
    orm.ToggleHomeHouse(0);
    vael.ToggleHomeHouse(0);
    EXPECT_EQ(a.m_HomeKingdoms, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(vael.m_iOwner, 0);
    // A kingdom is home to one house at a time, so house 1 takes Vael from house 0, which keeps
    // Orm. Repeating the toggle for house 1 ends the tie and sets the owner back to -1.
    vael.ToggleHomeHouse(1);
    EXPECT_EQ(a.m_HomeKingdoms, std::vector<int32_t>{2});
    EXPECT_EQ(b.m_HomeKingdoms, std::vector<int32_t>{1});
    vael.ToggleHomeHouse(1);
    EXPECT_EQ(vael.m_iOwner, -1);
    EXPECT_TRUE(b.m_HomeKingdoms.empty());
}

std::vector<uint8_t> SaveKingdoms(const cKingdomList& list)
{
    cByteWriter out;
    list.Save(out);
    return out.Take();
}

TEST_F(KingdomsTest, GameKingdomListRoundTripsAtVersionFive)
{
    cKingdom& k = *Kingdoms().CreateNewKingdom(u"Vael");
    k.m_iOwner = 3;
    k.m_Regions = {4, 57};
    k.m_iReserved = 9;
    k.SetMaleTitle(u"King");
    k.SetFemaleTitle(u"Queen");
    k.m_FullName = u"The Kingdom of Vael";
    k.SetTitleType(u"T_Kingdom");
    // A second kingdom is there so that the order of the defined list, 2 before 1, has to survive
    // the file.
    Kingdoms().CreateNewKingdom(u"Orm");
    Kingdoms().SetSlotCount(3);
    const std::vector<uint8_t> bytes = SaveKingdoms(Kingdoms());

    cKingdomList loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.GetLoadedVersion(), 5);
    EXPECT_EQ(loaded.GetSlotCount(), 3);
    EXPECT_EQ(loaded.GetDefined(), (std::vector<int32_t>{2, 1}));
    const cKingdom& l = *loaded.GetKingdom(1);
    EXPECT_EQ(l.m_iOwner, 3);
    EXPECT_EQ(l.m_Regions, (std::vector<int32_t>{4, 57}));
    EXPECT_EQ(std::u16string(l.GetFullName()), u"The Kingdom of Vael");
    EXPECT_EQ(std::u16string(l.GetTitleType()), u"T_Kingdom");
    EXPECT_EQ(SaveKingdoms(loaded), bytes);
}

// Older versions: the fields they lack keep the values of a cleared kingdom.
TEST_F(KingdomsTest, OlderVersionsLoadWithoutTheLaterFields)
{
    // Version 3 brought the three titles, version 4 the owner and version 5 the title type. The
    // owner is written as 3 from version 4 on, so the older files must show the -1 of a cleared
    // kingdom.
    struct Case
    {
        uint32_t version;
        int32_t owner, reserved;
        bool titles, titleType;
    } cases[] = {
        {2, -1, 9, false, false},
        {3, -1, 9, true, false},
        {4, 3, 9, true, false},
        {5, 3, 9, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        cByteWriter out;
        out.WriteU32(c.version);
        out.WriteS32(1);
        for (int32_t i = 0; i < kKingdomCount; ++i)
        {
            out.WriteU8(i == 1 ? cKingdom::FLAG_DEFINED : 0);
            out.WriteS32(i);
            if (c.version >= 4)
                out.WriteS32(i == 1 ? 3 : -1);
            out.WriteS32(i == 1 ? 1 : 0);
            // The file has room for 30 regions in each kingdom whatever the count says, with -1 in
            // the unused places. A reader that stopped at the count would lose its position.
            for (int32_t r = 0; r < 30; ++r)
                out.WriteS32(i == 1 && r == 0 ? 8 : -1);
            out.WriteText(i == 1 ? u"Vael" : nullptr);
            out.WriteS32(9);
            if (c.version >= 3)
                for (int32_t t = 0; t < 3; ++t)
                    out.WriteText(u"t");
            if (c.version >= 5)
                out.WriteText(u"T_Kingdom");
        }
        // The file ends with the defined list: how many there are, then their IDs. Both numbers
        // are 1 here.
        out.WriteS32(1);
        out.WriteS32(1);
        const std::vector<uint8_t> bytes = out.Take();
        cKingdomList list;
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(list.Load(in));
        EXPECT_EQ(in.Remaining(), 0u);
        const cKingdom& k = *list.GetKingdom(1);
        EXPECT_EQ(k.m_iOwner, c.owner);
        EXPECT_EQ(k.m_iReserved, c.reserved);
        EXPECT_EQ(k.GetMaleTitle() != nullptr, c.titles);
        EXPECT_EQ(k.GetFullName() != nullptr, c.titles);
        EXPECT_EQ(k.GetTitleType() != nullptr, c.titleType);
        EXPECT_EQ(k.m_Regions, std::vector<int32_t>{8});
        // The name is found without regard to case, and the result is the kingdom in its slot and
        // not a copy.
        EXPECT_EQ(list.FindKingdomByName(u"vael"), &k);
    }
}

TEST_F(KingdomsTest, GameKingdomListRefusesIdsAndCountsOutOfBounds)
{
    Kingdoms().CreateNewKingdom(u"Vael")->m_Regions = {5};
    const std::vector<uint8_t> good = SaveKingdoms(Kingdoms());
    // Slot 1 follows version, slot count and slot 0 (flags, ID, owner, count,
    // 30 regions, five missing texts and the reserved value).
    const size_t slot = 1 + 4 + 4 + 4 + 120 + 4 * 5 + 4;
    // One slot takes 157 bytes. Slot 1 starts at 8 + 157 = 165, and its count follows nine bytes
    // of flags, ID and owner at 174, with the first region at 178. The defined list is reached
    // from the end instead: the last four bytes are its one ID, the four before them its count.
    const size_t countAt = 8 + slot + 9, regionsAt = countAt + 4;
    ASSERT_EQ(GetLE32(good.data() + countAt), 1u);
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PutLE32(b.data() + at, v);
        return b;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"31 regions", patched(countAt, 31)},
        {"region 101", patched(regionsAt, 101)},
        {"region 0", patched(regionsAt, 0)},
        {"defined kingdom 30", patched(good.size() - 4, 30)},
        {"31 defined", patched(good.size() - 8, 31)},
        {"slot count 31", patched(4, 31)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cByteReader in(c.bytes.data(), c.bytes.size());
        // The same list takes every bad file in turn and must keep Vael and region 5 each time. A
        // kingdom list is left as it was when a load fails, whereas the player list is emptied.
        EXPECT_FALSE(Kingdoms().Load(in));
        EXPECT_EQ(Kingdoms().GetDefined(), std::vector<int32_t>{1});
        EXPECT_EQ(Kingdoms().GetKingdom(1)->m_Regions, std::vector<int32_t>{5});
    }
}
}  // namespace

TEST_F(HousesTest, AListBoxTakesTheDefinedKingdomsWithTheirIDs)
{
    const cKingdom* north = Kingdoms().CreateNewKingdom(u"North");
    const cKingdom* south = Kingdoms().CreateNewKingdom(u"South");
    ASSERT_TRUE(north && south);
    const RECT rect{0, 0, 200, 100};
    DlgListbox list(&rect);
    Kingdoms().FillListBox(list);
    ASSERT_EQ(list.GetItemCount(), 2);
    // In the defined list's order: the newest kingdom heads it.
    const struct
    {
        // The row number is not the kingdom's ID: row 0 is South with ID 2. Whoever reads a
        // selection must use the item data.
        const char16_t* name;
        int32_t id;
    } rows[] = {{u"South", south->m_iId}, {u"North", north->m_iId}};
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(std::u16string(list.GetItemText(i)), rows[i].name);
        EXPECT_EQ(list.GetItemData(i), rows[i].id);
    }
}

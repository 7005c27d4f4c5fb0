// The server parcels: the kind a vassal gives, replacement in the table, the
// level of a productivity, the chunk of the table, the plain parcels' record,
// the serf kinds' construction points and food helpers, the clergy kinds and
// the parcel script functions.
#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "HousesFixture.h"
#include "TestCastleLayouts.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceCastleParcel.h"
#include "shell/cGameCallbackTable.h"
#include "sound/cSoundManager.h"

namespace
{
using P = cServerResourceParcel;
// Position for the parcels of the table chunk test, which checks slots, kinds and bytes but never
// where a parcel stands.
constexpr float kOrigin[3] = {0, 0, 0};

// Fixture for the cases that need houses, vassals, regions and the parcel table. Cases that get by
// with parcels built on the spot use plain TEST under ParcelKinds, because GoogleTest does not
// allow TEST and TEST_F in one suite.
class ParcelsTest : public HousesVassalsTest
{
};
}  // namespace

TEST(ParcelKinds, TheVassalTypeAndTheEstateGiveTheKind)
{
    const struct
    {
        int32_t type;
        int32_t normal, estate;
    } kCases[] = {
        {P::VASSAL_KNIGHT, P::KIND_FIEF, P::KIND_CASTLE}, {P::VASSAL_CLERGY, P::KIND_CHURCH, P::KIND_CATHEDRAL},
        {P::VASSAL_BURGHER, P::KIND_TOWN, P::KIND_CITY},   {P::VASSAL_SERF, P::KIND_FARM, P::KIND_MANOR},
        {4, -1, -1},                                        {-1, -1, -1},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(P::ParcelKindForVassal(c.type, false), c.normal) << c.type;
        EXPECT_EQ(P::ParcelKindForVassal(c.type, true), c.estate) << c.type;
        // The rows with -1 have no kind to turn back into a vassal type, and CreateByKind gives
        // null for -1, so the dereference below would crash on them.
        if (c.normal != -1)
        {
            EXPECT_EQ(P::VassalTypeForParcelKind(c.normal), c.type);
            EXPECT_EQ(P::CreateByKind(c.estate, 3)->GetVassalType(), c.type);
        }
    }
    // Each kind number below KIND_COUNT must have a class behind it that reports the same number
    // back. A kind added without a branch in CreateByKind fails here.
    for (int32_t kind = 0; kind < P::KIND_COUNT; ++kind)
    {
        auto p = P::CreateByKind(kind, 12);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetKind(), kind);
        EXPECT_EQ(p->GetId(), 12);
    }
    // Valid kinds run from 0 to 9, so these are the nearest numbers on either side.
    EXPECT_EQ(P::CreateByKind(10, 1), nullptr);
    EXPECT_EQ(P::CreateByKind(-1, 1), nullptr);
    // An estate without a vassal belongs to none of the four vassal types, so the reverse lookup
    // has no answer for it.
    EXPECT_EQ(P::VassalTypeForParcelKind(P::KIND_ESTATE), -1);
}

TEST(ParcelKinds, LevelsFollowTheThresholdsOfTheKind)
{
    const auto normal = P::CreateByKind(P::KIND_FARM, 1);
    const auto manor = P::CreateByKind(P::KIND_MANOR, 2);
    // A threshold has to be exceeded, not just reached: 25 is still level 0 and 26 is level 1.
    // Zero and negative productivity stay at level 0.
    for (const auto& [value, level] : {std::pair{25, 0}, {26, 1}, {100, 3}, {201, 4}, {0, 0}, {-5, 0}})
        EXPECT_EQ(normal->GetLevelForProductivity(value), level) << value;
    // The manor measures against its own, higher table: 50 is level 0 here, although a farm leaves
    // level 0 at 26.
    for (const auto& [value, level] : {std::pair{50, 0}, {401, 4}, {51, 1}})
        EXPECT_EQ(manor->GetLevelForProductivity(value), level) << value;
}

TEST_F(ParcelsTest, AssignmentReplacesTheParcelByTheKindOfTheVassal)
{
    cPlayer& house = AddHouse();
    AddParcel(5, P::KIND_ESTATE);
    AddParcel(6, P::KIND_NORMAL);
    cRegion& region = AddRegion(2, {5, 6});
    region.m_iOwner = house.GetPlayerId();
    const struct
    {
        int32_t type;
        int32_t onEstate, onNormal;
    } kCases[] = {
        {P::VASSAL_KNIGHT, P::KIND_CASTLE, P::KIND_FIEF},
        {P::VASSAL_CLERGY, P::KIND_CATHEDRAL, P::KIND_CHURCH},
        {P::VASSAL_BURGHER, P::KIND_CITY, P::KIND_TOWN},
        {P::VASSAL_SERF, P::KIND_MANOR, P::KIND_FARM},
    };
    int32_t id = 100;
    // From the second round on, parcel 5 is already a castle and parcel 6 a fief. The rows
    // therefore also prove that an estate stays an estate and a normal parcel stays normal through
    // each change of kind.
    for (const auto& c : kCases)
    {
        AddVassal(++id, c.type, 7);  // another house's vassal: the pools stay as they are
        AddVassal(++id, c.type, 7);
        // Both vassals were just created, so id - 1 is the first and id the second: 101 goes to
        // the estate and 102 to the normal parcel in the first round.
        EXPECT_TRUE(Parcels().AssignVassal(5, id - 1, 0));
        EXPECT_TRUE(Parcels().AssignVassal(6, id, 0));
        EXPECT_EQ(Parcels().GetParcel(5)->GetKind(), c.onEstate) << c.type;
        EXPECT_EQ(Parcels().GetParcel(6)->GetKind(), c.onNormal) << c.type;
        EXPECT_EQ(Parcels().GetParcel(6)->GetVassal(), id);
        // The region points at its estate parcel, and each assignment puts a new object in the
        // table. The pointer has to move along, or it would still name the object that was
        // replaced.
        EXPECT_EQ(region.m_pEstateParcel, Parcels().GetParcel(5));
    }
    // Vassal -1 makes plain parcels again; an unknown vassal changes nothing.
    EXPECT_TRUE(Parcels().AssignVassal(5, -1, 0));
    EXPECT_TRUE(Parcels().AssignVassal(6, -1, 0));
    EXPECT_EQ(Parcels().GetParcel(5)->GetKind(), P::KIND_ESTATE);
    EXPECT_EQ(Parcels().GetParcel(6)->GetKind(), P::KIND_NORMAL);
    // The old pointer is kept to compare identity: after the refused assignment the table must
    // hold the very same object, not an equal new one.
    P* before = Parcels().GetParcel(6);
    P* slot = before;
    EXPECT_FALSE(P::AssignVassal(slot, 999, 0));
    EXPECT_EQ(Parcels().GetParcel(6), before);
    // The region's owner was written directly and no vassal belongs to this house, so none of the
    // assignments may have entered the region in its list.
    EXPECT_TRUE(house.GetOwnedRegions().empty());
}

TEST_F(ParcelsTest, TheOccupierAssigningToTheEstateTakesTheRegion)
{
    cPlayer& lord = AddHouse();
    cPlayer& occupier = AddHouse();
    AddParcel(5, P::KIND_ESTATE);
    cRegion& region = AddRegion(2, {5});
    // Ownership is recorded twice, in the region and in the player's list of regions. The setup
    // fills both by hand, and the takeover has to change both.
    region.m_iOwner = lord.GetPlayerId();
    lord.AddRegionID(2);
    region.m_iOccupier = occupier.GetPlayerId();
    // The serf belongs to the occupier, not to the lord who owns the region; this is what turns
    // the assignment into a change of owner.
    AddVassal(40, P::VASSAL_SERF, occupier.GetPlayerId());
    EXPECT_TRUE(Parcels().AssignVassal(5, 40, 0));
    EXPECT_EQ(region.m_iOwner, occupier.GetPlayerId());
    EXPECT_EQ(region.m_iOccupier, -1);
    EXPECT_TRUE(lord.GetOwnedRegions().empty());
    EXPECT_EQ(occupier.GetOwnedRegions(), std::vector<int32_t>{2});
    EXPECT_EQ(Parcels().GetParcel(5)->GetKind(), P::KIND_MANOR);
}

TEST_F(ParcelsTest, AReplacementKeepsIdLevelAndProductivityAndGoesToTheListEnd)
{
    AddParcel(3, P::KIND_NORMAL);
    AddParcel(4, P::KIND_NORMAL);
    // This reference belongs to the object that the assignment replaces, so it is used only before
    // that call; afterwards the parcel is fetched again from the table.
    cServerResourceParcelData& data = Parcels().GetParcel(3)->GetParcelData();
    data.m_iLevel = 2;
    // An odd value makes the half scale visible: 77 is halved to 38, which reads back as 76.
    Parcels().GetParcel(3)->SetProductivity(77);
    // The flags and the tick counter get values other than zero so that their reset in the
    // replacement can be told from a fresh parcel.
    data.m_uFlags = 0x100;
    data.m_iTickCounter = 9;
    AddVassal(8, P::VASSAL_CLERGY, -1);
    Parcels().AssignVassal(3, 8, 0);
    const P* p = Parcels().GetParcel(3);
    EXPECT_EQ(p->GetKind(), P::KIND_CHURCH);
    EXPECT_EQ(p->GetId(), 3);
    EXPECT_EQ(p->GetParcelData().m_iLevel, 2);
    EXPECT_EQ(p->GetProductivity(), 76);  // kept at half scale
    EXPECT_EQ(p->GetParcelData().m_uFlags, 0u);
    EXPECT_EQ(p->GetParcelData().m_iTickCounter, 0);
    // Parcel 3 was first in the list and now follows parcel 4. The size of 2 shows that the old
    // entry was removed and not left beside the new one.
    EXPECT_EQ(Parcels().GetParcelList().back(), p);
    EXPECT_EQ(Parcels().GetParcelList().size(), 2u);
}

TEST_F(ParcelsTest, APortTownSaysSo)
{
    AddParcel(9, P::KIND_TOWN);
    EXPECT_EQ(std::u16string(Parcels().GetParcel(9)->GetKindText()), u"T_Town");
    // Only the region record with the same ID changes, yet the parcel answers differently on the
    // next call. Being a port is thus looked up in the record and not stored in the parcel.
    KingdomMap()->GetParcelRegions().Get(9)->SetCastleSite(0, 4, 4);
    EXPECT_EQ(std::u16string(Parcels().GetParcel(9)->GetKindText()), u"T_PortTown");
    EXPECT_TRUE(Parcels().GetParcel(9)->IsPortTown());
}

// Armies land at a port town of their own house or an ally, unless an enemy
// occupies it.
TEST_F(ParcelsTest, FriendlyLandingParcels)
{
    // The cases below address the houses as 0, 1 and 2: house 0 owns the region, house 1 is its
    // ally and house 2 is neither.
    for (int i = 0; i < 3; ++i)
        AddHouse();
    GetPoliticalRelationships().Reset();
    GetPoliticalRelationships().SetRelation(0, 1, 3);  // allies
    AddParcel(9, P::KIND_TOWN);
    AddParcel(10, P::KIND_FARM);
    AddRegion(1, {9, 10}).m_iOwner = 0;
    KingdomMap()->GetParcelRegions().Get(9)->SetCastleSite(0, 4, 4);
    // The farm gets a castle site as well, so its kind alone is what rules it out as a landing
    // place.
    KingdomMap()->GetParcelRegions().Get(10)->SetCastleSite(0, 6, 6);
    P* port = Parcels().GetParcel(9);
    EXPECT_TRUE(port->IsFriendlyLandingParcel(0));
    EXPECT_TRUE(port->IsFriendlyLandingParcel(1));
    EXPECT_FALSE(port->IsFriendlyLandingParcel(2));
    EXPECT_FALSE(Parcels().GetParcel(10)->IsFriendlyLandingParcel(0)) << "not a town";
    // The flag on the parcel is enough to refuse even the owner; the region's occupier is not set
    // here.
    port->GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_OCCUPIED;
    EXPECT_FALSE(port->IsFriendlyLandingParcel(0));
    // The relations are reached through a global accessor, so the alliance is taken back before
    // other cases run.
    GetPoliticalRelationships().Reset();
}

// A captured knight's vassal leaves only a fief or castle that no longer
// names him: the fief turns plain, the castle stays and waits for a vassal.
TEST_F(ParcelsTest, ACapturedKnightsVassalLeavesHisFiefOrCastle)
{
    AddParcel(3, P::KIND_FIEF);
    AddParcel(4, P::KIND_CASTLE);
    AddParcel(5, P::KIND_CASTLE);
    AddParcel(6, P::KIND_CHURCH);
    // The loop numbers the knights 40 plus the parcel, so 45 is the one sent to parcel 5. No other
    // parcel here names its knight.
    Parcels().GetParcel(5)->GetParcelData().m_iVassalID = 45;
    const struct
    {
        int32_t parcel, result, kindAfter;
    } cases[] = {
        {3, true, P::KIND_NORMAL},
        {4, true, P::KIND_CASTLE},
        {5, false, P::KIND_CASTLE},  // the castle still names him
        {6, false, P::KIND_CHURCH},
        {7, false, -1},  // no parcel: nothing changes
    };
    for (const auto& c : cases)
    {
        cVassal& v = AddVassal(40 + c.parcel, P::VASSAL_KNIGHT, -1);
        // Only the vassal's side of the link is set, which is the state after a parcel has already
        // dropped him.
        v.m_iAssignedParcel = c.parcel;
        EXPECT_EQ(v.RemoveFromAssignedParcel(), c.result) << c.parcel;
        // The result and the vassal's own link are separate matters: on parcels 5 and 6 the call
        // answers false but still clears his assignment. Only parcel 7, which does not exist,
        // leaves it as it was.
        EXPECT_EQ(v.m_iAssignedParcel, c.kindAfter == -1 ? c.parcel : -1) << c.parcel;
        const P* after = Parcels().GetParcel(c.parcel);
        EXPECT_EQ(after ? after->GetKind() : -1, c.kindAfter) << c.parcel;
    }
}

// A castle whose layout was missing from a loaded game is told once, after the load.
TEST_F(ParcelsTest, AMissingCastleLayoutIsReportedAfterTheLoad)
{
    g_DialogCallQueue.Clear();
    Parcels().ReportMissingCastleLayouts();
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    // Stands for what a load would have noted. With the value at 0 the call above queued nothing.
    Parcels().m_iMissingCastleLayout = 1;
    Parcels().ReportMissingCastleLayouts();
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_LOADING_ERROR_MISSING_CASTLE);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iArgCount, 0);
    g_DialogCallQueue.Clear();
    Parcels().m_iMissingCastleLayout = 0;
}

// Slots 3 and 7 filled: the header, 498 empty records and the two parcels in
// slot order; a kind outside -1..9 or a record whose ID is not its slot fails.
TEST_F(ParcelsTest, TheTableChunkHoldsEverySlot)
{
    // Slot 7 is filled before slot 3, so creation order and slot order differ. After the load
    // parcel 3 heads the list, which shows that loading rebuilds it by slot.
    Parcels().CreateParcel(P::KIND_FARM, 7, kOrigin);
    Parcels().CreateParcel(P::KIND_NORMAL, 3, kOrigin);
    cByteWriter out;
    Parcels().Save(out);
    const std::vector<uint8_t> bytes = out.Take();
    // An empty slot takes only the 4 bytes of its kind. A filled one here takes the kind, a
    // 43-byte record and 4 bytes more, 51 in all, so the chunk is 12 + 498 * 4 + 51 + 51 = 2106
    // bytes.
    constexpr size_t kHeader = 3 * 4, kPlain = 4 + 43 + 4, kFarm = 4 + 43 + 4;
    EXPECT_EQ(bytes.size(), kHeader + 498 * 4 + kPlain + kFarm);
    cByteReader in(bytes.data(), bytes.size());
    cServerParcelTable table;
    ASSERT_TRUE(table.Load(in));
    // Nothing may be left over: data that follows in a stream would otherwise be read from the
    // wrong place.
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_NE(table.GetParcel(7), nullptr);
    EXPECT_EQ(table.GetParcel(7)->GetKind(), P::KIND_FARM);
    EXPECT_EQ(table.GetParcelList().front(), table.GetParcel(3));
    // A plain parcel saved without building reads back without one.
    EXPECT_EQ(table.GetParcel(3)->GetOwnBuilding(), nullptr);

    std::vector<uint8_t> bad = bytes;
    // Slots 0 to 2 are empty and take 4 bytes each, so the kind of slot 3 starts at byte 12 + 12 =
    // 24.
    bad[kHeader + 3 * 4] = 10;  // slot 3's kind
    cByteReader badKind(bad.data(), bad.size());
    EXPECT_FALSE(table.Load(badKind));
    // The table still held parcel 7 from the good load. A failed load does not bring the earlier
    // contents back, so a caller must not count on them.
    EXPECT_EQ(table.GetParcel(7), nullptr);
    bad = bytes;
    // Past the kind, the ID sits 16 bytes into the record: 12 + 12 + 4 + 16 = byte 44.
    bad[kHeader + 3 * 4 + 4 + 16] = 4;  // slot 3's record claims ID 4
    cByteReader badId(bad.data(), bad.size());
    EXPECT_FALSE(table.Load(badId));
}

TEST_F(ParcelsTest, ParcelsOnTheMapAreVisitedByID)
{
    for (int32_t id : {2, 5, 8})
    {
        AddParcel(id, P::KIND_NORMAL);
        // Parcel 5 exists in the table but gets no seed tile, so it does not count as being on the
        // map and the walk must skip it.
        if (id != 5)
            KingdomMap()->GetParcelRegions().Get(id)->SetSeedTile(0, id, id);
    }
    // The walk keeps its place in a cursor inside the table, so these calls depend on their order:
    // the first one starts it and each later one goes on from there.
    EXPECT_EQ(Parcels().FirstParcelOnMap(), Parcels().GetParcel(2));
    EXPECT_EQ(Parcels().NextParcelOnMap(), Parcels().GetParcel(8));
    EXPECT_EQ(Parcels().NextParcelOnMap(), nullptr);
    // Running off the end leaves the cursor on the last parcel found.
    EXPECT_EQ(Parcels().GetCursor(), 8);
}

TEST(ParcelKinds, ConstructionPointsAreSharedAmongTheCastles)
{
    const struct
    {
        int32_t points;
        std::vector<int32_t> needs, grants;
    } kCases[] = {
        {30, {10, 5, 40}, {10, 5, 15}},
        {100, {10, 20}, {10, 20}},
        {7, {5, 5, 5}, {3, 3, 1}},
        {2, {5, 5, 5}, {1, 1, 0}},
    };
    // The rows fit an equal share, rounded up and given in order: 7 points among three castles
    // give 3, 3 and the last 1. No castle gets more than it needs: of 30 points the second takes
    // only 5, and what it leaves raises the third from 10 to 15. With 100 points 70 stay unspent.
    for (const auto& c : kCases)
    {
        std::vector<int32_t> grants;
        cServerResourceManorHouse::ShareConstructionPoints(c.points, c.needs, grants);
        EXPECT_EQ(grants, c.grants) << c.points;
    }
    // Half of 7 makes 10.5, and the fraction is dropped.
    EXPECT_EQ(ApplyPercentBonus(7, 50), 10);
    EXPECT_EQ(ApplyPercentBonus(7, 0), 7);
    // The expected values lie one below the exact share: 10 percent of 100 gives 9, and of 150
    // gives 14. Another way of calculating or rounding would show up here. The first argument is
    // the sum so far, which no labour leaves unchanged.
    EXPECT_EQ(cServerResourceManorHouse::AddLabourShare(0, 100, 10.0f), 9);
    EXPECT_EQ(cServerResourceManorHouse::AddLabourShare(0, 150, 10.0f), 14);
    EXPECT_EQ(cServerResourceManorHouse::AddLabourShare(5, 0, 10.0f), 5);
}

TEST(ParcelKinds, FoodPercentagesGiveSupplyStagesAndStates)
{
    // Each limit belongs to the better stage: 75 is still stage 1 and 74 falls to stage 6, 50 is
    // still stage 6 and 49 falls to 7.
    for (const auto& [percent, stage] : {std::pair{100, 0}, {75, 1}, {74, 6}, {50, 6}, {49, 7}, {0, 7}})
        EXPECT_EQ(FoodPercentToSupplyStage(percent), stage) << percent;
    // Together with the table above, 75 percent leads to state 0, 74 by way of stage 6 to state 1,
    // and 49 by way of stage 7 to state 2.
    for (const auto& [stage, state] : {std::pair{3, 0}, {0, 0}, {4, 1}, {6, 1}, {7, 2}})
        EXPECT_EQ(SupplyStateForStage(stage), state) << stage;
}

TEST(ParcelKinds, AFarmWithAPeriodOfNoTicksHandsNothingOver)
{
    cServerResourceFarmParcel farm(3);
    farm.GetParcelData().m_iVassalID = 4;
    cServerResourceFarmParcel::s_ConstructionBonusPoints[0] = 12;
    // With a period of 0 no tick is ever due. The value must not reach a division or remainder,
    // which would be undefined for zero.
    cServerResourceFarmParcel::s_iConstructionBonusPointsTicks = 0;
    for (int i = 0; i < 5; ++i)
        farm.Tick(1.0 / 15);
    EXPECT_EQ(farm.m_iHeldConstructionBonusPoints, 0);
    cServerResourceFarmParcel::s_iConstructionBonusPointsTicks = 5;
    farm.Tick(1.0 / 15);  // the fifth... sixth tick is not a multiple
    // These are the farm's seventh to tenth ticks. A period of 5 falls due once among them, at the
    // tenth, so the 12 points are added a single time.
    for (int i = 0; i < 4; ++i)
        farm.Tick(1.0 / 15);
    EXPECT_EQ(farm.m_iHeldConstructionBonusPoints, 12);  // no castle: the points stay held
    // The tuning values are static and shared by all farms, so they go back to zero for the cases
    // that follow.
    cServerResourceFarmParcel::s_ConstructionBonusPoints[0] = 0;
    cServerResourceFarmParcel::s_iConstructionBonusPointsTicks = 0;
}

TEST(ParcelKinds, ChurchesGiveTheirBonusOnlyWithAVassalAndNeverBelowZero)
{
    cServerResourceChurchParcel church(4);
    // The bonus table is indexed by the parcel's level, so entry 1 goes with the level set on the
    // next line.
    cServerResourceChurchParcel::s_ProductivityBonus[1] = 0.5f;
    church.GetParcelData().m_iLevel = 1;
    EXPECT_EQ(church.GetProductivityBonus(), 0.0f);
    church.GetParcelData().m_iVassalID = 3;
    EXPECT_EQ(church.GetProductivityBonus(), 0.5f);
    // A negative entry is cut off at zero when it is read; the table itself keeps -2.
    cServerResourceChurchParcel::s_ProductivityBonus[1] = -2.0f;
    EXPECT_EQ(church.GetProductivityBonus(), 0.0f);
    cServerResourceChurchParcel::s_ProductivityBonus[1] = 0.0f;

    // Both start at -1 so that the food of 0 is seen to be written and not merely left alone.
    int32_t food = -1, crowns = -1;
    church.GetParcelData().m_iLevel = 0;
    church.GetRazeLoot(food, crowns);
    EXPECT_EQ(crowns, 50);
    EXPECT_EQ(food, 0);
    cServerResourceCathedralParcel cathedral(5);
    cathedral.GetParcelData().m_iLevel = 2;
    // The same variables are passed again: 1800 replaces the earlier 50, so the loot is stored and
    // not added up.
    cathedral.GetRazeLoot(food, crowns);
    EXPECT_EQ(crowns, 1800);
    EXPECT_EQ(food, 0);
}

TEST(ParcelKinds, TheChristianityBonusFollowsTheChurchCount)
{
    for (const auto& [count, bonus] : {std::pair{0, 0.0f}, {1, 1.0f}, {3, 1.0f}, {4, 2.0f}, {9, 3.0f}, {15, 4.0f}, {16, 5.0f}})
        EXPECT_EQ(cServerResourceChurchParcel::GetChurchChristianityBonus(count), bonus) << count;
    // This points at the live table, not at a copy, so the values saved below have to be written
    // back.
    int32_t* t = cServerResourceChurchParcel::s_ChristianityThresholds;
    const int32_t saved[5] = {t[0], t[1], t[2], t[3], t[4]};
    const int32_t changed[5] = {3, 5, 9, 12, 16};
    std::copy(changed, changed + 5, t);
    // A count of 14 lies between the last two thresholds, 12 and 16, and gets no bonus at all.
    // With the usual values the fourth step ends at 15 and the fifth begins at 16, so no count
    // falls between them.
    EXPECT_EQ(cServerResourceChurchParcel::GetChurchChristianityBonus(14), 0.0f);
    std::copy(saved, saved + 5, t);
}

TEST_F(ParcelsTest, ScriptFunctionsSetThresholdsAndAnswerKinds)
{
    GSInterpreter* p = gGame.GetInterpreter();
    if (!p)
        p = gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    AddParcel(12, P::KIND_CHURCH);
    int32_t kinds[3] = {};
    ASSERT_TRUE(p->ExecuteString(u"12 ParcelGetType 500 ParcelGetType 13 ParcelGetType"));
    // The three answers lie on the operand stack with the last one on top, so they are popped from
    // the back. Slot 500 is outside the table and slot 13 is empty; both answer -1.
    for (int32_t i = 2; i >= 0; --i)
        ASSERT_TRUE(p->PopInteger(kinds[i]));
    EXPECT_EQ(kinds[0], P::KIND_CHURCH);
    EXPECT_EQ(kinds[1], -1);
    EXPECT_EQ(kinds[2], -1);

    const int32_t saved[5] = {P::s_ProductivityLevels[0], P::s_ProductivityLevels[1], P::s_ProductivityLevels[2],
                              P::s_ProductivityLevels[3], P::s_ProductivityLevels[4]};
    // A good index stores; an index outside 0..4 or a mistyped value stores nothing.
    ASSERT_TRUE(p->ExecuteString(u"30 1 ParcelSetEstateProductivityLevel 31 5 ParcelSetProductivityLevel"));
    ASSERT_TRUE(p->ExecuteString(u"\"x\" 2 ParcelSetProductivityLevel"));
    // The mistyped operand leaves an error code in the shared interpreter. Taking it here keeps it
    // from being counted against a later script.
    p->TakeErrorCode();
    // The estate function wrote the 30 into the general table; the manor's own table keeps its 50,
    // as checked below.
    EXPECT_EQ(P::s_ProductivityLevels[1], 30);
    EXPECT_EQ(P::s_ProductivityLevels[2], saved[2]);
    EXPECT_EQ(P::s_ManorProductivityLevels[1], 50);
    std::copy(saved, saved + 5, P::s_ProductivityLevels);
}

namespace
{
// Notes the hire requests the local player's interface makes.
class HireRequests : public cMessageSystemSinglePlayer
{
public:
    // Only notes the request and passes nothing on, so no hiring happens and the same mercenary
    // can be asked for again.
    void RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary) override
    {
        m_Requests.push_back({player, parcel, mercenary});
    }
    std::vector<std::array<int32_t, 3>> m_Requests;
};
}  // namespace

TEST_F(ParcelsTest, PurchaseMercenaryHiresOnlyAtTheLocalPlayersTownOrCity)
{
    GSInterpreter* p = gGame.GetInterpreter();
    if (!p)
        p = gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    AddHouse();
    AddHouse();
    AddParcel(3, P::KIND_TOWN);
    AddParcel(4, P::KIND_FIEF);
    AddParcel(5, P::KIND_CITY);
    AddRegion(1, {3, 4}).m_iOwner = 0;
    AddRegion(2, {5}).m_iOwner = 1;
    // The mercenary belongs to no house yet, hence the -1.
    AddVassal(77, 2, -1);
    auto saved = std::move(gGame.m_pMessageSystem);
    auto requests = std::make_unique<HireRequests>();
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object where it is, so this stays valid until the saved message system is put back.
    HireRequests& told = *requests;
    gGame.m_pMessageSystem = std::move(requests);
    gGame.m_User.m_iPlayerID = 0;
    g_DialogCallQueue.Clear();
    // An earlier sound is wiped so that the check on the sample name can only pass through this
    // purchase.
    GetSoundManager().m_LastSample.clear();

    // The own fief, the enemy's city and a slot outside the table: nothing.
    ASSERT_TRUE(p->ExecuteString(u"77 4 PurchaseMercenary 77 5 PurchaseMercenary 77 500 PurchaseMercenary"));
    EXPECT_TRUE(told.m_Requests.empty());
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    // The own town: the request and the hire sound.
    ASSERT_TRUE(p->ExecuteString(u"77 3 PurchaseMercenary"));
    ASSERT_EQ(told.m_Requests.size(), 1u);
    // The script names the mercenary first and then the parcel, while the request runs player,
    // parcel, mercenary.
    EXPECT_EQ(told.m_Requests[0], (std::array<int32_t, 3>{0, 3, 77}));
    EXPECT_EQ(GetSoundManager().m_LastSample, u"Audio\\Res - Interface\\RLFXHire.wav");
    EXPECT_EQ(GetSoundManager().m_iLastSampleVolume, 80);
    // A mercenary that is gone, or a town in combat: the message box.
    Parcels().GetParcel(3)->GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;
    // No vassal 78 exists, and 77 is refused because of the combat flag. Both get a message box
    // and neither adds a request; the entry checked below is the second, the one for the town in
    // combat.
    ASSERT_TRUE(p->ExecuteString(u"78 3 PurchaseMercenary 77 3 PurchaseMercenary"));
    EXPECT_EQ(told.m_Requests.size(), 1u);
    ASSERT_EQ(g_DialogCallQueue.Count(), 2u);
    EXPECT_EQ(g_DialogCallQueue.At(1)->m_Args[0].m_Text, u"T_ThisMercIsNoLongerAvailable");

    g_DialogCallQueue.Clear();
    gGame.m_User.m_iPlayerID = -1;
    // This destroys the recording message system, so the reference to it must not be used from
    // here on.
    gGame.m_pMessageSystem = std::move(saved);
}

// The shipped tuning script sets every value without an operand error and turns
// the frequencies into ticks.
TEST_F(ParcelsTest, TheShippedTuningScriptSetsTheKinds)
{
    GSInterpreter* p = gGame.GetInterpreter();
    if (!p)
        p = gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    // Drops any error an earlier case left in the shared interpreter, so that the check after the
    // script counts only the script's own.
    p->TakeErrorCode();
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/Data/parcels.gs");
    ASSERT_TRUE(file);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(p->ExecuteString(Utf8ToU16(text).c_str()));
    EXPECT_EQ(p->TakeErrorCode(), 0);
    EXPECT_EQ(cServerResourceFarmParcel::s_ConstructionBonusPoints[4], 20);
    // A frequency of 60 seconds at 15 ticks per second gives 900 ticks.
    EXPECT_EQ(cServerResourceFarmParcel::s_iConstructionBonusPointsTicks, 60 * 15);
    EXPECT_EQ(cServerResourceManorHouse::s_iConstructionPointsTicks, 60 * 15);
    EXPECT_FLOAT_EQ(cServerResourceManorHouse::s_LaborPercentage[0], 10.0f);
    EXPECT_EQ(cServerResourceChurchParcel::s_ChristianityThresholds[3], 15);
    EXPECT_FLOAT_EQ(cServerResourceChurchParcel::s_ChristianityBonus[3], 4.0f);
    EXPECT_EQ(P::s_ProductivityLevels[3], 99);
    // Back to the values at program start for the other cases.
    cServerResourceFarmParcel::s_iConstructionBonusPointsTicks = cServerResourceManorHouse::s_iConstructionPointsTicks = 0;
    for (int32_t i = 0; i < P::kLevels; ++i)
    {
        cServerResourceFarmParcel::s_ConstructionBonusPoints[i] = 0;
        cServerResourceChurchParcel::s_ProductivityBonus[i] = cServerResourceCathedralParcel::s_ProductivityBonus[i] = 0;
        cServerResourceChurchParcel::s_ParcelGrowthIncrease[i] = cServerResourceCathedralParcel::s_ParcelGrowthIncrease[i] = 0;
        cServerResourceCathedralParcel::s_MaxProductivityBonus[i] = 0;
        cServerResourceCathedralParcel::s_MaxSocialServiceBonus[i] = 0;
    }
}

// The castles of a scenario at game start: a knight placed on an estate parcel
// whose record names a castle layout stands in that layout.
TEST_F(ParcelsTest, AStartKnightOnAnEstateStandsInTheLayoutItsRecordNames)
{
    cCastleLayoutList::Get().Clear();
    // The layouts are given the address of this component type, so it is static and outlives the
    // test body.
    static const cCastleComponentType kWall = TestComponentType("Wall_Stone", 0, 10, 4);
    for (const char16_t* name : {u"Castle_Starter.cas", u"Keep.cas"})
        AddTestCastleLayout(name, {{0, &kWall}});
    cPlayer& house = AddHouse();
    AddParcel(5, P::KIND_ESTATE);
    AddParcel(6, P::KIND_ESTATE);
    AddRegion(2, {5}).m_iOwner = house.GetPlayerId();
    AddRegion(3, {6}).m_iOwner = house.GetPlayerId();
    for (int32_t id : {101, 102})
        house.AddVassal2UnassignedPool(&AddVassal(id, P::VASSAL_KNIGHT, house.GetPlayerId()), false);
    cParcelRegionlist& records = KingdomMap()->GetParcelRegions();
    records.Get(5)->m_iStartVassal = 101;
    // The layout was added as Keep.cas, so the lookup has to ignore upper and lower case.
    records.Get(5)->SetCastleName(u"keep.cas");
    records.Get(6)->m_iStartVassal = 102;  // no name: the starter layout
    int32_t tiles[kParcelRegionCount] = {};
    tiles[5] = tiles[6] = 1;
    // Parcels with a tile count above zero enter the active list here, before the start vassals
    // are assigned.
    records.MarkParcelsOnMap(tiles);

    records.AssignVassals(*KingdomMap());
    // The cast also checks the class: an estate that did not become a castle gives null, and the
    // assertions stop the case before it is used.
    const auto* keep = dynamic_cast<const cServerResourceCastleParcel*>(Parcels().GetParcel(5));
    const auto* starter = dynamic_cast<const cServerResourceCastleParcel*>(Parcels().GetParcel(6));
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(starter, nullptr);
    // Compared by address: the castle has to refer to the list's own layout object, not to an
    // equal copy.
    EXPECT_EQ(keep->GetCastleLayout(), cCastleLayoutList::Get().FindByName(u"Keep.cas").m_pLayout.get());
    EXPECT_EQ(starter->GetCastleLayout(), cCastleLayoutList::Get().FindByName(u"Castle_Starter.cas").m_pLayout.get());
    records.Get(5)->FreeCastleName();
    cCastleLayoutList::Get().Clear();
}

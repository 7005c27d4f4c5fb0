// The player list's passes over the houses' vassal pools, the vassal system's
// chunk in a saved game with the pools resolved after loading, a defeated
// house's peace with everyone, and the vassal lists of regions and kingdoms.
#include "VassalFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "houses/cPlayerList.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cVassalAbility.h"
#include "shell/cSerializeGame.h"

namespace
{
cPlayerList& List() { return gGame.m_PlayerList; }
}  // namespace

// Each house is due on ticks that divide by its slot number plus one: house 0 on every tick, house
// 1 on 0, 2, 4 and 6, house 3 on 0 and 4. House 2 is flagged out of the game and must not gain
// anyone. All four own a single region, so the different rhythms cannot come from the size of
// their lands.
TEST_F(VassalTest, BalancePassRunsEachHouseInTheGameOnItsOwnTicks)
{
    AddHouses(4);
    for (int32_t i = 0; i < 4; ++i)
        gGame.GetPlayer(i)->m_OwnedRegions = {i + 1};
    gGame.GetPlayer(2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    // The table below expects 7 + 4 + 2 = 13 runs. Forty waiting vassals keep the shared pool from
    // running dry, which would look the same as a house being skipped.
    for (int32_t i = 0; i < 40; ++i)
        m_Vassals->AddAvailableVassal(TableVassal(i, VASSAL_CLERGY, POWER_COMMON));

    const struct
    {
        int32_t house;
        std::vector<int64_t> ticks;
    } cases[] = {{0, {0, 1, 2, 3, 4, 5, 6}}, {1, {0, 2, 4, 6}}, {2, {}}, {3, {0, 4}}};
    std::vector<int64_t> ran[4];
    for (int64_t tick = 0; tick <= 6; ++tick)
    {
        gGame.m_Clock.m_iTickCount = tick;
        size_t before[4];
        // A run is recognised by its effect, a changed size of the unassigned pool, so the sizes
        // must be taken after the clock is set and before the pass.
        for (int32_t i = 0; i < 4; ++i)
            before[i] = gGame.GetPlayer(i)->m_UnassignedVassals.size();
        List().CheckAllVassalArrivals();   // the balance pass as the tick calls it
        for (int32_t i = 0; i < 4; ++i)
            if (gGame.GetPlayer(i)->m_UnassignedVassals.size() != before[i])
                ran[i].push_back(tick);
    }
    for (const auto& c : cases)
        EXPECT_EQ(ran[c.house], c.ticks) << "house " << c.house;
}

// The phases are drawn at tick 0, at tick 1 and on whole multiples of kVassalTicksPerMinute. One
// tick after a later minute nothing is drawn, so tick 1 is a special case of the start of play.
TEST_F(VassalTest, SpecialVassalPhasesAreDrawnOnTheFirstTicksAndEachMinute)
{
    AddHouses(3);
    cPlayer* out = gGame.GetPlayer(1);
    out->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    const struct
    {
        int64_t tick;
        bool drawn;
    } cases[] = {{0, true}, {1, true}, {2, false}, {899, false}, {kVassalTicksPerMinute, true},
                 {kVassalTicksPerMinute + 1, false}, {2 * kVassalTicksPerMinute, true}};
    for (const auto& c : cases)
    {
        // The marker -7 lies outside every range a draw can give. It is set again for each case,
        // so that a phase left by an earlier draw cannot pass for a new one.
        for (int32_t i = 0; i < 3; ++i)
            gGame.GetPlayer(i)->m_iArrivalPhase = gGame.GetPlayer(i)->m_iLeavingPhase = -7;
        gGame.m_Clock.m_iTickCount = c.tick;
        List().UpdateAllSpecialVassals();
        EXPECT_EQ(out->m_iArrivalPhase, -7) << c.tick;   // a house out of the game keeps its phases
        std::vector<int32_t> arrivals;
        for (int32_t i : {0, 2})
        {
            const cPlayer* p = gGame.GetPlayer(i);
            if (!c.drawn)
            {
                EXPECT_EQ(p->m_iArrivalPhase, -7) << c.tick;
                continue;
            }
            // Arrivals lie in 1 to 3 although two houses are playing, as the slot of the house
            // that is out still counts. Leaving is that count plus the arrival, so an arrival of 2
            // gives a leaving phase of 5 and the two ranges never overlap.
            EXPECT_GE(p->m_iArrivalPhase, 1) << c.tick;
            EXPECT_LE(p->m_iArrivalPhase, 3) << c.tick;
            EXPECT_EQ(p->m_iLeavingPhase, 3 + p->m_iArrivalPhase) << c.tick;
            arrivals.push_back(p->m_iArrivalPhase);
        }
        if (c.drawn)
        {
            // The draw is a permutation, so two houses never share an arrival phase. The values
            // themselves are random and are checked by range and distinctness alone.
            EXPECT_NE(arrivals[0], arrivals[1]) << c.tick;
        }
    }
}

TEST_F(VassalTest, SpecialVassalsArriveThroughTheListOnTheHousesPhase)
{
    cPlayer* house = AddHouses(1);
    cVassal* v = TableVassal(7, VASSAL_BURGHER, POWER_REGIONAL);
    AddRequirement(v, 30, 0);   // be player 0
    m_Vassals->AddAvailableVassal(v);
    // Tick 0 draws the phases. The later ticks used here, one and two past the minute, draw
    // nothing, so arrival phase 1 and leaving phase 2 hold to the end of the test.
    gGame.m_Clock.m_iTickCount = 0;
    List().UpdateAllSpecialVassals();
    ASSERT_EQ(house->m_iArrivalPhase, 1);   // one house: the only permutation
    EXPECT_EQ(house->m_iLeavingPhase, 2);
    // The tick that does not match the arrival phase is tried first, while the vassal still waits.
    // Trying it after the arrival would show nothing, so the clock is then set back by one to the
    // tick that matches.
    gGame.m_Clock.m_iTickCount = kVassalTicksPerMinute + 2;
    List().UpdateAllSpecialVassals();
    EXPECT_TRUE(house->m_UnassignedVassals.empty());
    gGame.m_Clock.m_iTickCount = kVassalTicksPerMinute + 1;
    List().UpdateAllSpecialVassals();
    EXPECT_EQ(house->m_UnassignedVassals, (std::vector<cVassal*>{v}));
}

// The flag is set directly, so nothing but ReleaseDefeatedHouses can have emptied the court. The
// released vassal still exists and goes back to the available pool, where another house can get
// him.
TEST_F(VassalTest, OnlyHousesOutOfTheGameReleaseTheirCourt)
{
    AddHouses(3);
    for (int32_t i = 0; i < 3; ++i)
        gGame.GetPlayer(i)->AddVassal2UnassignedPool(TableVassal(i, VASSAL_SERF, POWER_COMMON), true);
    gGame.GetPlayer(1)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    List().ReleaseDefeatedHouses();
    EXPECT_EQ(gGame.GetPlayer(0)->m_UnassignedVassals.size(), 1u);
    EXPECT_TRUE(gGame.GetPlayer(1)->m_UnassignedVassals.empty());
    EXPECT_EQ(gGame.GetPlayer(2)->m_UnassignedVassals.size(), 1u);
    EXPECT_EQ(m_Vassals->GetAvailablePool(), (std::vector<cVassal*>{m_Vassals->FindVassal(1)}));
}

TEST_F(VassalTest, SavedGameWithVassalsInPoolsLoadsAndResolvesThem)
{
    AddHouses(2);
    cVassal* atCourt = TableVassal(3, VASSAL_CLERGY, POWER_COMMON);
    cVassal* onParcel = TableVassal(4, VASSAL_KNIGHT, POWER_REGIONAL);
    cVassal* waiting = TableVassal(5, VASSAL_BURGHER, POWER_COMMON);
    gGame.GetPlayer(0)->AddVassal2UnassignedPool(atCourt, true);
    gGame.GetPlayer(1)->AddVassal2AssignedPool(onParcel);
    m_Vassals->AddAvailableVassal(waiting);
    cVassal* created = m_Vassals->InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
    ASSERT_NE(created, nullptr);
    // A vassal created during play is followed across the load by his ID and looked up again
    // afterwards. The table vassals are compared by their old pointers, which must still be valid
    // then.
    const int32_t createdId = created->m_iVassalID;
    gGame.GetPlayer(1)->AddVassal2UnassignedPool(created, true);

    // The owners point at the live player list and vassal system, and the same struct serves
    // saving and loading. Loading therefore writes into the very objects that were saved, which is
    // why they are changed in between.
    cChunkOwners owners;
    owners.pPlayerList = &List();
    owners.pVassalSystem = m_Vassals.get();
    cSerializeGame saved(u"Saves\\pools.qxg");
    saved.SetOwners(owners);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(saved.SaveToBytes(bytes));
    const std::string text(bytes.begin(), bytes.end());
    // The houses come before the vassals in the file, so while the player list is being read its
    // vassal IDs cannot yet be turned into pointers. This order is the reason for the separate
    // resolving step after loading.
    EXPECT_LT(text.find("GamePlayerList"), text.find("GameVassalSystem"));

    // Another game runs when the saved one is read.
    List().Clear();
    AddHouses(1);
    m_Vassals->ResetForLoad();
    cSerializeGame loaded(u"Saves\\pools.qxg");
    loaded.SetOwners(owners);
    ASSERT_TRUE(loaded.LoadFromBytes(bytes.data(), bytes.size()));
    ASSERT_EQ(List().GetCount(), 2);
    EXPECT_TRUE(gGame.GetPlayer(0)->m_UnassignedVassals.empty());   // IDs only until resolved
    // Resolving has to wait until the whole file is read. It fills both pools from the stored IDs,
    // empties the ID lists and leaves each vassal with the number of the house that holds him.
    List().ResolveAllVassalPools();

    cVassal* createdAgain = m_Vassals->FindVassal(createdId);
    ASSERT_NE(createdAgain, nullptr);
    const struct
    {
        int32_t house;
        std::vector<cVassal*> assigned, unassigned;
    } cases[] = {{0, {}, {atCourt}}, {1, {onParcel}, {createdAgain}}};
    for (const auto& c : cases)
    {
        const cPlayer* p = gGame.GetPlayer(c.house);
        EXPECT_EQ(p->m_AssignedVassals, c.assigned) << c.house;
        EXPECT_EQ(p->m_UnassignedVassals, c.unassigned) << c.house;
        EXPECT_TRUE(p->m_AssignedVassalIds.empty() && p->m_UnassignedVassalIds.empty());
        for (const cVassal* v : c.unassigned)
            EXPECT_EQ(v->m_iPlayerID, c.house);
        for (const cVassal* v : c.assigned)
            EXPECT_EQ(v->m_iPlayerID, c.house);
    }
    EXPECT_EQ(m_Vassals->GetAvailablePool(), (std::vector<cVassal*>{waiting}));
}

TEST_F(VassalTest, AHouseLeavingTheGameIsAtPeaceWithEveryone)
{
    AddHouses(3);
    cPoliticalRelationships& relations = GetPoliticalRelationships();
    // The relationships are one object shared by the whole program. The copy is put back at the
    // end so that the wars declared here do not reach other tests.
    const cPoliticalRelationships saved = relations;
    for (void (cPlayer::*leave)() : {&cPlayer::SetDefeated, &cPlayer::MarkOutOfGame})
    {
        relations.Reset();
        relations.SetWar(0, 1);
        relations.SetWar(1, 2);
        relations.SetWar(0, 2);
        cPlayer* house = gGame.GetPlayer(1);
        // The first round leaves house 1 out of the game. Without clearing the flag, the second
        // way of leaving would start from a house that has already left.
        house->m_uFlags &= uint8_t(~cPlayer::FLAG_OUT_OF_GAME);
        (house->*leave)();
        EXPECT_EQ(relations.GetRelation(0, 1), cPoliticalRelationships::RELATION_PEACE);
        EXPECT_EQ(relations.GetRelation(2, 1), cPoliticalRelationships::RELATION_PEACE);
        EXPECT_LT(relations.GetRelation(0, 2), cPoliticalRelationships::RELATION_PEACE);   // the others stay at war
    }
    relations = saved;
}

TEST_F(VassalTest, RegionAndKingdomVassalListsPlaceFindAndClear)
{
    AddHouses(2);
    cRegion* region = HeldRegion(6, 1);
    ASSERT_NE(region, nullptr);
    cKingdom* kingdom = gGame.GetKingdom(4);
    ASSERT_NE(kingdom, nullptr);
    // This kingdom is taken straight from its slot and not made with CreateNewKingdom, so its ID
    // is set by hand. AddKingdomVassal writes that ID into the vassal's placement.
    kingdom->m_iId = 4;

    // Every function takes both the region and the kingdom and ignores one of them. That gives the
    // two classes one signature, so the same steps run on either list.
    struct sList
    {
        const char* name;
        int32_t id;
        void (*add)(cRegion&, cKingdom&, cVassal*);
        cVassal* (*find)(cRegion&, cKingdom&, int32_t, bool);
        void (*clear)(cRegion&, cKingdom&);
        const std::vector<cVassal*>& (*list)(cRegion&, cKingdom&);
    };
    const sList lists[] = {
        {"region", 6, [](cRegion& r, cKingdom&, cVassal* v) { r.AddRegionVassal(v); },
         [](cRegion& r, cKingdom&, int32_t id, bool remove) { return r.FindRegionVassal(id, remove); },
         [](cRegion& r, cKingdom&) { r.ClearRegionVassals(); },
         [](cRegion& r, cKingdom&) -> const std::vector<cVassal*>& { return r.m_Vassals; }},
        {"kingdom", 4, [](cRegion&, cKingdom& k, cVassal* v) { k.AddKingdomVassal(v); },
         [](cRegion&, cKingdom& k, int32_t id, bool remove) { return k.FindKingdomVassal(id, remove); },
         [](cRegion&, cKingdom& k) { k.ClearKingdomVassals(); },
         [](cRegion&, cKingdom& k) -> const std::vector<cVassal*>& { return k.m_Vassals; }},
    };
    // The counter runs on over both lists: vassals 10 and 11 go to the region, 12 and 13 to the
    // kingdom. No vassal carries a placement over from the first round.
    int32_t next = 10;
    for (const sList& l : lists)
    {
        cVassal* a = TableVassal(next++, VASSAL_KNIGHT, POWER_REGIONAL);
        cVassal* b = TableVassal(next++, VASSAL_CLERGY, POWER_REGIONAL);
        l.add(*region, *kingdom, a);
        l.add(*region, *kingdom, b);
        EXPECT_EQ(a->m_iPlacement, l.id) << l.name;
        EXPECT_EQ(l.list(*region, *kingdom), (std::vector<cVassal*>{a, b})) << l.name;
        EXPECT_EQ(l.find(*region, *kingdom, b->m_iVassalID, false), b) << l.name;
        // An unknown ID gives null even when removal is asked for, and the list keeps its two
        // vassals.
        EXPECT_EQ(l.find(*region, *kingdom, 999, true), nullptr) << l.name;
        EXPECT_EQ(l.find(*region, *kingdom, a->m_iVassalID, true), a) << l.name;
        EXPECT_EQ(l.list(*region, *kingdom), (std::vector<cVassal*>{b})) << l.name;
        EXPECT_EQ(a->m_iPlacement, l.id) << l.name;   // taken out, his placement stays
        // Clearing resets the placement to -1, unlike taking a single vassal out with the remove
        // flag. Code that removes one vassal must set his new placement itself.
        l.clear(*region, *kingdom);
        EXPECT_TRUE(l.list(*region, *kingdom).empty()) << l.name;
        EXPECT_EQ(b->m_iPlacement, -1) << l.name;
    }
}

TEST_F(VassalTest, AKilledRegionOrKingdomVassalLeavesItsList)
{
    AddHouses(1);
    cRegion* region = HeldRegion(2, 0);
    ASSERT_NE(region, nullptr);
    cKingdom* kingdom = gGame.GetKingdom(3);
    kingdom->m_iId = 3;
    cVassal* regional = TableVassal(1, VASSAL_KNIGHT, POWER_REGIONAL);
    // KillVassal is given the vassal alone, so the way to his list must come from the vassal
    // himself. He is made a vassal of region 2 as well as being put in that region's list.
    regional->MakeRegionVassal(2);
    region->AddRegionVassal(regional);
    cVassal* royal = TableVassal(2, VASSAL_KNIGHT, POWER_KINGDOM);
    royal->MakeKingdomVassal(3);
    kingdom->AddKingdomVassal(royal);
    m_Vassals->KillVassal(regional);
    m_Vassals->KillVassal(royal);
    EXPECT_TRUE(region->m_Vassals.empty());
    EXPECT_TRUE(kingdom->m_Vassals.empty());
    EXPECT_TRUE(m_Vassals->IsDead(1) && m_Vassals->IsDead(2));
}

TEST_F(VassalTest, RegionVassalsRelinkFromTheirSavedIDsAfterLoading)
{
    AddHouses(1);
    cRegion* region = HeldRegion(5, 0);
    ASSERT_NE(region, nullptr);
    cVassal* a = TableVassal(21, VASSAL_SERF, POWER_COMMON);
    cVassal* b = TableVassal(22, VASSAL_SERF, POWER_COMMON);
    region->AddRegionVassal(a);
    region->AddRegionVassal(b);
    std::vector<uint8_t> bytes;
    {
        cByteWriter out(bytes);
        region->Save(out);
    }
    // Removing the vassal from the database hands over his ownership. The pointer is held to the
    // end of the test, because the next line still writes through it.
    const std::unique_ptr<cVassal> gone = m_Vassals->GetDB().RemoveVassal(a);   // his saved ID is skipped
    a->m_iPlacement = 77;
    b->m_iPlacement = 78;                 // the placement stays as the vassal has it
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(region->Load(in, cRegionList::kChunkVersion));
    EXPECT_TRUE(region->m_Vassals.empty());
    EXPECT_EQ(region->m_VassalIds, (std::vector<int32_t>{21, 22}));
    // Load leaves just the IDs 21 and 22, and AfterLoad looks them up. It does not go through the
    // placing done by AddRegionVassal, or the placement 78 would have become 5.
    region->AfterLoad();
    EXPECT_EQ(region->m_Vassals, (std::vector<cVassal*>{b}));
    EXPECT_TRUE(region->m_VassalIds.empty());
    EXPECT_EQ(b->m_iPlacement, 78);
}

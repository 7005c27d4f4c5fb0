// The player list's passes over the houses' vassal pools, the vassal system's
// chunk in a saved game with the pools resolved after loading, and a defeated
// house's peace with everyone.
#include "VassalFixture.h"

#include <algorithm>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cPlayerList.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cVassalAbility.h"
#include "shell/cSerializeGame.h"

namespace
{
cPlayerList& List() { return gGame.m_PlayerList; }
}  // namespace

TEST_F(VassalTest, BalancePassRunsEachHouseInTheGameOnItsOwnTicks)
{
    AddHouses(4);
    for (int32_t i = 0; i < 4; ++i)
        gGame.GetPlayer(i)->m_OwnedRegions = {i + 1};
    gGame.GetPlayer(2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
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
            EXPECT_GE(p->m_iArrivalPhase, 1) << c.tick;
            EXPECT_LE(p->m_iArrivalPhase, 3) << c.tick;
            EXPECT_EQ(p->m_iLeavingPhase, 3 + p->m_iArrivalPhase) << c.tick;
            arrivals.push_back(p->m_iArrivalPhase);
        }
        if (c.drawn)
            EXPECT_NE(arrivals[0], arrivals[1]) << c.tick;
    }
}

TEST_F(VassalTest, SpecialVassalsArriveThroughTheListOnTheHousesPhase)
{
    cPlayer* house = AddHouses(1);
    cVassal* v = TableVassal(7, VASSAL_BURGHER, POWER_REGIONAL);
    AddRequirement(v, 30, 0);   // be player 0
    m_Vassals->AddAvailableVassal(v);
    gGame.m_Clock.m_iTickCount = 0;
    List().UpdateAllSpecialVassals();
    ASSERT_EQ(house->m_iArrivalPhase, 1);   // one house: the only permutation
    EXPECT_EQ(house->m_iLeavingPhase, 2);
    gGame.m_Clock.m_iTickCount = kVassalTicksPerMinute + 2;
    List().UpdateAllSpecialVassals();
    EXPECT_TRUE(house->m_UnassignedVassals.empty());
    gGame.m_Clock.m_iTickCount = kVassalTicksPerMinute + 1;
    List().UpdateAllSpecialVassals();
    EXPECT_EQ(house->m_UnassignedVassals, (std::vector<cVassal*>{v}));
}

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
    const int32_t createdId = created->m_iVassalID;
    gGame.GetPlayer(1)->AddVassal2UnassignedPool(created, true);

    cChunkOwners owners;
    owners.pPlayerList = &List();
    owners.pVassalSystem = m_Vassals.get();
    cSerializeGame saved(u"Saves\\pools.qxg");
    saved.SetOwners(owners);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(saved.SaveToBytes(bytes));
    const std::string text(bytes.begin(), bytes.end());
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
    const cPoliticalRelationships saved = relations;
    for (void (cPlayer::*leave)() : {&cPlayer::SetDefeated, &cPlayer::MarkOutOfGame})
    {
        relations.Reset();
        relations.SetWar(0, 1);
        relations.SetWar(1, 2);
        relations.SetWar(0, 2);
        cPlayer* house = gGame.GetPlayer(1);
        house->m_uFlags &= uint8_t(~cPlayer::FLAG_OUT_OF_GAME);
        (house->*leave)();
        EXPECT_EQ(relations.GetRelation(0, 1), cPoliticalRelationships::RELATION_PEACE);
        EXPECT_EQ(relations.GetRelation(2, 1), cPoliticalRelationships::RELATION_PEACE);
        EXPECT_LT(relations.GetRelation(0, 2), cPoliticalRelationships::RELATION_PEACE);   // the others stay at war
    }
    relations = saved;
}

// The army list: one ID counter, the tick-once pass with its restart rule,
// occupation marks, size limits, dominance, the "GameArmyList" chunk and the
// army script functions; and the army objects: leaving parcel buildings and
// ships when deleted, the knights' recruitment place, reinforcement and the
// garrison lists.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KnightFixture.h"
#include "TestArmies.h"
#include "core/ByteStream.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cVassal.h"
#include "maps/cKingdomMap.h"
#include "resource/cParcelGarrisonList.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"

namespace
{
// A kingdom map 40 x 8 whose parcel under a tile is its column's tens.
class TensMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    // The row is ignored: tiles 10 to 19 are parcel 1, 25 is parcel 2, and 38 is parcel 3. The
    // tests choose an army's column by this rule.
    int32_t GetParcelAtTile(int32_t x, int32_t) const override { return x / 10; }
};

// An army AI that runs a step of the test each tick.
class ScriptedAI : public cServerResourceArmyAI
{
public:
    ScriptedAI(cServerResourceObject* owner, std::function<void()> step)
        : cServerResourceArmyAI(owner), m_Step(std::move(step))
    {
    }
    void Tick() override
    {
        ++m_iTicks;
        // The step is optional, so an AI without one just counts its ticks. The count goes up
        // before the step runs.
        if (m_Step)
            m_Step();
    }
    int32_t m_iTicks = 0;
    std::function<void()> m_Step;
};

// Adds the test's own army, parcel and ship tables to the knight fixture. Helpers build the
// objects with the few fields the tests need, so most conditions of a test are set directly and
// not reached by playing.
class ArmyListTest : public KnightTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because armies and parcels need the unit types, vassals and knights
        // it prepares.
        KnightTest::SetUp();
        m_pSavedArmies = g_pServerArmyList;
        m_pSavedParcels = g_pServerParcelTable;
        m_pSavedShips = g_pServerShipList;
        g_pServerArmyList = &m_Armies;
        g_pServerParcelTable = &m_Parcels;
        g_pServerShipList = &m_Ships;
        GetPoliticalRelationships().Reset();
    }
    void TearDown() override
    {
        // Armies and parcels are deleted while the globals still point at the test's tables, since
        // an army being deleted leaves the buildings and ships that hold it. The base comes last,
        // when no army refers to its knights any more.
        m_Armies.Clear();
        m_Parcels.DeleteAll();
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        g_pServerArmyList = m_pSavedArmies;
        g_pServerParcelTable = m_pSavedParcels;
        g_pServerShipList = m_pSavedShips;
        GetPoliticalRelationships().Reset();
        KnightTest::TearDown();
    }

    void UseTensMap()
    {
        auto map = std::make_unique<TensMap>();
        // A failed assertion here returns from this helper only, not from the test that called it.
        ASSERT_TRUE(map->CreateTileMap(40, 8));
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    }
    cServerResourceArmy& Army(int32_t owner, int32_t x, int32_t y = 0)
    {
        const float at[3] = {0, 0, 0};
        // An ID of -1 asks for the next free one, so the first army of a test gets ID 0, the next
        // 1, and so on. Several tests rely on these numbers.
        cServerResourceArmy* a = m_Armies.CreateArmy(-1, at);
        a->GetArmyData().m_iOwnerPlayerId = owner;
        a->GetArmyData().m_iTileX = x, a->GetArmyData().m_iTileY = y;
        // CreateArmy alone does not list the army. From this call on the list holds it and
        // destroys it.
        m_Armies.mAddArmy2List(a);
        return *a;
    }
    ScriptedAI& Script(cServerResourceArmy& army, std::function<void()> step = {})
    {
        auto ai = std::make_unique<ScriptedAI>(&army, std::move(step));
        // The reference is taken before the move. The army owns the AI, so the reference is valid
        // as long as the army keeps it.
        ScriptedAI& r = *ai;
        army.SetAI(std::move(ai));
        return r;
    }
    // A knight of the house with troop companies of 10 men each and engines.
    cKnight* Knight(int32_t house, int32_t troops, int32_t engines = 0)
    {
        // Troops come first and the engines, if any, form one last company. Knight(0, 2, 3) has
        // two Footmen companies of 10 and one Catapult company of 3.
        std::vector<std::pair<const char*, int32_t>> companies(size_t(troops), {"Footmen", 10});
        if (engines)
            companies.push_back({"Catapult", engines});
        cKnight* k = KnightWith(companies);
        // The house is stored in eight bits, so it must fit there; -1 does.
        k->GetData().m_iPlayer = int8_t(house);
        return k;
    }
    // Sets both directions of the link, as the army and the knight are each asked for the other.
    static void Join(cServerResourceArmy& army, cKnight* k)
    {
        army.GetArmyData().AddKnight(k);
        k->GetData().SetArmy(&army.GetArmyData());
    }
    cServerResourceParcel& Parcel(int32_t kind, int32_t id, int32_t owner)
    {
        const float at[3] = {0, 0, 0};
        cServerResourceParcel& p = *m_Parcels.CreateParcel(kind, id, at);
        // Written directly, so no change of ownership is announced. An owner of -1 means the
        // parcel belongs to no house.
        p.m_iOwner = owner;
        return p;
    }

    cServerArmyList m_Armies;
    cServerParcelTable m_Parcels;
    cServerShipList m_Ships;

private:
    cServerArmyList* m_pSavedArmies = nullptr;
    cServerParcelTable* m_pSavedParcels = nullptr;
    cServerShipList* m_pSavedShips = nullptr;
};

// ---- the tick

TEST_F(ArmyListTest, AnArmyMadeDuringTheTickIsTickedInThatTick)
{
    cServerResourceArmy& first = Army(0, 1);
    ScriptedAI* made = nullptr;
    Script(first, [&] {
        // Without this guard the second pass would create a third army.
        if (made)
            return;
        cServerResourceArmy& second = Army(0, 2);
        made = &Script(second);
    });
    m_Armies.Tick();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_iTicks, 1);
    EXPECT_EQ(static_cast<ScriptedAI*>(first.GetAI())->m_iTicks, 1) << "the restart does not tick it again";
    // In the next pass the new army counts as an ordinary one: its ticks go from 1 to 2.
    m_Armies.Tick();
    EXPECT_EQ(made->m_iTicks, 2);
}

TEST_F(ArmyListTest, AnAIRemovingTheNextArmyDoesNotBreakThePass)
{
    cServerResourceArmy& a = Army(0, 1);
    cServerResourceArmy& b = Army(0, 2);
    cServerResourceArmy& c = Army(0, 3);
    ScriptedAI& ta = Script(a, [&] {
        // The armies have the IDs 0, 1 and 2, so this finds b. On a later pass it would find
        // nothing, hence the check.
        if (cServerResourceArmy* next = m_Armies.GetArmy(1))
            m_Armies.DestroyAndRemoveArmy(next);
    });
    ScriptedAI& tc = Script(c);
    (void)b;
    m_Armies.Tick();
    EXPECT_EQ(m_Armies.GetArmy(1), nullptr);
    EXPECT_EQ(m_Armies.GetArmyCount(), 2);
    EXPECT_EQ(ta.m_iTicks, 1);
    // The army behind the removed one is neither skipped nor ticked twice.
    EXPECT_EQ(tc.m_iTicks, 1);
}

// Army IDs come from a counter that is part of the save. Here 0 and 2 go to armies and 1 is taken
// without one, as for a ship.
TEST_F(ArmyListTest, ArmiesAndShipsShareOneCounterAndALoadRestoresIt)
{
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(Army(0, 1).GetID(), 0);
    EXPECT_EQ(m_Armies.TakeNextArmyID(), 1) << "a ship's ID";
    cServerResourceArmy& third = Army(2, 7);
    EXPECT_EQ(third.GetID(), 2);
    cServerResourceArmy* given = m_Armies.CreateArmy(40, at);
    EXPECT_EQ(given->GetID(), 40);
    // Created with a given ID but never put in the list, so the test has to delete it. An ID given
    // this way does not move the counter: after the load the next army gets 3, not 41.
    delete given;
    third.GetArmyData().OrderMove(5, 6);

    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    ASSERT_TRUE(m_Armies.Save(out));
    // Clearing also sets the counter back to 0, so the 3 at the end can only come from the save.
    m_Armies.Clear();
    EXPECT_EQ(m_Armies.GetNextArmyID(), 0);
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(m_Armies.Load(in, kResourceDataVersion));
    EXPECT_EQ(m_Armies.GetArmyCount(), 2);
    ASSERT_NE(m_Armies.GetArmy(2), nullptr);
    EXPECT_EQ(m_Armies.GetArmy(2)->GetArmyData().m_iOwnerPlayerId, 2);
    EXPECT_EQ(m_Armies.GetArmy(2)->GetArmyData().GetOrderCount(), 1);
    EXPECT_EQ(Army(0, 1).GetID(), 3) << "no ID of the save is handed out again";
}

// Armies without knights or orders have the shortest records. The load's check of the count
// against the bytes left must not refuse them. The list still holds the three armies when it loads
// and has three afterwards, so a load replaces what is there.
TEST_F(ArmyListTest, TheSmallestArmiesLoadBack)
{
    for (int32_t i = 0; i < 3; ++i)
        Army(1, i);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    ASSERT_TRUE(m_Armies.Save(out));
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(m_Armies.Load(in, kResourceDataVersion));
    EXPECT_EQ(m_Armies.GetArmyCount(), 3);
    EXPECT_EQ(in.Remaining(), 0u);
}

// The leading 5 stands before the count, so the first case ends where the count should be. In the
// others no army data follows. A refused chunk must leave the list empty and not half filled.
TEST_F(ArmyListTest, ABadArmyChunkFailsTheLoad)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> body;
    };
    const Case cases[] = {
        {"no count", {5}},
        {"a negative count", {5, -1}},
        {"more armies than the bytes hold", {5, 1000}},
        {"a count beyond the bound", {5, cServerArmyList::kMaxLoadedArmies + 1}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        for (int32_t v : c.body)
            out.WriteS32(v);
        cByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(m_Armies.Load(in, kResourceDataVersion)) << c.what;
        EXPECT_EQ(m_Armies.GetArmyCount(), 0) << c.what;
    }
}

// ---- occupation, size, dominance

TEST_F(ArmyListTest, AnArmyAtPeaceOnAnotherHousesParcelDeclaresWarEveryTickUnlessAllied)
{
    UseTensMap();
    Parcel(cServerResourceParcel::KIND_NORMAL, 1, 1);  // tiles 10..19 belong to house 1
    Army(0, 12);
    // Two houses are added so that the IDs 0 and 1 used for the owners exist in the player list.
    gGame.m_PlayerList.Add();
    gGame.m_PlayerList.Add();
    cAgreementSystem agreements;
    cAgreementSystem* saved = g_pAgreementSystem;
    // The fixture installs no agreement system, so the test supplies one for the declaration of
    // war and puts the old pointer back at the end.
    g_pAgreementSystem = &agreements;
    cPoliticalRelationships& relations = GetPoliticalRelationships();
    struct Case
    {
        const char* what;
        int32_t scenarioCode;  // 2 peace, 3 alliance
        bool atWarAfter;
        bool marked;
    };
    const Case cases[] = {
        {"peace becomes war", 2, true, true},
        {"allies stay allied", 3, false, false},
    };
    // Relation and flags are set again before each tick, because the marking itself turns peace
    // into war. Without this the second tick would start at war and show nothing about peace.
    for (const Case& c : cases)
        for (int32_t tick = 0; tick < 2; ++tick)
        {
            relations.SetRelation(0, 1, c.scenarioCode);
            m_Parcels.GetParcel(1)->GetParcelData().m_uFlags = 0;
            m_Armies.MarkOccupiedParcels();
            EXPECT_EQ(relations.AtWar(0, 1), c.atWarAfter) << c.what;
            // An ally's army neither starts a war nor leaves the enemy mark.
            EXPECT_EQ((m_Parcels.GetParcel(1)->GetParcelData().m_uFlags & 0x10) != 0, c.marked) << c.what;
        }
    g_pAgreementSystem = saved;
}

// Columns 12 and 25 lie on parcels 1 and 2. The flags are compared as a whole, so each parcel must
// carry its one mark and no other. Standing on land without an owner leaves the relation of houses
// 0 and 3 at peace.
TEST_F(ArmyListTest, OccupationMarksFollowWhoseArmyStands)
{
    UseTensMap();
    Parcel(cServerResourceParcel::KIND_NORMAL, 1, 0);
    Parcel(cServerResourceParcel::KIND_NORMAL, 2, -1);  // no owner
    Army(0, 12);
    Army(3, 25);
    m_Armies.MarkOccupiedParcels();
    EXPECT_EQ(m_Parcels.GetParcel(1)->GetParcelData().m_uFlags, 0x20u) << "the lord's own army";
    EXPECT_EQ(m_Parcels.GetParcel(2)->GetParcelData().m_uFlags, 0x10u) << "a parcel without owner";
    EXPECT_EQ(GetPoliticalRelationships().GetRelation(0, 3), cPoliticalRelationships::RELATION_PEACE);
}

// The limits are 10 troop companies and 22 siege engines, counted over the whole army. 6 + 4 stays
// together. With 6 + 5 the last knight gets an army of his own, so the list then holds two. Armies
// in combat or aboard a ship are left alone even above the limit.
TEST_F(ArmyListTest, TooBigArmiesLoseTheirLastKnight)
{
    struct Case
    {
        const char* what;
        int32_t troops[2];
        int32_t engines;
        uint32_t flags;
        int32_t armiesAfter;
    };
    const Case cases[] = {
        {"10 troop companies", {6, 4}, 0, 0, 1},
        {"11 troop companies", {6, 5}, 0, 0, 2},
        {"22 siege engines", {1, 1}, 22, 0, 1},
        {"23 siege engines", {1, 1}, 23, 0, 2},
        {"11 companies in combat", {6, 5}, 0, cServerResourceArmyData::FLAG_IN_COMBAT, 1},
        {"11 companies aboard", {6, 5}, 0, cServerResourceArmyData::FLAG_ON_SHIP, 1},
    };
    for (const Case& c : cases)
    {
        // Removes the armies of the case before, including one that was split off, so the count
        // starts from 1.
        m_Armies.Clear();
        cServerResourceArmy& army = Army(0, 3);
        Join(army, Knight(0, c.troops[0], c.engines));
        // Joined second and therefore the one who has to leave. The engines are with the first
        // knight, though their number is what goes over the limit.
        cKnight* last = Knight(0, c.troops[1]);
        Join(army, last);
        army.GetArmyData().m_uFlags = c.flags;
        m_Armies.CheckArmySize();
        EXPECT_EQ(m_Armies.GetArmyCount(), c.armiesAfter) << c.what;
        if (c.armiesAfter == 2)
        {
            EXPECT_EQ(army.GetArmyData().GetKnightCount(), 1) << c.what;
            ASSERT_NE(last->GetData().GetArmy(), nullptr) << c.what;
            // Being in some army is not enough; he must no longer be in the first one.
            EXPECT_NE(last->GetData().GetArmy(), &army.GetArmyData()) << c.what;
        }
    }
}

// The last argument says whether an enemy must be present. Alone on the parcel the house dominates
// without that demand and does not with it.
TEST_F(ArmyListTest, DominanceOnAParcel)
{
    UseTensMap();
    cServerResourceArmy& own = Army(0, 12);
    Join(own, Knight(0, 1));
    EXPECT_TRUE(m_Armies.IsPlayerDominantOnParcel(0, 1, false)) << "only the own army";
    EXPECT_FALSE(m_Armies.IsPlayerDominantOnParcel(0, 1, true)) << "an enemy is required";
    cServerResourceArmy& enemy = Army(1, 13);
    Join(enemy, Knight(1, 1));
    // The code 0 puts the two houses at war, so the army of house 1 now counts as an enemy.
    GetPoliticalRelationships().SetRelation(0, 1, 0);
    EXPECT_FALSE(m_Armies.IsPlayerDominantOnParcel(0, 1, false)) << "equal strength does not overwhelm";
    // Adds 4 times 2 companies to the first one, making 9 against 1 with 10 men in each company.
    for (int32_t i = 0; i < 4; ++i)
        Join(own, Knight(0, 2));
    EXPECT_TRUE(m_Armies.IsPlayerDominantOnParcel(0, 1, true)) << "nine times stronger";
    // With an alliance nobody on the parcel is an enemy any more, so the demand for one fails in
    // spite of the strength.
    GetPoliticalRelationships().SetRelation(0, 1, 3);
    EXPECT_FALSE(m_Armies.IsPlayerDominantOnParcel(0, 1, true)) << "an ally is no enemy";
}

// ---- script functions

TEST_F(ArmyListTest, ArmyScriptFunctions)
{
    cServerResourceArmy& a = Army(2, 1);
    Join(a, Knight(2, 2));
    a.GetArmyData().m_uFlags = cServerResourceArmyData::FLAG_IN_COMBAT;
    Army(2, 2).GetArmyData().m_uFlags = 0x04;  // a fief garrison is not enumerated
    Army(2, 3);
    Army(5, 4);
    struct Case
    {
        const char16_t* text;
        int32_t result;
    };
    const Case cases[] = {
        {u"0 is_army_in_combat", -1}, {u"3 is_army_in_combat", 0}, {u"99 is_army_in_combat", 0},
        {u"0 GetArmyTroops", 20},     {u"99 GetArmyTroops", 0},
    };
    for (const Case& c : cases)
    {
        Run(c.text);
        EXPECT_EQ(PopResult(), c.result) << U16ToUtf8(c.text);
    }
    // Each ID is pushed before the procedure runs, so the pop keeps the stack even.
    Run(u"2 { pop } EnumPlayerArmies");
    EXPECT_TRUE(m_Errors.empty());
    // Run clears the errors first, so what is found afterwards comes from this text.
    Run(u"2 3 EnumPlayerArmies");
    EXPECT_FALSE(m_Errors.empty()) << "a number is no procedure";
}

// The procedure adds each ID to the starting 0. The garrison has ID 1 and the other house's army
// ID 2, so a sum of 3 leaves both out; including either would give 4 or 5.
TEST_F(ArmyListTest, EnumPlayerArmiesRunsOnceForEachFieldArmyOfThePlayer)
{
    Army(2, 1);
    Army(2, 2).GetArmyData().m_uFlags = 0x10;
    Army(5, 3);
    Army(2, 4);
    Run(u"0 2 { add } EnumPlayerArmies");
    EXPECT_EQ(PopResult(), 0 + 3) << "the IDs 0 and 3";
}

// ---- the army objects

TEST_F(ArmyListTest, ADeletedArmyLeavesBothBuildingsThatHoldIt)
{
    cServerResourceParcel& fief = Parcel(cServerResourceParcel::KIND_FIEF, 4, 0);
    cServerResourceParcel& castle = Parcel(cServerResourceParcel::KIND_CASTLE, 9, 0);
    cServerResourceArmy& army = Army(0, 1);
    castle.AddKingdomArmyToBuilding(&army);
    fief.AddKingdomArmyToBuilding(&army);  // the building parcel is now the fief
    EXPECT_EQ(army.GetArmyData().m_iTargetParcelId, 4);
    EXPECT_EQ(castle.GetFirstFieldArmyInBuilding(), army.GetID());
    m_Armies.DestroyAndRemoveArmy(&army);
    EXPECT_EQ(fief.GetKeptArmyCount(), 0);
    EXPECT_EQ(castle.GetKeptArmyCount(), 0);
    EXPECT_EQ(castle.GetFirstFieldArmyInBuilding(), -1);
    EXPECT_EQ(m_Armies.GetArmyCount(), 0);
}

TEST_F(ArmyListTest, ADeletedArmyLeavesItsShipEmpty)
{
    cServerResourceArmy& army = Army(0, 1);
    army.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_ON_SHIP;
    auto ship = std::make_unique<cServerResourceShip>();
    // The ship object itself does not move when its owning pointer is handed to the list, so this
    // reference stays valid.
    cServerResourceShipData& s = ship->GetShipData();
    // Pointer and flag are set by hand to the state of a loaded ship. The deletion must clear
    // both, which the last two checks show.
    s.m_pArmy = &army.GetArmyData();
    s.m_uFlags = cServerResourceShipData::FLAG_ARMY_ABOARD;
    m_Ships.AddShip(std::move(ship));
    EXPECT_EQ(m_Ships.GetShipCarryingArmy(&army), s.m_pShip);
    m_Armies.DestroyAndRemoveArmy(&army);
    EXPECT_EQ(s.GetArmyAboard(), nullptr);
    EXPECT_EQ(s.m_uFlags, 0u);
}

// The place is a code: 0 in the knight's own parcel or with no army, 1 on land of his house, 2 on
// other land, and -1 where he cannot recruit. Column 12 is parcel 1 of house 0 and column 25 is
// parcel 2 of house 1.
TEST_F(ArmyListTest, RecruitmentPlaceOfAKnightsArmy)
{
    UseTensMap();
    cServerResourceParcel& home = Parcel(cServerResourceParcel::KIND_FIEF, 1, 0);
    Parcel(cServerResourceParcel::KIND_NORMAL, 2, 1);
    struct Case
    {
        const char* what;
        int32_t x;
        uint32_t flags;
        bool inHome;
        int32_t foraging;
        int32_t place;
    };
    const Case cases[] = {
        {"inside his own parcel's building", 12, 0, true, 0, 0},
        {"aboard a ship", 12, cServerResourceArmyData::FLAG_ON_SHIP, false, 0, -1},
        {"in combat", 12, cServerResourceArmyData::FLAG_IN_COMBAT, false, 0, -1},
        {"on his house's land", 12, 0, false, 0, 1},
        {"on other land", 25, 0, false, 0, 2},
        {"foraging on other land", 25, 0, false, 2, -1},
    };
    for (const Case& c : cases)
    {
        // Deleting the armies also empties the home building, so the first case does not carry
        // over into the next ones.
        m_Armies.Clear();
        cKnight* k = Knight(0, 1);
        k->GetData().ClearParcelLink(&home);
        EXPECT_EQ(k->GetArmyRecruitmentPlace(), 0) << "no army";
        cServerResourceArmy& army = Army(0, c.x);
        Join(army, k);
        if (c.inHome)
            home.AddKingdomArmyToBuilding(&army);
        // Added to the flags and not assigned, because entering a building may have set flags of
        // its own.
        army.GetArmyData().m_uFlags |= c.flags;
        army.GetArmyData().m_iSupplyState = c.foraging;
        EXPECT_EQ(k->GetArmyRecruitmentPlace(), c.place) << c.what;
        EXPECT_EQ(k->IsArmyInOwnParcel(), c.inHome) << c.what;
    }
}

// One man costs 2.5. With 5 points two men are bought for exactly 5. With 40 points each company
// lacks 5 men for 12.5, charged as 12, so 40 - 12 - 12 leaves 16. With 2 points not one man can be
// paid for.
TEST_F(ArmyListTest, ReinforcementBuysWholeMenForThePoints)
{
    // The lookup hands out const types, so the cast is needed to set a round test price. Every
    // Footmen company shares this object, and the old price is put back at the end.
    cUnitType* footmen = const_cast<cUnitType*>(Type("Footmen"));
    const float savedCost = footmen->m_fUnitCost;
    footmen->m_fUnitCost = 2.5f;
    struct Case
    {
        const char* what;
        int32_t points;
        float morale;
        int32_t left;
        bool full;
        std::vector<int32_t> men;
    };
    const Case cases[] = {
        {"below one man's cost", 2, 50.0f, 2, false, {5, 5}},
        {"two men, the cost truncated", 5, 50.0f, 0, false, {7, 5}},
        {"both filled, each price truncated", 40, 50.0f, 16, true, {10, 10}},
        {"too low morale spends nothing", 40, 20.0f, 40, true, {5, 5}},
        {"no points", 0, 50.0f, 0, true, {5, 5}},
    };
    for (const Case& c : cases)
    {
        cKnight* k = KnightWith({{"Footmen", 10}, {"Footmen", 10}});
        cKnightData& d = k->GetData();
        d.SetCompanyMen(5, 0);
        d.SetCompanyMen(5, 1);
        d.m_fMorale = c.morale;
        bool full = false;
        EXPECT_EQ(k->ReinforceTroopCompanies(c.points, full), c.left) << c.what;
        EXPECT_EQ(full, c.full) << c.what;
        EXPECT_EQ((std::vector<int32_t>{d.GetCompanyMen(0), d.GetCompanyMen(1)}), c.men) << c.what;
    }
    cKnight* siege = KnightWith({{"Catapult", 4}});
    siege->GetData().SetCompanyMen(1, 0);
    siege->GetData().m_fMorale = 50.0f;
    bool full = false;
    // Engines are paid in fractions: 2.5 points buy two and leave 0.5, where the troop version
    // works in whole points. The company grows from 1 to 3 of its 4.
    EXPECT_FLOAT_EQ(siege->ReinforceSiegeCompanies(2.5f, full), 0.5f) << "two engines at 1.0";
    EXPECT_EQ(siege->GetData().GetCompanyMen(0), 3);
    footmen->m_fUnitCost = savedCost;
}

// A knight without an army is called up and gets a new one, already listed, owned by his house and
// standing on the given tile.
TEST_F(ArmyListTest, CallToArmsMakesAnArmyOnTheTile)
{
    cKnight* k = Knight(3, 1);
    // With no men at all he would lead an army of strength 0; the call has to give him one man, as
    // checked below.
    k->GetData().ClearAllMen();
    cServerResourceArmy* army = k->DoCallToArms(6, 2, 6, 2);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(m_Armies.GetArmy(army->GetID()), army);
    EXPECT_EQ(k->GetData().GetArmy(), &army->GetArmyData());
    EXPECT_EQ(army->GetOwnerPlayerID(), 3);
    EXPECT_TRUE(army->IsOnTile(6, 2));
    // Both bits of the mask must be set, so the comparison is with the mask and not with zero.
    EXPECT_EQ(k->GetData().GetFlags() & 0x09u, 0x09u) << "called to arms and in an army";
    EXPECT_EQ(k->GetData().GetCurrentStrength(), 1) << "a knight without men gets one";
    // The knight was made without a vassal, so this looks the army up by whatever ID he reports.
    EXPECT_EQ(m_Armies.GetArmyOfVassal(k->GetData().GetVassalID()), army);
}

// The list is saved with three armies, one of which is gone before it is loaded. Resolving drops
// the missing one and keeps the other two, so no empty entry remains.
TEST_F(ArmyListTest, AGarrisonListSavedWithVanishedArmiesLoadsWithoutThem)
{
    cServerResourceArmy& a = Army(0, 1);
    cServerResourceArmy& b = Army(0, 2);
    cServerResourceArmy& garrison = Army(0, 3);
    // This flag makes the army count as a garrison. That is why the count is 1 of 3, and why it is
    // the one left after RemoveFieldArmies.
    garrison.GetArmyData().m_uFlags = 0x04;
    auto list = std::make_unique<cParcelGarrisonList>();
    EXPECT_TRUE(list->Add(&a));
    EXPECT_FALSE(list->Add(&a)) << "listed once";
    EXPECT_FALSE(list->Add(nullptr));
    EXPECT_TRUE(list->Add(&b));
    EXPECT_TRUE(list->Add(&garrison));
    EXPECT_EQ(list->GetGarrisonCount(), 1);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    list->Save(out);
    // Destroyed before the army, so the saved bytes are all that still mentions b.
    list.reset();  // the parcel that listed them is gone
    m_Armies.DestroyAndRemoveArmy(&b);

    cParcelGarrisonList loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    // Until this call the loaded list has not been matched with the armies that exist; the checks
    // on it come after.
    loaded.ResolveAfterLoad();
    EXPECT_EQ(loaded.GetArmyCount(), 2);
    EXPECT_TRUE(loaded.Contains(&a));
    EXPECT_TRUE(loaded.Contains(&garrison));
    loaded.RemoveFieldArmies();
    EXPECT_EQ(loaded.GetArmyCount(), 1);
    // Already taken out by RemoveFieldArmies, so there is nothing to remove and the answer is
    // false.
    EXPECT_FALSE(loaded.Remove(&a));

    const int32_t tooMany[] = {cParcelGarrisonList::kMaxLoadedArmies + 1};
    std::vector<uint8_t> bad;
    cByteWriter badOut(bad);
    // A count one above the bound is refused. No entries follow it, so the record consists of the
    // count alone.
    badOut.WriteS32(tooMany[0]);
    cByteReader badIn(bad.data(), bad.size());
    EXPECT_FALSE(loaded.Load(badIn));
}

// His own army has another knight, so it stays in the field and he leaves it alone. In the fief an
// army of the house is already kept, and he joins that one. The building must end up with one army
// of two knights and not with two armies.
TEST_F(ArmyListTest, AKnightGoingHomeFromTwoMergesIntoTheArmyInHisFief)
{
    UseTensMap();
    cServerResourceParcel& fief = Parcel(cServerResourceParcel::KIND_FIEF, 1, 0);
    cVassal* v = Vassal(8, VASSAL_KNIGHT, POWER_COMMON);
    v->m_iAssignedParcel = 1;
    cServerResourceArmy& kept = Army(0, 14);
    Join(kept, Knight(0, 1));
    fief.AddKingdomArmyToBuilding(&kept);

    // Column 30 is on parcel 3, away from the fief, so he is not at home already.
    cServerResourceArmy& field = Army(0, 30);
    Join(field, Knight(0, 1));
    cKnight* k = KnightWith({{"Footmen", 10}}, 8);
    k->GetData().m_iPlayer = 0;
    Join(field, k);
    field.GetArmyData().KnightGoHome(k, false);
    EXPECT_EQ(field.GetArmyData().GetKnightCount(), 1);
    ASSERT_NE(k->GetData().GetArmy(), nullptr);
    // Fetched through the knight, because he may not be in the army he started with.
    cServerResourceArmyData& home = *k->GetData().GetArmy();
    EXPECT_EQ(home.GetKnightCount(), 2) << "one army in the building holds both";
    EXPECT_EQ(home.m_iTargetParcelId, 1);
    EXPECT_EQ(fief.GetKeptArmyCount(), 1);
    EXPECT_EQ(fief.GetFiefKnight(), k);
}
}  // namespace

namespace
{
// Giving a vassal a parcel does several things in one call: the ordinary parcel becomes a fief,
// his knight becomes its knight, and an army for him is made and put in the building. No army
// exists before the call.
TEST_F(ArmyListTest, AKnightGivenAFiefRaisesHisArmyIntoItsBuilding)
{
    Parcel(cServerResourceParcel::KIND_NORMAL, 3, 0);
    cVassal* v = Vassal(8, VASSAL_KNIGHT, POWER_COMMON);
    v->CreateKnight();
    const int32_t knightID = v->m_iKnightID;
    // The second call must change nothing, or the first knight would be left in the registry
    // without a vassal.
    v->CreateKnight();
    EXPECT_EQ(v->m_iKnightID, knightID) << "one knight per vassal";
    cKnight* knight = GetKnightList().FindKnight(knightID);
    ASSERT_NE(knight, nullptr);
    // The knight's own company starts with the vassal's base number of men.
    EXPECT_EQ(knight->GetData().GetCompanyMen(0), v->m_iBaseMen);

    ASSERT_TRUE(m_Parcels.AssignVassal(3, 8, 0));
    // Looked up after the assignment and not kept from before it, since the parcel has changed its
    // kind.
    cServerResourceParcel* fief = m_Parcels.GetParcel(3);
    ASSERT_EQ(fief->GetKind(), cServerResourceParcel::KIND_FIEF);
    EXPECT_EQ(fief->GetFiefKnight(), knight);
    ASSERT_EQ(m_Armies.GetArmyCount(), 1);
    cServerResourceArmy* army = m_Armies.GetArmyOfVassal(8);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(knight->GetData().GetArmy(), &army->GetArmyData());
    EXPECT_EQ(army->GetArmyData().m_iTargetParcelId, 3);
    // An army kept in a building carries this flag together with the target parcel.
    EXPECT_TRUE(army->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_BESIEGING);
    EXPECT_EQ(fief->GetKeptArmyCount(), 1);
}
}  // namespace

namespace
{
// The same call ends in two ways. Out of combat the vassal returns to the house's unassigned pool.
// In combat he is in neither pool and becomes homeless, though he still belongs to the house.
TEST_F(ArmyListTest, AVassalUnlinkedFromHisFiefLeavesHisArmyOrGoesHomelessFromACombat)
{
    const int32_t houseID = gGame.m_PlayerList.Add();
    ASSERT_NE(houseID, -1);
    cPlayer& house = *gGame.m_PlayerList.GetPlayer(houseID);
    // Knights 8 and 9 hold fiefs 3 and 4 of the house, their armies kept inside.
    for (int32_t id : {8, 9})
    {
        // The parcel ID is the vassal ID less 5, so vassals 8 and 9 hold parcels 3 and 4.
        Parcel(cServerResourceParcel::KIND_NORMAL, id - 5, houseID);
        cVassal* v = Vassal(id, VASSAL_KNIGHT, POWER_COMMON);
        v->m_iPlayerID = houseID;
        v->CreateKnight();
        // He has to be in the unassigned pool first; the assignment in the next loop moves him to
        // the assigned vassals.
        ASSERT_TRUE(house.AddVassal2UnassignedPool(v, false));
    }
    for (int32_t id : {8, 9})
    {
        ASSERT_TRUE(m_Parcels.AssignVassal(id - 5, id, 0));
        ASSERT_TRUE(house.HasAssignedVassal(m_Vassals->FindVassal(id)));
    }
    cServerResourceParcel* field = m_Parcels.GetParcel(3);
    cServerResourceArmy* army = m_Armies.GetArmyOfVassal(8);
    ASSERT_NE(army, nullptr);
    // Fetched before the unlinking, since afterwards the fief no longer names a knight.
    cKnight* knight = field->GetFiefKnight();
    ASSERT_NE(knight, nullptr);

    // Out of combat: the knight leaves his army, which leaves the building.
    cServerResourceParcel::UnlinkVassalFromParcel(field);
    EXPECT_EQ(field->GetVassal(), -1);
    EXPECT_EQ(field->GetFiefKnight(), nullptr);
    EXPECT_EQ(knight->GetData().GetParcel(), nullptr);
    // The army object is still there with no knights in it, so its pointer can be used here.
    EXPECT_EQ(army->GetArmyData().GetKnightCount(), 0);
    EXPECT_EQ(field->GetKeptArmyCount(), 0);
    EXPECT_TRUE(house.HasUnassignedVassal(m_Vassals->FindVassal(8)));

    // In combat: the army stays as it is and the vassal loses his home.
    cServerResourceParcel* fought = m_Parcels.GetParcel(4);
    cServerResourceArmy* fighting = m_Armies.GetArmyOfVassal(9);
    ASSERT_NE(fighting, nullptr);
    fighting->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    cVassal* homeless = m_Vassals->FindVassal(9);
    cServerResourceParcel::UnlinkVassalFromParcel(fought);
    EXPECT_EQ(fought->GetVassal(), -1);
    // The battle needs its armies unchanged, so the knight stays in his while the parcel is
    // already without a vassal.
    EXPECT_EQ(fighting->GetArmyData().GetKnightCount(), 1);
    EXPECT_FALSE(house.HasAssignedVassal(homeless));
    EXPECT_FALSE(house.HasUnassignedVassal(homeless));
    EXPECT_TRUE(homeless->IsHomeless());
    EXPECT_EQ(homeless->m_iPlayerID, houseID);
    fighting->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_IN_COMBAT);
    gGame.m_PlayerList.Clear();
}

// A ship is removed with a knight only if he is the last one in the army it carries. The first
// call therefore leaves both ships, and the second takes the ship of the single knight and no
// other.
TEST_F(ArmyListTest, AKnightLeavingForGoodTakesTheShipOfHisArmyAlone)
{
    cKnight* alone = Knight(0, 1);
    cKnight* first = Knight(0, 1);
    cKnight* second = Knight(0, 1);
    cServerResourceArmy& single = Army(0, 1);
    cServerResourceArmy& pair = Army(0, 2);
    Join(single, alone);
    Join(pair, first);
    Join(pair, second);
    for (cServerResourceArmy* a : {&single, &pair})
    {
        auto ship = std::make_unique<cServerResourceShip>();
        // The link from the ship to the army is enough for this test; the army's own ship flag
        // stays unset.
        ship->GetShipData().m_pArmy = &a->GetArmyData();
        m_Ships.AddShip(std::move(ship));
    }
    m_Ships.RemoveArmyShip(first);
    EXPECT_EQ(m_Ships.GetShipCount(), 2u) << "his army keeps another knight";
    m_Ships.RemoveArmyShip(alone);
    EXPECT_EQ(m_Ships.GetShipCount(), 1u);
    EXPECT_EQ(m_Ships.GetShipCarryingArmy(&single), nullptr);
    EXPECT_NE(m_Ships.GetShipCarryingArmy(&pair), nullptr);
}

namespace
{
// Every parcel has a cultivation record with the given cultivated tiles.
class FieldsEverywhere : public cCultivationSystem
{
public:
    // The parcel ID is ignored. m_iTiles is only a switch: at 0 there is no record at all,
    // otherwise the shared one is returned, and its tile count is set separately. The record is
    // mutable because this const method hands out a pointer that can write.
    cParcelCultivation* GetParcelCultivation(int32_t) const override { return m_iTiles ? &m_Record : nullptr; }
    mutable cParcelCultivation m_Record;
    int32_t m_iTiles = 0;
};
}  // namespace

// Each refusal is tested by breaking one condition and then mending it, so the next answer has a
// single cause. Productivity and tile count are both set, because the land must have both.
TEST_F(ArmyListTest, AnArmyPillagesCultivatedLandThatNoOtherArmyHolds)
{
    UseTensMap();
    for (int i = 0; i < 2; ++i)
        gGame.m_PlayerList.Add();
    FieldsEverywhere fields;
    cCultivationSystem* savedFields = g_pCultivationSystem;
    g_pCultivationSystem = &fields;
    cAgreementSystem agreements;
    cAgreementSystem* savedAgreements = g_pAgreementSystem;
    g_pAgreementSystem = &agreements;
    cServerResourceParcel& land = Parcel(cServerResourceParcel::KIND_NORMAL, 1, 1);
    land.SetProductivity(20);
    cServerResourceArmyData& raider = Army(0, 12).GetArmyData();

    EXPECT_FALSE(raider.CanPillageParcel(1)) << "no cultivation record";
    fields.m_iTiles = 4;
    fields.m_Record.m_iCultivatedTiles = 4;
    EXPECT_TRUE(raider.CanPillageParcel(1));
    // The fake returns a record for this ID too, so the refusal comes from the missing parcel.
    EXPECT_FALSE(raider.CanPillageParcel(2)) << "no parcel";
    cServerResourceArmy& guard = Army(1, 15);
    EXPECT_FALSE(raider.CanPillageParcel(1)) << "another house's army stands on it";
    // Moves the guard to column 25, off the parcel, so that only the productivity can explain the
    // next refusal.
    guard.GetArmyData().m_iTileX = 25;
    land.SetProductivity(0);
    EXPECT_FALSE(raider.CanPillageParcel(1)) << "nothing cultivated";
    land.SetProductivity(20);

    // Pillaging an ally's land declares war on him first.
    GetPoliticalRelationships().SetRelation(0, 1, 3);
    // A value other than 1, so that the stage of 1 found after the start of the pillaging is known
    // to be a change.
    raider.m_iSupplyStage = 5;
    EXPECT_TRUE(raider.CanStartPillaging());
    // Starting sets the state, puts the supply stage back to 1 and turns the alliance into war.
    // Stopping ends the pillaging itself.
    raider.SetPillaging(true);
    EXPECT_TRUE(raider.IsPillaging());
    EXPECT_FALSE(raider.CanStartPillaging()) << "already pillaging";
    EXPECT_EQ(raider.m_iSupplyStage, 1);
    EXPECT_TRUE(GetPoliticalRelationships().AtWar(0, 1));
    raider.SetPillaging(false);
    EXPECT_FALSE(raider.IsPillaging());

    g_pCultivationSystem = savedFields;
    g_pAgreementSystem = savedAgreements;
    gGame.m_PlayerList.Clear();
}

// Parcels are measured from their seed tile. From column 12 the hostile parcels 2 and 3 are 13 and
// 21 tiles away, and parcel 4, without an owner, is 1 tile away.
TEST_F(ArmyListTest, AnArmyFindsItsNearestParcelsAndArmies)
{
    UseTensMap();
    auto* map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    const struct
    {
        int32_t id, owner, seedX;
    } parcels[] = {{1, 0, 14}, {2, 1, 25}, {3, 1, 33}, {4, -1, 11}};
    for (const auto& p : parcels)
    {
        Parcel(cServerResourceParcel::KIND_NORMAL, p.id, p.owner);
        // The map knows the regions only by their records, so ID, map flag and seed are filled in
        // by hand. The seed decides the distance; it need not lie where TensMap would place the
        // parcel.
        cParcelRegion* record = map->GetParcelRegions().Get(p.id);
        record->m_iParcelId = p.id;
        record->m_uFlags |= PARCEL_REGION_ON_MAP;
        record->SetSeedTile(0, p.seedX, 0);
    }
    cServerResourceArmyData& me = Army(0, 12).GetArmyData();
    const int32_t nearHostile = Army(1, 9).GetID();    // parcel 0, 3 tiles away
    const int32_t hereHostile = Army(1, 18).GetID();   // my parcel 1, 6 tiles away
    // It stands on the very tile of the searching army, so it would win at distance 0 if garrisons
    // counted.
    Army(1, 12).GetArmyData().m_uFlags = 0x10;         // a garrison counts for nothing
    const int32_t friendID = Army(0, 30).GetID();

    me.FindNearestParcels();
    EXPECT_EQ(me.m_iNearestHostileParcel, 2);
    EXPECT_EQ(me.m_iNearestFriendlyParcel, 4) << "a parcel of no house is nobody's enemy";
    me.FindNearestArmies();
    EXPECT_EQ(me.m_iNearestHostileArmy, hereHostile) << "hostiles on the own parcel come first";
    EXPECT_EQ(me.m_iNearestFriendlyArmy, friendID);
    // The search also writes its result into the armies it found, so they know their neighbour
    // without searching.
    EXPECT_EQ(m_Armies.GetArmy(hereHostile)->GetArmyData().m_iNearestHostileArmy, me.GetID());
    EXPECT_EQ(m_Armies.GetArmy(friendID)->GetArmyData().m_iNearestFriendlyArmy, me.GetID());
    // Off the own parcel the nearest hostile army of all counts.
    m_Armies.GetArmy(hereHostile)->GetArmyData().m_iTileX = 38;
    me.FindNearestArmies();
    EXPECT_EQ(me.m_iNearestHostileArmy, nearHostile);
}

// A razed parcel or one of another house is not held, whatever armies stand there. The dominance
// of the armies decides only when the parcel is marked as occupied.
TEST_F(ArmyListTest, AParcelIsHeldWhileItsPlayerDominatesItsOccupiers)
{
    UseTensMap();
    cServerResourceParcel& parcel = Parcel(cServerResourceParcel::KIND_NORMAL, 1, 0);
    // At war, so that the army of house 1 counts as an enemy in the last case.
    GetPoliticalRelationships().SetRelation(0, 1, 0);
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t player;
        bool enemy;
        bool held;
    };
    const Case cases[] = {
        {"unoccupied", 0, 0, false, true},
        {"another house's", 0, 1, false, false},
        {"razed", cServerResourceParcelData::FLAG_RAZED, 0, false, false},
        {"occupied, no enemy army there", cServerResourceParcelData::FLAG_OCCUPIED, 0, false, true},
        {"occupied by a stronger enemy", cServerResourceParcelData::FLAG_OCCUPIED, 0, true, false},
    };
    for (const Case& c : cases)
    {
        m_Armies.Clear();
        Join(Army(0, 11), Knight(0, 1));
        if (c.enemy)
            Join(Army(1, 12), Knight(1, 3));
        parcel.GetParcelData().m_uFlags = c.flags;
        EXPECT_EQ(parcel.IsHeldByPlayer(c.player), c.held) << c.what;
    }
}
}  // namespace

namespace
{
// A drift comes after every 2 updates and takes 3 men, so four updates take the company from 10 to
// 4. The fixture's TearDown restores the tuning.
TEST_F(ArmyListTest, TheKnightsOfAHousesUnassignedVassalsDrift)
{
    g_KnightTuning.m_iDriftTicks = 2;
    g_KnightTuning.m_iDriftMen = 3;
    gGame.m_PlayerList.Add();
    cPlayer* house = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // On odd ticks house 1 leaves its common-vassal balance alone.
    const int64_t savedTick = gGame.m_Clock.m_iTickCount;
    gGame.m_Clock.m_iTickCount = 1;
    cVassal* v = Vassal(8, VASSAL_KNIGHT, POWER_COMMON);
    v->CreateKnight();
    cKnight* knight = GetKnightList().FindKnight(v->m_iKnightID);
    ASSERT_NE(knight, nullptr);
    // A company added to the one the knight was created with; the drift is checked on this one,
    // whose size the test sets itself.
    cKnightCompany* troop = knight->GetData().AddCompany();
    troop->m_pUnitType = Type("Footmen");
    troop->m_iFullMen = troop->m_iCurrentMen = 10;
    house->m_UnassignedVassals.push_back(v);
    for (int32_t i = 0; i < 4; ++i)
        house->UpdateVassalBalance();
    EXPECT_EQ(troop->m_iCurrentMen, 4) << "two drifts of 3 men";
    // The pool holds plain pointers to vassals that the vassal system owns, so it is emptied
    // before that system goes.
    house->m_UnassignedVassals.clear();
    gGame.m_Clock.m_iTickCount = savedTick;
}
}  // namespace

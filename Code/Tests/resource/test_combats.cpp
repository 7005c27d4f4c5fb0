// Resource-level combats: the registry that makes, ticks and removes them,
// their record (armies, the overwhelm, no-defender and siege-only tests,
// facing), the tactical battle that decides the rest, and the settlement at
// the end (losses, morale, captures, loot, the armies' pause).
#include <gtest/gtest.h>
#include "BattleCompanies.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "KnightFixture.h"
#include "ServerReset.h"
#include "TestArmies.h"
#include "ai/cServerResourceCombatAI.h"
#include "battle/cAutoDeploymentManager.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattle.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceRansomSystem.h"
#include "sound/cSoundManager.h"

namespace
{
using Data = cServerResourceBattleData;
using ArmyData = cServerResourceArmyData;
constexpr float kAt[3] = {0, 0, 0};

// Points the global registry, army list and parcel table at the server game's own level, so that
// the tests' helpers and the game code work on the same objects. The previous pointers are kept
// and put back afterwards.
class CombatTest : public KnightTest
{
protected:
    void SetUp() override
    {
        KnightTest::SetUp();
        ResetServerGame();
        cServerResourceLevel& level = GetServerGame().GetResourceLevel();
        // The pointers are read from the level after the reset, so they refer to what the reset
        // left in place. The old ones are saved in the order of the struct's members: combats,
        // armies, parcels.
        m_Saved = {g_pResourceBattleSystem, g_pServerArmyList, g_pServerParcelTable};
        g_pResourceBattleSystem = level.m_pBattleSystem.get();
        g_pServerArmyList = &level.m_Armies;
        g_pServerParcelTable = &level.m_Parcels;
        for (int i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        // Some tests change the tuning, by script or directly. It is set to its defaults here and
        // again in TearDown, so no test sees the values of another.
        g_CombatTuning = cCombatTuning();
    }
    void TearDown() override
    {
        // The game is emptied while the globals still point into its level; they are put back
        // after that. Keep this order, so that clean-up code which reads the globals meets the
        // level being cleared.
        ResetServerGame();
        g_pResourceBattleSystem = m_Saved.combats;
        g_pServerArmyList = m_Saved.armies;
        g_pServerParcelTable = m_Saved.parcels;
        g_CombatTuning = cCombatTuning();
        KnightTest::TearDown();
    }

    static cServerResourceBattleSystem& Registry() { return *g_pResourceBattleSystem; }
    static cServerArmyList& Armies() { return *g_pServerArmyList; }

    // An army of the house on the tile whose one knight leads companies of the
    // types and men, in position at its combat when attacking.
    ArmyData& Army(int32_t owner, const std::vector<std::pair<const char*, int32_t>>& companies,
                   bool attacking = true, int32_t x = 5, int32_t y = 5)
    {
        // The number goes up with each army made, across the cases of one test as well. IDs
        // therefore never clash, and an army made later has the higher ID, which the network test
        // at the end relies on.
        ArmyData& d = AddTestArmy(Armies(), m_iNextArmy++, owner, x, y).GetArmyData();
        cKnight* k = KnightWith(companies);
        // Full morale and the owner's house are set on the knight himself; battle units get their
        // own morale in Unit.
        k->GetData().m_fMorale = 100.0f;
        k->GetData().SetPlayer(owner);
        d.AddKnight(k);
        if (attacking)
            d.m_uFlags |= ArmyData::FLAG_IN_POSITION;
        // The army belongs to the army list, and the reference dies with it. A test in which the
        // army may be removed has to take its ID, or its knight's pointer, beforehand.
        return d;
    }
    static cServerResourceParcel& Parcel(int32_t id, int32_t kind, int32_t owner)
    {
        cServerResourceParcel& p = *GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(kind, id, kAt);
        p.m_iOwner = owner;
        return p;
    }
    // By default a combat in the open with parcel -1, meaning none. The registry owns the combat,
    // so the returned record may not be used once the combat is removed; m_pObject leads back from
    // the record to its object.
    static Data& NewCombat(int32_t kind = Data::KIND_OPEN_FIELD, int32_t parcel = -1)
    {
        return Registry().CreateAndAddCombat(kind, kAt, parcel)->GetBattleData();
    }
    // The indices used below are 0 for battles won, 1 for battles lost and 4 for men lost.
    static int32_t Stat(int32_t house, int32_t i) { return gGame.GetPlayer(house)->GetStatistic(i); }
    // A battle of the combat decided for the winner over the loser.
    static cServerBattle& DecidedBattle(Data& combat, int32_t winner, int32_t loser)
    {
        // The winner is entered as the attacker and the start tick is 0. Winner and loser are then
        // written straight into the battle, so the settlement can be tested without fighting it
        // out.
        cServerBattle& b = *combat.CreateTacticalBattle(winner, loser, 1, 0);
        b.m_iWinner = winner;
        b.m_iLoser = loser;
        return b;
    }
    // Both armies join the combat, whose battle house 0 wins over house 1.
    static cServerBattle& JoinedAndWonByTheFirst(Data& combat, ArmyData& w, ArmyData& l)
    {
        w.JoinCombat(combat, true);
        l.JoinCombat(combat, true);
        return DecidedBattle(combat, 0, 1);
    }
    // Company c of the army's first knight stands in the battle as one unit of the men.
    static cServerBattleCompany& Unit(cServerBattle& battle, ArmyData& army, int32_t c, int32_t men,
                                      float morale = 50.0f)
    {
        // Adds the unit for the army's house and sets its men and morale by hand, overriding
        // whatever AddCompany gave it.
        cServerBattleCompany& u = *battle.AddCompany(army.m_iOwnerPlayerId);
        u.m_iUnitCount = men;
        u.m_fMorale = morale;
        // On the move: the state whose knight fates the tests set.
        u.m_iState = cServerBattleCompany::STATE_MOVING;
        // The link is what ties the unit to the knight's company c. The settlement reads losses
        // and morale through it, and a company that was never linked counts as having no battle
        // unit.
        army.GetKnight(0)->GetData().LinkBattleCompany(c, &u, battle.GetBattleID());
        return u;
    }

    struct
    {
        cServerResourceBattleSystem* combats;
        cServerArmyList* armies;
        cServerParcelTable* parcels;
    } m_Saved{};
    int32_t m_iNextArmy = 100;
};

// ---------------------------------------------------------------------------
// the registry

// An AI that runs a step of the test's on each of its ticks.
class CombatStepAI : public cServerResourceAI
{
public:
    CombatStepAI(cServerResourceObject* owner, std::function<void()> step) : cServerResourceAI(owner), m_Step(std::move(step)) {}
    void Tick() override { m_Step(); }
    // The step may destroy the combat that owns this AI, so Tick does nothing after calling it.
    std::function<void()> m_Step;
};

TEST_F(CombatTest, ATickTicksEveryCombatOnceAlsoThoseMadeOrRemovedDuringIt)
{
    std::vector<int32_t> ticked;
    const auto script = [&](Data& combat, std::function<void()> more) {
        // The ID is copied into the step, as are the extra actions, because both outlive this
        // call. The combat itself may be gone by the time anyone looks at the result.
        const int32_t id = combat.GetID();
        combat.m_pObject->SetAI(std::make_unique<CombatStepAI>(combat.m_pObject, [&ticked, id, more] {
            // The ID is noted before the extra action runs, since that action may remove the very
            // combat being ticked.
            ticked.push_back(id);
            if (more)
                more();
        }));
    };
    Data& first = NewCombat();
    Data& remover = NewCombat();
    bool made = false;
    // The first makes a combat; the second removes itself.
    script(first, [&] {
        // The first combat is ticked again in the second round. Without this guard it would make
        // another combat there and spoil the expected list.
        if (made)
            return;
        made = true;
        Data& late = NewCombat();
        script(late, nullptr);
    });
    cServerResourceBattleObject* removerObject = remover.m_pObject;
    script(remover, [&, removerObject] { Registry().DestroyAndRemoveCombat(removerObject); });
    Registry().Tick();
    // IDs 0 and 1 were there at the start and 2 was made while 0 was ticking. Combat 1 removes
    // itself in its turn, which must not make the loop skip 2. The next round then finds 0 and 2.
    EXPECT_EQ(ticked, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Registry().GetCombatCount(), 2);
    ticked.clear();
    Registry().Tick();
    EXPECT_EQ(ticked, (std::vector<int32_t>{0, 2}));
}

TEST_F(CombatTest, ACombatAtAParcelMarksItForItsLifeAndOneInTheOpenTouchesNoParcel)
{
    cServerResourceParcel& fief = Parcel(7, cServerResourceParcel::KIND_FIEF, 1);
    // A parcel with ID 0 is the likeliest one to be hit if parcel -1 of an open combat were taken
    // for an index, so its flags are compared before and after.
    cServerResourceParcel& other = Parcel(0, cServerResourceParcel::KIND_NORMAL, 1);
    const uint32_t flagsBefore = other.GetParcelData().m_uFlags;
    Data& open = NewCombat();
    EXPECT_EQ(other.GetParcelData().m_uFlags, flagsBefore);
    Data& siege = NewCombat(Data::KIND_FIEF, 7);
    EXPECT_TRUE(fief.GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT);
    EXPECT_EQ(Registry().GetCombatAtParcel(7), &siege);
    // Removing the open combat is checked apart from removing the siege, because the end of a
    // combat touches the parcel's mark too.
    Registry().DestroyAndRemoveCombat(open.m_pObject);
    EXPECT_EQ(other.GetParcelData().m_uFlags, flagsBefore);
    Registry().DestroyAndRemoveCombat(siege.m_pObject);
    EXPECT_FALSE(fief.GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT);
    EXPECT_EQ(Registry().GetCombatCount(), 0);
}

TEST_F(CombatTest, CombatMapsAreNumberedInTurnAndAfresh)
{
    // The same path loaded twice gives two records with numbers of their own, not one shared
    // record.
    const cServerCombatMap* a = Registry().LoadCombatMap("Map\\Battle\\None.qxb");
    const cServerCombatMap* b = Registry().LoadCombatMap("Map\\Battle\\None.qxb");
    EXPECT_EQ(b->m_iMapNumber, a->m_iMapNumber + 1);
    // Clearing removes the records, so a and b may not be read from here on. The numbering starts
    // at 0 again.
    Registry().Clear();
    EXPECT_EQ(Registry().GetCombatMapCount(), 0);
    EXPECT_EQ(Registry().LoadCombatMap("Map\\Battle\\None.qxb")->m_iMapNumber, 0);
}

TEST_F(CombatTest, ALoadKeepsTheCombatsTheirArmiesAndTheNextID)
{
    ArmyData& a = Army(0, {{"Footmen", 10}});
    ArmyData& b = Army(1, {{"Footmen", 10}});
    // Combat 0 has two armies and the one made below, combat 1, has none, so the saved next ID is
    // 2.
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    NewCombat();
    std::vector<uint8_t> bytes;
    {
        cByteWriter out(bytes);
        Registry().Save(out);
    }

    cByteReader in(bytes.data(), bytes.size());
    // The load replaces what the registry held: two combats afterwards, not four. The armies are
    // still in the army list, and the loaded record points at those same armies, in the order in
    // which they joined.
    ASSERT_TRUE(Registry().Load(in));
    ASSERT_EQ(Registry().GetCombatCount(), 2);
    const Data& loaded = *Registry().GetCombat(0);
    EXPECT_EQ(loaded.m_Armies, (std::vector<ArmyData*>{&a, &b}));
    EXPECT_EQ(loaded.GetArmyCount(), 2);
    EXPECT_EQ(NewCombat().GetID(), 2) << "a saved ID is not given again";

    // Counts and army IDs that do not hold are refused.
    struct sBad
    {
        const char* name;
        size_t offset;   // of an int32 in the bytes
        int32_t value;
    };
    // Three int32 values come before the first record, with the next ID at byte 4 and the combat
    // count at 8. Inside the record the army count is at byte 12 + 24 = 36. The two army IDs are
    // at bytes 54 and 58, that is kIDs + 4 and kIDs + 8.
    constexpr size_t kFirstRecord = 12, kArmyCount = kFirstRecord + 24, kIDs = kArmyCount + 14;
    // Each row breaks one value. A next ID of 1 is too low because combat 1 was saved and would
    // get a twin. The last row writes the first army's ID over the second's, so the same army
    // would appear twice in one combat.
    const sBad bad[] = {
        {"combat count beyond the bytes", 8, 3},
        {"negative combat count", 8, -1},
        {"next ID below a saved ID", 4, 1},
        {"army count unlike the IDs", kArmyCount, 3},
        {"negative army ID", kIDs + 4, -5},
        {"army ID twice", kIDs + 8, a.GetID()},
    };
    for (const sBad& c : bad)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the intact bytes, so one damage does not hide another. The value
        // is written low byte first, as the stream holds it.
        std::vector<uint8_t> broken = bytes;
        for (int i = 0; i < 4; ++i)
            broken[c.offset + size_t(i)] = uint8_t(uint32_t(c.value) >> (8 * i));
        cByteReader r(broken.data(), broken.size());
        EXPECT_FALSE(Registry().Load(r));
        // A refused load leaves the registry empty: neither half of the broken data nor the
        // combats from before the call.
        EXPECT_EQ(Registry().GetCombatCount(), 0);
    }
}

// ---------------------------------------------------------------------------
// the record

TEST_F(CombatTest, ALoadedCombatStartsAgainUnlessItsBattleWasOver)
{
    struct sCase
    {
        uint32_t flags;
        uint32_t flagsAfter;
        bool armyFlagsKept;
    };
    // In the first case the battle was still to be decided, so flags, announcement count and the
    // army's marks are all wiped. In the second the battle was over and they are kept, so that the
    // settlement is not done twice.
    const sCase cases[] = {
        {Data::FLAG_ANNOUNCED | Data::FLAG_TACTICAL_STAGE, 0, false},
        {Data::FLAG_OVER | Data::FLAG_BATTLE_OVER_DONE, Data::FLAG_OVER | Data::FLAG_BATTLE_OVER_DONE, true},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ArmyData& army = Army(0, {{"Footmen", 10}});
        Data& combat = NewCombat();
        army.JoinCombat(combat, true);
        // Flags and the count of announced armies are written directly to put the combat at the
        // wanted stage without ticking through it.
        combat.m_uFlags = c.flags;
        combat.m_iAnnouncedArmies = 1;
        // The battle is there to show that it does not come back: the loaded combat has none in
        // either case.
        combat.CreateTacticalBattle(0, 1, 1, 0);
        // The army's marks are set after it has joined, because joining clears ARMY_CELEBRATING.
        army.m_uFlags |= Data::ARMY_CELEBRATING | Data::ARMY_PAUSE_OVER;
        std::vector<uint8_t> bytes;
        {
            cByteWriter out(bytes);
            combat.Save(out);
        }
        // The combat and its battle go before the record is read back, so nothing left over can
        // answer for the loaded one. The army stays in the list, and the record has to find it
        // there again.
        Registry().Clear();
        GetServerGame().Reset();

        auto object = Registry().CreateEmptyCombat();
        Data& loaded = object->GetBattleData();
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(loaded.Load(in, kResourceDataVersion));
        // Both steps come before the checks: Load reads the bytes, and ResolveAfterLoad completes
        // the record from them.
        loaded.ResolveAfterLoad();
        EXPECT_EQ(loaded.GetTacticalBattle(), nullptr);
        EXPECT_EQ(loaded.m_uFlags, c.flagsAfter);
        EXPECT_EQ(loaded.m_iAnnouncedArmies, c.armyFlagsKept ? 1 : 0);
        EXPECT_EQ(loaded.m_Armies, std::vector<ArmyData*>{&army});
        EXPECT_EQ((army.m_uFlags & (Data::ARMY_CELEBRATING | Data::ARMY_PAUSE_OVER)) != 0, c.armyFlagsKept);
    }
}

TEST_F(CombatTest, AnArmyAddedTwiceCountsOnce)
{
    ArmyData& army = Army(0, {{"Footmen", 10}});
    // Left over from an earlier combat, so to speak: joining a new one has to clear this mark and
    // set ARMY_IN_COMBAT.
    army.m_uFlags |= Data::ARMY_CELEBRATING;
    Data& combat = NewCombat();
    combat.AddArmy(&army);
    combat.AddArmy(&army);
    // A null army is ignored and adds no empty entry.
    combat.AddArmy(nullptr);
    EXPECT_EQ(combat.GetArmyCount(), 1);
    EXPECT_EQ(combat.m_Armies.size(), 1u);
    EXPECT_TRUE(army.m_uFlags & Data::ARMY_IN_COMBAT);
    EXPECT_FALSE(army.m_uFlags & Data::ARMY_CELEBRATING);
}

TEST_F(CombatTest, AStrongerSideOverwhelmsAtTheThresholdOnce)
{
    struct sCase
    {
        int32_t strong, weak;
        bool overwhelmed;
    };
    // Ten men against two is 5 to 1 and overwhelms; nine against two is 4.5 to 1 and does not. The
    // third case swaps the sides, so the result may not depend on which army joined first.
    for (const sCase c : {sCase{10, 2, true}, sCase{9, 2, false}, sCase{2, 10, true}})
    {
        SCOPED_TRACE(std::to_string(c.strong) + " against " + std::to_string(c.weak));
        ArmyData& a = Army(0, {{"Footmen", c.strong}});
        ArmyData& b = Army(1, {{"Footmen", c.weak}});
        // Compares the strengths crosswise to prove they are in the ratio of the men; otherwise
        // the numbers in the cases would say nothing about the threshold.
        ASSERT_FLOAT_EQ(a.GetStrength() * float(c.weak), b.GetStrength() * float(c.strong)) << "strength by men";
        Data& combat = NewCombat();
        a.JoinCombat(combat, true);
        b.JoinCombat(combat, true);
        // This early call must not count as the test made, since the call after the battle and map
        // are set has to carry it out.
        EXPECT_FALSE(combat.CheckForOverwhelming()) << "nobody may join a combat without a battle";
        combat.CreateTacticalBattle(0, 1, 1, 0);
        combat.m_pCombatMap = Registry().LoadCombatMap("Map\\Battle\\None.qxb");
        // True means that the test was made, not that a side was overwhelmed: nine against two
        // also returns true. The outcome is in FLAG_OVERWHELMED.
        EXPECT_TRUE(combat.CheckForOverwhelming());
        EXPECT_TRUE(combat.m_uFlags & Data::FLAG_OVERWHELM_TESTED);
        EXPECT_EQ((combat.m_uFlags & Data::FLAG_OVERWHELMED) != 0, c.overwhelmed);
        EXPECT_FALSE(combat.CheckForOverwhelming()) << "the test is made once";
    }
}

TEST_F(CombatTest, AParcelWithoutDefendersIsLostWithoutABattle)
{
    struct sCase
    {
        const char* name;
        int32_t garrisonMen;
        bool lost;
    };
    // Both cases have an army in the defence, so its presence alone does not save the parcel; what
    // counts is whether it has men.
    for (const sCase& c : {sCase{"a garrison of no men", 0, true}, sCase{"a garrison of one man", 1, false}})
    {
        SCOPED_TRACE(c.name);
        cServerResourceParcel& fief = Parcel(20, cServerResourceParcel::KIND_FIEF, 1);
        ArmyData& attacker = Army(0, {{"Footmen", 10}});
        ArmyData& garrison = Army(1, {{"Footmen", c.garrisonMen}});
        garrison.m_uFlags |= 0x4;
        // Taken now because the army and its data are gone after a lost parcel.
        const int32_t garrisonID = garrison.GetID();
        Data& combat = NewCombat(Data::KIND_FIEF, 20);
        attacker.JoinCombat(combat, true);
        garrison.JoinCombat(combat, true);
        // The counts are read before the check because the players' statistics carry over from one
        // case to the next.
        const int32_t won = Stat(0, 0), lost = Stat(1, 1);
        // When it returns true it has already settled the combat and removed it, so the combat's
        // record is not touched again in this test.
        EXPECT_EQ(combat.CheckForNoDefender(), c.lost);
        EXPECT_EQ(Registry().GetCombatCount(), c.lost ? 0 : 1);
        EXPECT_EQ(Stat(0, 0), won + (c.lost ? 1 : 0));
        EXPECT_EQ(Stat(1, 1), lost + (c.lost ? 1 : 0));
        EXPECT_EQ((fief.GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT) != 0, !c.lost);
        // The defenders' knights die, and their army, left without knights, goes.
        EXPECT_EQ(Armies().GetArmy(garrisonID) == nullptr, c.lost);
        // The second case leaves its combat standing, and this takes it away.
        Registry().Clear();
    }
}

TEST_F(CombatTest, TwoSiegeOnlyArmiesInTheOpenBothLoseTheirKnightsAndNoBattleCounts)
{
    ArmyData& a = Army(0, {{"Catapult", 4}});
    ArmyData& b = Army(1, {{"Catapult", 3}});
    // The knights are fetched while their armies still have them. After the check they are dead
    // and out of their armies, but can still be read through these pointers.
    cKnight* ka = a.GetKnight(0);
    cKnight* kb = b.GetKnight(0);
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    // True means the combat was settled here and removed.
    EXPECT_TRUE(combat.CheckForSeigeUnitsInOpenField());
    EXPECT_EQ(Registry().GetCombatCount(), 0);
    for (cKnight* k : {ka, kb})
        EXPECT_TRUE(k->GetData().GetFlags() & cKnightData::FLAG_DEAD);
    // With no winner, neither house is credited with a battle won or charged with one lost.
    for (int32_t house : {0, 1})
        for (int32_t stat : {0, 1})
            EXPECT_EQ(Stat(house, stat), 0) << "house " << house << " statistic " << stat;

    // A side with troops wins over the siege-only one; two sides with troops fight.
    ArmyData& troops = Army(0, {{"Footmen", 4}});
    ArmyData& engines = Army(1, {{"Catapult", 3}});
    Data& second = NewCombat();
    troops.JoinCombat(second, true);
    engines.JoinCombat(second, true);
    EXPECT_TRUE(second.CheckForSeigeUnitsInOpenField());
    // The double loss above counted nothing, so this is the first battle on either house's record
    // and the values are exactly 1.
    EXPECT_EQ(Stat(0, 0), 1);
    EXPECT_EQ(Stat(1, 1), 1);
    EXPECT_EQ(troops.GetKnightCount(), 1);
    ArmyData& c = Army(0, {{"Footmen", 4}});
    ArmyData& d = Army(1, {{"Footmen", 4}});
    Data& third = NewCombat();
    c.JoinCombat(third, true);
    d.JoinCombat(third, true);
    // False leaves the combat in place to be fought, since both sides have troops.
    EXPECT_FALSE(third.CheckForSeigeUnitsInOpenField());
}

TEST_F(CombatTest, TheFirstTwoArmiesOfAnOpenFieldCombatFaceEachOther)
{
    struct sCase
    {
        int32_t qx, qy, pHeading;
        int32_t pAfter, qAfter;
    };
    // Same tile: Q turns its back to P's heading; else each faces the other.
    // Headings: 0 towards increasing x, 180 towards decreasing x.
    for (const sCase& c : {sCase{5, 5, 270, 270, 90}, sCase{5, 5, 200, 200, 20}, sCase{7, 5, 90, 0, 180}})
    {
        SCOPED_TRACE(std::to_string(c.qx) + "," + std::to_string(c.qy) + " heading " + std::to_string(c.pHeading));
        ArmyData& p = Army(0, {{"Footmen", 4}});
        ArmyData& q = Army(1, {{"Footmen", 4}}, true, c.qx, c.qy);
        p.m_iHeading = c.pHeading;
        Data& combat = NewCombat();
        p.JoinCombat(combat, true);
        q.JoinCombat(combat, true);
        EXPECT_EQ(combat.FaceOff(), nullptr);
        // Armies on the same tile are turned at once. Armies on different tiles get a target
        // heading instead, so that is the field to look at.
        EXPECT_EQ(c.qx == 5 ? p.m_iHeading : p.m_iTargetHeading, c.pAfter);
        EXPECT_EQ(c.qx == 5 ? q.m_iHeading : q.m_iTargetHeading, c.qAfter);
    }
}

TEST_F(CombatTest, TheSiegeLastsAMinuteForEachRationOfTheDefendersFood)
{
    struct sCase
    {
        const char* name;
        int32_t defenders;   // knights kept in the building
        int32_t seconds;
    };
    // (food / knights + 1) minutes; no defending knight counts as one.
    for (const sCase& c : {sCase{"three knights", 3, 260}, sCase{"nobody inside", 0, 660}})
    {
        SCOPED_TRACE(c.name);
        cServerResourceParcel& castle = Parcel(30, cServerResourceParcel::KIND_CASTLE, 1);
        // The fraction of the food is dropped. With three knights 10 / 3 + 1 minutes is 260
        // seconds, whereas 10.9 would give 278. With nobody inside, 10 / 1 + 1 is 11 minutes, or
        // 660 seconds.
        castle.GetParcelData().m_fFoodStored = 10.9f;
        ArmyData& besieger = Army(0, {{"Footmen", 10}});
        besieger.m_iSupplyState = 2;
        Data& combat = NewCombat(Data::KIND_CASTLE, 30);
        besieger.JoinCombat(combat, true);
        if (c.defenders > 0)
        {
            ArmyData& kept = Army(1, {{"Footmen", 10}});
            // The army comes with one knight already, so the loop starts at 1 and adds the rest.
            for (int32_t k = 1; k < c.defenders; ++k)
                kept.AddKnight(KnightWith({{"Footmen", 5}}));
            // Marks the army as one inside the building, whose knights share the food.
            kept.m_uFlags |= Data::ARMY_KEPT_IN_BUILDING;
            kept.JoinCombat(combat, true);
        }
        int32_t besieged = 0, ticks = 0, a = 0, supplyA = 0, b = 0, supplyB = 0;
        // The results come back through the arguments: the besieged house, the length in ticks,
        // then house and supply state of either side. With no defending army the besieged house is
        // -1 although the parcel belongs to house 1, so it is taken from the combat's armies.
        combat.GetBattleSetup(besieged, ticks, a, supplyA, b, supplyB);
        EXPECT_EQ(ticks, c.seconds * cServerGame::kTicksPerSecond);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(supplyA, 2);
        EXPECT_EQ(besieged, c.defenders > 0 ? 1 : -1);
        EXPECT_EQ(b, besieged);
        Registry().Clear();
    }
}

TEST_F(CombatTest, ACombatOverWithoutABattleEndsOnItsNextTick)
{
    ArmyData& a = Army(0, {{"Footmen", 10}});
    ArmyData& b = Army(1, {{"Footmen", 10}});
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    // Marks the combat as over while it has no tactical battle, the state that an end without
    // fighting leaves behind.
    combat.m_uFlags |= Data::FLAG_OVER;
    Registry().Tick();
    // One tick settles and removes it, so the record may not be read after this point; the armies
    // live on in their list.
    EXPECT_EQ(Registry().GetCombatCount(), 0);
    EXPECT_TRUE(a.m_uFlags & Data::ARMY_PAUSE_OVER) << "no battle: the pause ends on the army's next tick";
}

// ---------------------------------------------------------------------------
// the tactical battle

TEST_F(CombatTest, ABattleWithoutCompaniesGoesToTheStrongerSideTheDefenderOnATie)
{
    struct sCase
    {
        int32_t attackerMen, defenderMen, winner;
    };
    for (const sCase& c : {sCase{10, 4, 0}, sCase{4, 10, 1}, sCase{6, 6, 1}})
    {
        SCOPED_TRACE(std::to_string(c.attackerMen) + " against " + std::to_string(c.defenderMen));
        ArmyData& a = Army(0, {{"Footmen", c.attackerMen}});
        ArmyData& d = Army(1, {{"Footmen", c.defenderMen}});
        Data& combat = NewCombat();
        a.JoinCombat(combat, true);
        d.JoinCombat(combat, true);
        // The start lies two ticks ahead of the current tick, not at a fixed one, because the
        // clock runs on from case to case. No company is added, so the strength of the combat's
        // armies has to decide.
        cServerBattle& battle = *combat.CreateTacticalBattle(0, 1, 1, GetServerGame().m_iTick + 2);
        battle.Tick();
        EXPECT_EQ(battle.m_iWinner, -1) << "nothing before the start tick";
        GetServerGame().m_iTick += 2;
        battle.Tick();
        EXPECT_EQ(battle.m_iWinner, c.winner);
        // The houses are 0 and 1, so the loser is one minus the winner.
        EXPECT_EQ(battle.m_iLoser, 1 - c.winner);
        EXPECT_TRUE(combat.IsTacticalBattleDecided());
    }
}

TEST_F(CombatTest, ControlEventsApplyOnTheirTickAndTheFirstToGiveUpLoses)
{
    // A battle made on its own, without a combat. Both sides get men so that neither loses for
    // want of companies before the queued events fall due.
    cServerBattle battle(3, 0, 1, 0, 1);
    battle.AddCompany(0)->m_iUnitCount = 5;
    battle.AddCompany(1)->m_iUnitCount = 5;
    battle.QueueWithdrawal(1, 10);
    battle.QueueWithdrawal(1, 10);   // the same event once
    battle.QueueSurrender(1, 12);
    // Three calls leave two events, since the repeated withdrawal was dropped.
    ASSERT_EQ(battle.GetControlEvents().size(), 2u);
    // One tick before the withdrawal nothing may happen. On tick 10 it takes effect, while the
    // surrender for tick 12 is still waiting and no longer matters.
    GetServerGame().m_iTick = 9;
    battle.Tick();
    EXPECT_EQ(battle.m_iWinner, -1);
    GetServerGame().m_iTick = 10;
    battle.Tick();
    EXPECT_EQ(battle.m_iWinner, 0);
    EXPECT_EQ(battle.m_iLoser, 1);
    EXPECT_EQ(battle.m_iConcedingPlayer, 1);
    // Entry 1 is the company added second, that of house 1. Its state tells a withdrawal from a
    // surrender.
    EXPECT_EQ(InAddOrder(battle)[1]->m_iState, cServerBattleCompany::STATE_WITHDRAWN);
    // The other house gives up after the decision. The first result has to stand, or a late event
    // could turn a settled battle round.
    battle.Concede(0, cServerBattleCompany::STATE_SURRENDERED);
    EXPECT_EQ(battle.m_iWinner, 0) << "decided once";

    // The castle owner's withdrawal is a surrender; the besieger withdraws when
    // the siege timer runs out without casualties.
    cServerBattle siege(4, 0, 1, 0, 1);
    siege.m_iCastleOwner = 1;
    siege.AddCompany(0)->m_iUnitCount = 5;
    siege.AddCompany(1)->m_iUnitCount = 5;
    GetServerGame().m_iTick = 0;
    // One tick at time 0 gets the siege going before the clock is moved on by 240 seconds in a
    // single step.
    siege.Tick();
    GetServerGame().m_iTick = cServerGame::kTicksPerSecond * 240;
    siege.Tick();
    EXPECT_EQ(siege.m_iLoser, 0);
    EXPECT_EQ(InAddOrder(siege)[0]->m_iState, cServerBattleCompany::STATE_WITHDRAWN);
    // The clock is shared by the whole server game, so it is put back.
    GetServerGame().m_iTick = 0;
}

// ---------------------------------------------------------------------------
// the end

TEST_F(CombatTest, BattleOverSettlesTheLosersMenByTheirBattleUnits)
{
    struct sCase
    {
        const char* name;
        int32_t unitMen;        // -1: the company has no battle unit
        int32_t menAfter;
    };
    // The company has 10 men. A unit of 7 at the end means 3 were lost and 7 remain. Without a
    // unit there is nothing to compare with, so the company keeps its 10.
    const sCase cases[] = {
        {"no attrition: exactly the men missing from the unit", 7, 7},
        {"a company without a battle unit keeps its men", -1, 10},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArmyData& w = Army(0, {{"Footmen", 10}});
        ArmyData& l = Army(1, {{"Footmen", 10}, {"Footmen", 10}});
        Data& combat = NewCombat();
        cServerBattle& battle = JoinedAndWonByTheFirst(combat, w, l);
        Unit(battle, w, 0, 10);
        // Company 0 loses 5 of its 10 men in both cases, which is the fixed 5 in the count of
        // losses below.
        Unit(battle, l, 0, 5);   // the knight's reference unit
        if (c.unitMen >= 0)
            Unit(battle, l, 1, c.unitMen);
        ASSERT_TRUE(combat.DoBattleOver());
        EXPECT_EQ(l.GetKnight(0)->GetData().GetCompany(1)->m_iCurrentMen, c.menAfter);
        // 5 + 3 = 8 men in the first case and 5 + 0 = 5 in the second.
        EXPECT_EQ(Stat(1, 4), 5 + (10 - c.menAfter)) << "the loser's men lost";
        EXPECT_TRUE(w.m_uFlags & Data::ARMY_BATTLE_WINNER);
        Registry().Clear();
        // New players bring fresh statistics. Without this the second case would count its losses
        // on top of the first's.
        gGame.m_PlayerList.Clear();
        for (int i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
    }
}

TEST_F(CombatTest, AWinningKnightsMoraleRisesFiveForEachDefeatedCompany)
{
    // Four beaten companies are worth 20: from 60 to 80, and from 90 to 110, which is held at 100.
    for (const auto& [morale, after] : {std::pair{60.0f, 80.0f}, std::pair{90.0f, 100.0f}})
    {
        SCOPED_TRACE(morale);
        ArmyData& w = Army(0, {{"Footmen", 10}});
        ArmyData& l = Army(1, {{"Footmen", 5}, {"Footmen", 5}, {"Footmen", 5}, {"Footmen", 5}});
        Data& combat = NewCombat();
        cServerBattle& battle = JoinedAndWonByTheFirst(combat, w, l);
        // The starting morale is given to the unit, while the knight himself has 100 from Army. An
        // outcome of 80 shows that the settlement works from the unit's morale, not from the
        // knight's old value.
        Unit(battle, w, 0, 10, morale);
        // These units lost no men. They count as defeated because their side lost the battle.
        for (int32_t c = 0; c < 4; ++c)
            Unit(battle, l, c, 5);
        ASSERT_TRUE(combat.DoBattleOver());
        EXPECT_FLOAT_EQ(w.GetKnight(0)->GetData().m_fMorale, after);
        Registry().Clear();
    }
}

TEST_F(CombatTest, ACapturedKnightWhoMayNotBeHeldIsKilled)
{
    // Every losing knight of a unit in state 0 is drawn captured.
    Run(u"0 0 1 0 1 0 0 SetKnightCapturePercentage");
    ASSERT_TRUE(m_Errors.empty());
    // The script passes just two ones, here at index 2 for the winners and index 1 for the losers.
    // With the other weights at zero, the draw of a knight's fate has one possible outcome for
    // each side.
    EXPECT_EQ(g_CombatTuning.m_KnightFate[0][2], 1) << "the winners' weights";
    EXPECT_EQ(g_CombatTuning.m_KnightFate[1][1], 1) << "the losers'";
    struct sCase
    {
        const char* name;
        uint32_t knightFlags;
        bool killed;
    };
    // All three are drawn captured. The first two may not be held and die for it, while the third
    // has no vassal who could be handed over and stays with his army.
    for (const sCase& c : {sCase{"a mercenary", cKnightData::FLAG_MERCENARY, true},
                           sCase{"a garrison knight", cKnightData::FLAG_FIEF_GARRISON, true},
                           sCase{"a knight without a vassal stays free", 0, false}})
    {
        SCOPED_TRACE(c.name);
        ArmyData& w = Army(0, {{"Footmen", 10}});
        ArmyData& l = Army(1, {{"Footmen", 10}});
        // Fetched before the battle ends because a killed knight is no longer in his army, yet his
        // flags are still to be read.
        cKnight* knight = l.GetKnight(0);
        knight->GetData().SetFlags(c.knightFlags);
        Data& combat = NewCombat();
        cServerBattle& battle = JoinedAndWonByTheFirst(combat, w, l);
        Unit(battle, w, 0, 10);
        Unit(battle, l, 0, 10);
        ASSERT_TRUE(combat.DoBattleOver());
        EXPECT_EQ((knight->GetData().GetFlags() & cKnightData::FLAG_DEAD) != 0, c.killed);
        EXPECT_EQ(l.GetKnightCount(), c.killed ? 0 : 1);
        Registry().Clear();
    }
}

// The combat's end opens the two ransom negotiations, the loser's as captor
// first; a captured knight's vassal goes into the captured pool and his ID
// into the negotiation of the house that took him.
TEST_F(CombatTest, ACapturedKnightGoesIntoTheNegotiationOfHisCaptor)
{
    // A ransom system of the test's own takes the place of the global one. It is a local that
    // lives to the end of the test, so its negotiations can still be read after the global pointer
    // has been put back.
    cServerResourceRansomSystem ransoms;
    cServerResourceRansomSystem* const saved = g_pServerResourceRansomSystem;
    g_pServerResourceRansomSystem = &ransoms;
    Run(u"0 0 1 0 1 0 0 SetKnightCapturePercentage");
    ASSERT_TRUE(m_Errors.empty());
    ArmyData& w = Army(0, {{"Footmen", 10}});
    ArmyData& l = Army(1, {{"Footmen", 10}});
    Vassal(7, 0, 1);
    // The vassal is what makes this knight worth holding; without one he would stay free, as in
    // the test before.
    l.GetKnight(0)->GetData().SetVassalID(7);
    Data& combat = NewCombat();
    cServerBattle& battle = JoinedAndWonByTheFirst(combat, w, l);
    Unit(battle, w, 0, 10);
    Unit(battle, l, 0, 10);
    ASSERT_TRUE(combat.DoBattleOver());
    g_pServerResourceRansomSystem = saved;

    EXPECT_EQ(l.GetKnightCount(), 0) << "the captured knight left his army";
    // A negotiation is opened for each side even when one of them took nobody.
    ASSERT_EQ(ransoms.GetNegotiations().size(), 2u);
    const cServerResourceRansomNegotiation& byLoser = *ransoms.GetNegotiations()[0];
    const cServerResourceRansomNegotiation& byWinner = *ransoms.GetNegotiations()[1];
    // The pairs are captor and owner. The first has the losing house 1 as captor and is empty; the
    // second has house 0 holding what belongs to house 1.
    EXPECT_EQ(std::pair(byLoser.m_iCaptor, byLoser.m_iOwner), std::pair(1, 0));
    EXPECT_TRUE(byLoser.m_Captured.empty());
    EXPECT_EQ(std::pair(byWinner.m_iCaptor, byWinner.m_iOwner), std::pair(0, 1));
    // The list holds the vassal's ID, 7, and not the knight or his army.
    EXPECT_EQ(byWinner.m_Captured, (std::vector<int32_t>{7}));
    EXPECT_EQ(byWinner.m_iState, cServerResourceRansomNegotiation::STATE_OFFER);
    ASSERT_EQ(m_Vassals->GetCapturedPool().size(), 1u);
    EXPECT_EQ(m_Vassals->GetCapturedPool()[0]->m_iVassalID, 7);
}

TEST_F(CombatTest, TheWinnerTakesTheLootingShareOfTheFallensWorth)
{
    g_CombatTuning.m_fLootingLossFactor = 0.25f;
    ArmyData& w = Army(0, {{"Footmen", 10}});
    ArmyData& l = Army(1, {{"Footmen", 10}, {"Footmen", 1000}});
    // Pins the cost of a man to 1, on which the expected sum rests.
    ASSERT_FLOAT_EQ(Type("Footmen")->m_fUnitCost, 1.0f);
    Data& combat = NewCombat();
    cServerBattle& battle = JoinedAndWonByTheFirst(combat, w, l);
    Unit(battle, w, 0, 10);
    // The unit counts 11 with the knight. Taking him off leaves 10, so this company lost nobody
    // and adds nothing to the loot.
    Unit(battle, l, 0, 11).m_bCarriesKnight = true;   // 10 survivors and the knight
    Unit(battle, l, 1, 0);
    const int32_t before = gGame.GetPlayer(0)->GetTreasury();
    ASSERT_TRUE(combat.DoBattleOver());
    // The second company lost all its 1000 men, worth 1 each, and a quarter of that is 250.
    EXPECT_EQ(gGame.GetPlayer(0)->GetTreasury() - before, 250);
}

TEST_F(CombatTest, APostCombatWithoutBattleEndsTheArmiesPauseAndDeletesTheCombat)
{
    ArmyData& a = Army(0, {{"Footmen", 10}});
    ArmyData& b = Army(1, {{"Footmen", 10}});
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    // The argument says whether there was a battle. Without one there is nothing for the armies to
    // wait for, so their pause is marked as over straight away.
    ASSERT_TRUE(combat.DoPostCombat(false));
    EXPECT_EQ(Registry().GetCombatCount(), 0);
    // The combat is gone but the armies are not, and no trace of it may remain in them: the combat
    // ID is back to -1.
    for (const ArmyData* army : {&a, &b})
    {
        EXPECT_TRUE(army->m_uFlags & Data::ARMY_PAUSE_OVER);
        EXPECT_TRUE(army->m_uFlags & Data::ARMY_CELEBRATING);
        EXPECT_FALSE(army->IsInCombat());
        EXPECT_EQ(army->m_iCombatID, -1);
    }
}

// A settled battle plays the victory sound of the local user's winning army
// only where he can see that army.
TEST_F(CombatTest, TheLocalWinnerHearsHisVictoryWhereHeSeesHisArmy)
{
    auto map = std::make_unique<cKingdomMap>();
    ASSERT_TRUE(map->CreateTileMap(64, 64));
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    cTileRenderMap& render = gGame.GetMapList().GetTileRenderMap();
    render.Reset(8);
    // The local user's house is changed for each case and put back at the end.
    const int32_t user = gGame.m_User.m_iPlayerID;
    struct Case
    {
        const char* what;
        int32_t user;
        bool armySeen;
        bool heard;
    } cases[] = {
        {"the winner's user sees his army", 0, true, true},
        {"the loser's user", 1, true, false},
        {"the army out of sight", 0, false, false},
    };
    // One block is enough: passing a count of 1 shows it, and a count of 0 leaves nothing in
    // sight.
    const int32_t block[][2] = {{0, 0}};  // the armies stand on tile (0, 0)
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGame.m_User.m_iPlayerID = c.user;
        render.SetVisibleBlocks(block, c.armySeen ? 1 : 0);
        ArmyData& w = Army(0, {{"Footmen", 10}});
        ArmyData& l = Army(1, {{"Footmen", 10}});
        Data& combat = NewCombat();
        JoinedAndWonByTheFirst(combat, w, l);
        // Emptied so that the sound of the case before cannot pass for this one's.
        GetSoundManager().m_LastSample.clear();
        ASSERT_TRUE(combat.DoPostCombat(true));
        // In the two silent cases the last sample has to differ from the winner's victory sound;
        // it need not be empty.
        EXPECT_EQ(GetSoundManager().m_LastSample == w.GetVictorySound(), c.heard);
    }
    gGame.m_User.m_iPlayerID = user;
    // The render map and map list are global, so the visible block and the test's map are taken
    // out again.
    render.SetVisibleBlocks(nullptr, 0);
    gGame.GetMapList().SetMap(KINGDOM, nullptr);
}

// ---------------------------------------------------------------------------
// the combat AI

// When the battle opens, every attacking army leaves the kingdom map for it
// once, the army named before its combat.
TEST_F(CombatTest, EachAttackingArmyLeavesForTheBattleOnce)
{
    // Stands in for the single player message system and notes the message without passing it on.
    // The armies therefore do not enter the battle here; the test is about the messages alone.
    struct cLeaving : cMessageSystemSinglePlayer
    {
        void GameServerMessageArmyLeavesCombat(int32_t army, int32_t combat) override
        {
            m_Left.push_back({army, combat});
        }
        std::vector<std::pair<int32_t, int32_t>> m_Left;
    };
    std::unique_ptr<cMessageSystem> messages = std::make_unique<cLeaving>();
    // The reference stays good across both swaps, since they exchange the owning pointers and
    // leave the object where it is.
    const cLeaving& sent = static_cast<const cLeaving&>(*messages);
    std::swap(gGame.m_pMessageSystem, messages);
    ArmyData& a = Army(0, {{"Footmen", 10}});
    ArmyData& b = Army(1, {{"Footmen", 10}});
    Data& combat = NewCombat();
    const int32_t id = combat.GetID();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    // Two armies are announced within three ticks, none on the first and one on each of the next
    // two, and the battle opens by the fourth. The fifth would show a message sent a second time.
    for (int i = 0; i < 5; ++i)
        Registry().Tick();
    // Copied out so that the game's own message system can be back in place before the check.
    const std::vector<std::pair<int32_t, int32_t>> left = sent.m_Left;
    std::swap(gGame.m_pMessageSystem, messages);
    EXPECT_EQ(left, (std::vector<std::pair<int32_t, int32_t>>{{a.GetID(), id}, {b.GetID(), id}}));
}

TEST_F(CombatTest, TheCombatAIAnnouncesOneArmyATickAndOpensTheBattleOnceAllArePlaced)
{
    ArmyData& a = Army(0, {{"Footmen", 10}});
    ArmyData& b = Army(1, {{"Footmen", 10}});
    // The third army comes without FLAG_IN_POSITION and so holds up the opening of the battle,
    // though not its own announcement.
    ArmyData& c = Army(0, {{"Footmen", 10}}, false);
    Data& combat = NewCombat();
    for (ArmyData* army : {&a, &b, &c})
        army->JoinCombat(combat, army != &c);
    std::vector<int32_t> announced;
    // The first tick announces nobody and each later one a single army, so three armies need four
    // ticks.
    for (int i = 0; i < 4; ++i)
    {
        Registry().Tick();
        announced.push_back(combat.m_iAnnouncedArmies);
    }
    EXPECT_EQ(announced, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(combat.m_uFlags & Data::FLAG_ANNOUNCED);
    EXPECT_FALSE(combat.m_uFlags & Data::FLAG_TACTICAL_STAGE) << "an army is not in position yet";

    // The missing army arrives, and the very next tick opens the battle.
    c.m_uFlags |= ArmyData::FLAG_IN_POSITION;
    Registry().Tick();
    ASSERT_TRUE(combat.m_uFlags & Data::FLAG_TACTICAL_STAGE);
    cServerBattle* battle = combat.GetTacticalBattle();
    ASSERT_NE(battle, nullptr) << "the battle opens";
    EXPECT_EQ(battle->m_iAttackerPlayerID, 0);
    EXPECT_EQ(battle->m_iDefenderPlayerID, 1);
    EXPECT_EQ(battle->GetStartTick(), GetServerGame().m_iTick + 20);
    // Each house stands in the list once, although house 0 has two armies here.
    EXPECT_EQ(combat.m_Participants, (std::vector<int32_t>{0, 1}));
    for (const ArmyData* army : {&a, &b, &c})
        EXPECT_TRUE(army->m_uFlags & Data::ARMY_HANDED_TO_BATTLE);

    // The armies' companies entered the battle; house 1 withdraws. The battle
    // runs from its start tick; the combat looks at it every 50 ticks and ends:
    // battle over, then the post-combat step.
    EXPECT_FALSE(battle->GetCompanies().empty());
    // The withdrawal is queued for a later tick, since control events take effect after a fixed
    // delay.
    battle->QueueWithdrawal(1, GetServerGame().m_iTick + cServerBattle::kControlDelayTicks);
    int32_t ticks = 0;
    // The limit of 200 ticks makes a combat that never ends fail the check below instead of
    // hanging the test.
    while (Registry().GetCombatCount() > 0 && ticks < 200)
    {
        // The clock moves first because battle and events go by it. Then the battle is ticked, and
        // the registry last, as it may end the combat and take the battle with it. The loop's
        // condition keeps the combat from being read after that.
        ++GetServerGame().m_iTick;
        if (cServerBattle* b2 = combat.GetTacticalBattle(); b2 && Registry().GetCombatCount() > 0)
            b2->Tick();
        Registry().Tick();
        ++ticks;
    }
    EXPECT_EQ(Registry().GetCombatCount(), 0) << "every combat ends";
    EXPECT_EQ(GetServerGame().GetFirstServerBattle(), nullptr) << "with its battle";
    EXPECT_EQ(Stat(0, 0), 1) << "the side that stood won";
    EXPECT_EQ(Stat(1, 1), 1);
    EXPECT_TRUE(a.m_uFlags & Data::ARMY_CELEBRATING);
    // The loser is sent away by an order to retreat; an army without an order gives -1 and fails
    // the check.
    EXPECT_EQ(b.GetCurrentOrder() ? b.GetCurrentOrder()->GetKind() : -1, int32_t(cServerArmyOrder::KIND_RETREAT));
}

// ---------------------------------------------------------------------------
// deployment

// A combat map record of 40 x 40 tiles whose zones of group 0 are squares of
// 60 cells at the four sides, facing the middle.
cServerCombatMap& DeploymentMap(cServerResourceBattleSystem& registry, std::initializer_list<int32_t> enabled)
{
    // A tile is 6 units wide, so the field measures 40 * 6 = 240 units and the zones starting at
    // 180 end exactly at its border. The record belongs to the registry and the reference holds
    // until that is cleared.
    cServerCombatMap& map = *registry.LoadCombatMap("Map\\Battle\\None.qxb");
    map.ResizeGrid(40, 40);
    const float corners[4][2] = {{90, 0}, {180, 90}, {90, 180}, {0, 90}};
    // The first two numbers of a row point from the zone to the middle, as (0, 1) does for zone 0
    // at y 0. The other two are at right angles to them and run along the front.
    const int32_t directions[4][4] = {{0, 1, 1, 0}, {-1, 0, 0, 1}, {0, -1, -1, 0}, {1, 0, 0, -1}};
    for (int32_t j = 0; j < 4; ++j)
    {
        cDeploymentZone& z = map.m_Zones[0][j];
        z.m_Start[0] = corners[j][0], z.m_Start[1] = corners[j][1];
        z.m_Edge1[0] = z.m_Start[0] + 60, z.m_Edge1[1] = z.m_Start[1];
        z.m_Edge2[0] = z.m_Start[0], z.m_Edge2[1] = z.m_Start[1] + 60;
        z.m_Centre[0] = z.m_Start[0] + 30, z.m_Centre[1] = z.m_Start[1] + 30;
        std::copy_n(directions[j], 4, z.m_Direction);
    }
    // Zones not listed keep their places and are merely switched off, which matters because the
    // fallback uses them all the same.
    for (int32_t j : enabled)
        map.m_Zones[0][j].m_bEnabled = true;
    return map;
}

// One box, holding the army's first company.
cDeploymentPattern OneCompanyPattern(int32_t width = 1)
{
    cDeploymentPattern p;
    // There is a single box. The column count is overwritten afterwards, which makes the pattern
    // as wide as wanted for the fit without filling it with boxes.
    p.Build(1, 1, 0);
    p.m_iColumns = width;
    p.m_iRows = 1;
    cDeploymentBox& box = *p.GetBox(0);
    box.m_bFree = false;
    // Knight 0 of the army and his company 0.
    box.m_iArmyIndex = box.m_iTroopIndex = 0;
    return p;
}

TEST_F(CombatTest, APatternFitsAZoneOnlyWhenItIsNoWiderThanTheZone)
{
    const cServerCombatMap& map = DeploymentMap(Registry(), {0});
    int32_t x = -1, y = -1;
    // For a zone with sides of 60, seven columns are the most that fit.
    for (const auto& [width, fits] : {std::pair{7, true}, std::pair{8, false}})
    {
        SCOPED_TRACE(width);
        EXPECT_EQ(ArmyData::FitPatternInZone(map, map.m_Zones[0][0], OneCompanyPattern(width), x, y), fits);
    }
    // Read after both calls, the second of which did not fit: the place found stays the zone's
    // start corner.
    EXPECT_EQ(x, 90);   // the first place is the zone's start corner
    EXPECT_EQ(y, 0);
}

TEST_F(CombatTest, WithoutAnEnabledPairOfZonesBothArmiesStandAtZonesZeroAndTwo)
{
    ArmyData& a = Army(0, {{"Footmen", 10}});
    ArmyData& b = Army(1, {{"Footmen", 10}});
    for (ArmyData* army : {&a, &b})
        army->CreateDeploymentPattern(OneCompanyPattern());
    // Zones 0 and 1 are neighbours and do not face each other, so they make no pair although both
    // are enabled.
    const cServerCombatMap& map = DeploymentMap(Registry(), {0, 1});
    cServerBattle battle(9, 0, 1, 0, 1);
    // The second army is passed in and placed by the same call, so one call fills both sides of
    // the battle.
    ASSERT_TRUE(a.FindOpenFieldLocation(&b, map, battle, *a.GetDeploymentPattern(), 9, -1));
    ASSERT_EQ(battle.GetCompanies().size(), 2u);
    const cServerBattleCompany& ca = *InAddOrder(battle)[0];
    const cServerBattleCompany& cb = *InAddOrder(battle)[1];
    // Zone 0's centre (120, 30) is tile (20, 5); zone 2's (120, 210) tile (20,
    // 35). A company enters at least 100 inside the battlefield.
    EXPECT_EQ(ca.m_Position[0], 20 * 6 + 3);
    EXPECT_EQ(ca.m_Position[1], 100);
    EXPECT_EQ(cb.m_Position[0], 20 * 6 + 3);
    EXPECT_EQ(cb.m_Position[1], 35 * 6 + 3);
    // Facing is a fraction of a turn: 0.25 looks towards increasing y and 0.75 back the other way,
    // as the two zones' directions say.
    EXPECT_EQ(ca.m_fFacing, 0.25f);
    EXPECT_EQ(cb.m_fFacing, 0.75f);
    // Entering the battle also links the knight's company to its unit, without which no losses
    // could be settled later.
    EXPECT_EQ(a.GetKnight(0)->GetData().GetCompany(0)->m_LinkedCompanies.front(), &ca);

    // With a facing pair the armies take the two zones.
    const cServerCombatMap& paired = DeploymentMap(Registry(), {1, 3});
    cServerBattle second(10, 0, 1, 0, 1);
    ASSERT_TRUE(a.FindOpenFieldLocation(&b, paired, second, *a.GetDeploymentPattern(), 10, -1));
    ASSERT_EQ(second.GetCompanies().size(), 2u);
    // Zone 1 starts at x 180, which is tile 30 with its centre at 183. Zone 3 starts at 0, where
    // the centre would be 3, so that company is moved in to 100.
    EXPECT_EQ(InAddOrder(second)[0]->m_Position[0], 180 / 6 * 6 + 3);
    EXPECT_EQ(InAddOrder(second)[1]->m_Position[0], 100) << "tile 0, kept inside";
}

TEST_F(CombatTest, AKnightOfAMountedCompanyRidesAsAMountedKnight)
{
    struct sCase
    {
        const char* company;
        const char* knight;
    };
    for (const sCase& c : {sCase{"Light Cavalry", "MountedKnight"}, sCase{"Footmen", "Knight"}})
    {
        SCOPED_TRACE(c.company);
        ArmyData& a = Army(0, {{c.company, 10}});
        a.CreateDeploymentPattern(OneCompanyPattern());
        const cServerCombatMap& map = DeploymentMap(Registry(), {0});
        cServerBattle battle(9, 0, 1, 0, 1);
        // No second army is given, so one army can be placed alone.
        ASSERT_TRUE(a.FindOpenFieldLocation(nullptr, map, battle, *a.GetDeploymentPattern(), 9, 0));
        ASSERT_EQ(battle.GetCompanies().size(), 1u);
        // Checked for null first, because two failed lookups would otherwise compare as equal.
        ASSERT_NE(InAddOrder(battle)[0]->m_pKnightUnitType, nullptr);
        EXPECT_EQ(InAddOrder(battle)[0]->m_pKnightUnitType, Type(c.knight));
    }
}

TEST_F(CombatTest, CompaniesOutsideTheGarrisonStandInRowsByItsFacing)
{
    ArmyData& a = Army(0, {{"Footmen", 5}, {"Footmen", 5}, {"Footmen", 5}, {"Footmen", 5}, {"Footmen", 5}});
    // A castle combat without a parcel: the castle is the single place put into the battle by hand
    // below.
    Data& combat = NewCombat(Data::KIND_CASTLE, -1);
    a.JoinCombat(combat, true);
    cServerBattle& battle = *combat.CreateTacticalBattle(0, 1, 1, 0);
    // A keep at (300, 300) looking towards increasing y, which is the direction in which the rows
    // are laid out.
    cServerBattleCastleComponentPlace keep;
    keep.m_Position[0] = keep.m_Position[1] = 300.0f;
    keep.m_fFacing = 0.25f;
    keep.m_bGarrison = true;
    battle.m_CastleComponents.push_back(keep);
    cServerResourceBattleObject& object = *combat.m_pObject;
    // The army and its companies have to be known to the combat's object before they are deployed,
    // which is done by hand here since no message brings the army in.
    object.m_DeployedArmies.Add(a.GetID());
    object.AddArmyCompanies(0, a);
    a.mDeployArmyOnComponents(object, battle, combat.GetID(), 2);
    ASSERT_EQ(battle.GetCompanies().size(), 5u);
    // Offsets from the keep. Rows are 48 apart in the direction of its facing and the companies of
    // a row 48 apart across it. The third place is the same as the first.
    const float expected[5][2] = {{0, 48}, {-48, 48}, {0, 48}, {0, 96}, {-48, 96}};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(InAddOrder(battle)[i]->m_Position[0], 300.0f + expected[i][0]);
        EXPECT_EQ(InAddOrder(battle)[i]->m_Position[1], 300.0f + expected[i][1]);
    }
}

// ---------------------------------------------------------------------------
// the arrangement of an army's companies in boxes

// The company a box received: knight, company, engine; -1s for a free box.
std::vector<std::vector<int32_t>> Boxes(const cDeploymentPattern& p)
{
    // In the second row of a siege army, for example, {0, 6, 1} is knight 0, company 6, engine 1.
    // A company that is not split into engines has -1 as its last number.
    std::vector<std::vector<int32_t>> boxes;
    for (const auto& b : p.m_Boxes)
        boxes.push_back(b->m_bFree ? std::vector<int32_t>{-1, -1, -1}
                                   : std::vector<int32_t>{b->m_iArmyIndex, b->m_iTroopIndex, b->m_iEngineIndex});
    return boxes;
}

int32_t UsedBoxes(const cDeploymentPattern& p)
{
    return int32_t(std::count_if(p.m_Boxes.begin(), p.m_Boxes.end(), [](const auto& b) { return !b->m_bFree; }));
}

TEST_F(CombatTest, TheThreePatternsAndTheirFillOrders)
{
    cAutoDeploymentManager manager;
    struct sCase
    {
        int32_t boxes, columns, rows, areaLimit;
        // The box that order 1 gives classes 0 and 2, and the last box.
        int32_t firstFront, firstRear;
        float lastOffset[2];
    };
    // Boxes are 48 apart, so the last one lies at (columns - 1) * 48 and (rows - 1) * 48: 3 * 48 =
    // 144 and 48 for the first pattern. The front box is half the columns along, 2 of 4. The rear
    // one is that far along a later row: 4 + 2 = 6, 6 + 3 = 9 and 2 * 8 + 4 = 20.
    const sCase cases[] = {{8, 4, 2, 256, 2, 6, {144, 48}},
                           {18, 6, 3, 572, 3, 9, {240, 96}},
                           {32, 8, 4, 2048, 4, 20, {336, 144}}};
    for (int32_t i = 0; i < cAutoDeploymentManager::kPatterns; ++i)
    {
        SCOPED_TRACE(i);
        const sCase& c = cases[i];
        cDeploymentPattern& p = *manager.GetPattern(i);
        EXPECT_EQ(p.m_iBoxCount, c.boxes);
        EXPECT_EQ(p.m_iColumns, c.columns);
        EXPECT_EQ(p.m_iRows, c.rows);
        EXPECT_EQ(p.m_iAreaLimit, c.areaLimit);
        EXPECT_EQ(p.GetBox(c.boxes - 1)->m_Offset[0], c.lastOffset[0]);
        EXPECT_EQ(p.GetBox(c.boxes - 1)->m_Offset[1], c.lastOffset[1]);
        // The index one past the last box gives null.
        EXPECT_EQ(p.GetBox(c.boxes), nullptr);
        // Foot and horse share one order; the first box is in the front row's middle.
        EXPECT_EQ(p.TakeBox(DEPLOYMENT_CLASS_FOOT, 0), c.firstFront);
        // A taken box answers -1 and the search goes no further. The caller has to try the next
        // order number itself.
        EXPECT_EQ(p.TakeBox(DEPLOYMENT_CLASS_MOUNTED, 0), -1) << "taken, not searched past";
        EXPECT_EQ(p.TakeBox(DEPLOYMENT_CLASS_MISSILE, 0), c.firstRear);
        EXPECT_EQ(p.TakeBox(DEPLOYMENT_CLASS_MISSILE, c.boxes), -1) << "no such order";
        // Every class reaches every box exactly once.
        p.Reset();
        for (int32_t cls = 0; cls < DEPLOYMENT_CLASSES; ++cls)
        {
            // Sorted, the boxes taken have to read 0, 1, 2 and so on. A box given twice would show
            // up as -1 at the front, and a box never reached would leave a gap.
            std::vector<int32_t> taken;
            for (int32_t m = 0; m < c.boxes; ++m)
                taken.push_back(p.TakeBox(cls, m));
            std::sort(taken.begin(), taken.end());
            for (int32_t m = 0; m < c.boxes; ++m)
                EXPECT_EQ(taken[size_t(m)], m) << "class " << cls;
            // The class has used up all the boxes, so they are freed for the next one.
            p.Reset();
        }
    }
}

TEST_F(CombatTest, TheEstimatedAreaChoosesThePatternAndALargerOneTakesWhatDoesNotFit)
{
    // 10, 8, 6 and 6 men stand in squares of 11, 9, 7 and 7 tiles: 300.
    const std::vector<std::pair<const char*, int32_t>> base = {
        {"Footmen", 10}, {"Footmen", 8}, {"Footmen", 6}, {"Footmen", 6}};
    struct sCase
    {
        int32_t singles;   // one-man companies, adding no area
        int32_t boxes;     // the pattern answered, 0 for none
    };
    // The area of 300 is over the 256 of the smallest pattern and under the 572 of the next. Four
    // companies and 14 single men just fill its 18 boxes, while 16 make 20 and move on to 32. With
    // 28 those are full, and 29 make 33, for which there is no pattern.
    for (const sCase& c : {sCase{0, 18}, sCase{14, 18}, sCase{16, 32}, sCase{28, 32}, sCase{29, 0}})
    {
        SCOPED_TRACE(c.singles);
        auto companies = base;
        companies.insert(companies.end(), size_t(c.singles), {"Footmen", 1});
        ArmyData& a = Army(0, companies);
        cServerBattle battle(9, 0, 1, 0, 1);
        // The grid is large enough here that no company's square is cut.
        battle.SetBattleGrid(std::make_unique<cBattleGrid>(128, 128));
        EXPECT_EQ(cAutoDeploymentManager::EstimateArea(battle, a), 300);
        cAutoDeploymentManager manager;
        const cDeploymentPattern* p = manager.DeployCompanies(battle, a);
        EXPECT_EQ(p ? p->m_iBoxCount : 0, c.boxes);
        // Every company has a box of its own, the one-man companies included.
        EXPECT_EQ(p ? UsedBoxes(*p) : 0, p ? 4 + c.singles : 0);
    }
    // A company's square is clamped to the map.
    ArmyData& big = Army(0, {{"Footmen", 200}});
    // The clamp is one less than the map on either side: 39 by 29 on a map of 40 by 30.
    cServerBattle small(9, 0, 1, 0, 1);
    small.SetBattleGrid(std::make_unique<cBattleGrid>(40, 30));
    EXPECT_EQ(cAutoDeploymentManager::EstimateArea(small, big), 39 * 29);
    // The squares follow the formation spacing: at 14 feet the four companies
    // take 23, 18, 14 and 14 tiles a side.
    ArmyData& spaced = Army(0, base);
    // The spacing is a global setting, so a copy is kept and put back after the check.
    const cFormationTuning saved = g_FormationTuning;
    g_FormationTuning.m_iFormationSpacing = 14;
    // 529 + 324 + 392 = 1245. The largest side, 23, is below the limit of 29, so the small map
    // does not cut these squares.
    EXPECT_EQ(cAutoDeploymentManager::EstimateArea(small, spaced), 23 * 23 + 18 * 18 + 2 * 14 * 14);
    g_FormationTuning = saved;
}

TEST_F(CombatTest, FootFillsTheFrontFromTheMiddleMissilesAndEnginesTheRowBehindHorseGoesBeside)
{
    // Three foot, two horse, one missile company and a siege company of two
    // engines: 24 tiles, the 8-box pattern.
    ArmyData& a = Army(0, {{"Footmen", 2}, {"Footmen", 2}, {"Footmen", 2}, {"Light Cavalry", 2},
                           {"Light Cavalry", 2}, {"Bowmen", 2}, {"Catapult", 2}});
    cServerBattle battle(9, 0, 1, 0, 1);
    cAutoDeploymentManager manager;
    const cDeploymentPattern* p = manager.DeployCompanies(battle, a);
    ASSERT_NE(p, nullptr);
    // The answer is one of the manager's own patterns, so a later call may refill it. What is
    // needed from it has to be read or passed on before then.
    EXPECT_EQ(p, manager.GetPattern(0));
    // Foot begins at box 2, then takes 1 and 3. Horse gets what is left on the outside, 0 and 4.
    // The bowmen stand at 6 in the second row's middle, with the two engines at 5 and 7 on either
    // side.
    const std::vector<std::vector<int32_t>> expected = {
        {0, 3, -1}, {0, 1, -1}, {0, 0, -1}, {0, 2, -1},   // front row: horse, foot, foot, foot
        {0, 4, -1}, {0, 6, 0},  {0, 5, -1}, {0, 6, 1},    // second row: horse, engine, bowmen, engine
    };
    EXPECT_EQ(Boxes(*p), expected);
    // A second army starts from free boxes.
    ArmyData& b = Army(1, {{"Footmen", 2}});
    const cDeploymentPattern* q = manager.DeployCompanies(battle, b);
    ASSERT_NE(q, nullptr);
    // One box and not nine: the first army's companies were cleared out before the second was
    // arranged.
    EXPECT_EQ(UsedBoxes(*q), 1);
}

TEST_F(CombatTest, TheCastleOwnersArmyGetsNoPatternWhenTheCastleHasAGatehouseOrKeep)
{
    ArmyData& owner = Army(1, {{"Footmen", 10}});
    ArmyData& besieger = Army(0, {{"Footmen", 10}});
    struct sCase
    {
        int32_t kind;
        bool ownerGetsPattern;
    };
    // With a gatehouse or a keep the owner's men belong in the castle, so there is no open field
    // pattern and the answer is null, which a caller has to expect. A castle of walls alone does
    // not change anything, and the besieger gets his pattern in each case.
    for (const sCase& c : {sCase{cServerBattleCastleComponent::kGatehouse, false},
                           sCase{cServerBattleCastleComponent::kKeep, false},
                           sCase{cServerBattleCastleComponent::kWall, true}})
    {
        SCOPED_TRACE(c.kind);
        cServerBattle battle(9, 0, 1, 0, 1);
        battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        const float at[2] = {120, 120}, size[2] = {18, 18};
        battle.CreateStandardCastleComponent(at, cFixed(), 1, size, c.kind, false, -1, 0, cFixed::FromInt(100),
                                             cFixed::FromInt(100), 0, 10, false, false);
        // The owner is set before the question is asked, since it decides which army gets none.
        battle.m_iCastleOwner = 1;
        cAutoDeploymentManager manager;
        EXPECT_EQ(manager.DeployCompanies(battle, owner) != nullptr, c.ownerGetsPattern);
        EXPECT_NE(manager.DeployCompanies(battle, besieger), nullptr);
    }
}

TEST_F(CombatTest, ArmiesDeployedByTheirPatternsStandInTheBattlesFacingZones)
{
    ArmyData& a = Army(0, {{"Footmen", 6}, {"Footmen", 6}, {"Light Cavalry", 6}});
    ArmyData& b = Army(1, {{"Footmen", 6}});
    cServerBattle battle(9, 0, 1, 0, 1);
    battle.SetDeploymentZones(128, 128, 0, -1);
    cServerCombatMap& map = *Registry().LoadCombatMap("Map\\Battle\\None.qxb");
    // The map gets the size for which the battle's zones were laid out, so that the zones lie on
    // it.
    map.ResizeGrid(128, 128);
    // The battle numbers its eight zones in one row: 0 to 3 go to group 0 of the map and 4 to 7,
    // the corner zones, to group 1.
    for (int32_t g = 0; g < 2; ++g)
        for (int32_t j = 0; j < 4; ++j)
            battle.GetDeploymentZone(4 * g + j, map.m_Zones[g][j]);
    // Zone 0: its front at y = 32 tiles, running from x = 96 toward 32.
    const cDeploymentZone& z0 = map.m_Zones[0][0];
    EXPECT_TRUE(z0.m_bEnabled);
    // In units of 6 to a tile, x 96 is 576, x 32 is 192 and y 32 is 192.
    EXPECT_EQ(std::vector<float>(z0.m_Start, z0.m_Start + 2), (std::vector<float>{576, 192}));
    EXPECT_EQ(std::vector<float>(z0.m_Edge1, z0.m_Edge1 + 2), (std::vector<float>{192, 192}));
    EXPECT_EQ(std::vector<float>(z0.m_Edge2, z0.m_Edge2 + 2), (std::vector<float>{576, 0}));
    EXPECT_EQ(std::vector<int32_t>(z0.m_Direction, z0.m_Direction + 4), (std::vector<int32_t>{0, 1, -1, 0}));
    // The middle between the opposite edges: (576 + 192) / 2 = 384 and (192 + 0) / 2 = 96.
    EXPECT_EQ(std::vector<float>(z0.m_Centre, z0.m_Centre + 2), (std::vector<float>{384, 96}));
    // A corner zone faces diagonally; zones a battle type does not use are off.
    EXPECT_EQ(std::vector<int32_t>(map.m_Zones[1][0].m_Direction, map.m_Zones[1][0].m_Direction + 4),
              (std::vector<int32_t>{-1, 1, -1, -1}));
    cServerBattle castle(10, 0, 1, 0, 1);
    castle.SetDeploymentZones(128, 128, 1, -1);
    cDeploymentZone corner;
    // Zone 4 is the first of the corner zones.
    castle.GetDeploymentZone(4, corner);
    EXPECT_FALSE(corner.m_bEnabled);

    // Both armies get their patterns before the placing. The call passes just the first army's, so
    // the second's has to be on the army already.
    cAutoDeploymentManager manager;
    for (ArmyData* army : {&a, &b})
        army->CreateDeploymentPattern(*manager.DeployCompanies(battle, *army));
    ASSERT_TRUE(a.FindOpenFieldLocation(&b, map, battle, *a.GetDeploymentPattern(), 9, -1));
    ASSERT_EQ(battle.GetCompanies().size(), 4u);
    // In box order: the first army's foot stand on the front of zone 0 in the
    // middle boxes (columns 1 and 2 of four, 8 and 16 tiles from its corner),
    // the horse beside them in column 3; the second army faces it from zone 2.
    struct sPlace
    {
        float x, y, facing;
    };
    // Companies enter in the order of their boxes, not of the army's list, so the first here is
    // the second foot company in box 1. Its x is (96 - 8) * 6 + 3 = 531. The other army's front
    // runs the opposite way from x 32, so its middle box is at 32 + 16.
    const sPlace expected[] = {{(96 - 8) * 6 + 3, 32 * 6 + 3, 0.25f},
                               {(96 - 16) * 6 + 3, 32 * 6 + 3, 0.25f},
                               {(96 - 24) * 6 + 3, 32 * 6 + 3, 0.25f},
                               {(32 + 16) * 6 + 3, 96 * 6 + 3, 0.75f}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const cServerBattleCompany& c = *InAddOrder(battle)[i];
        EXPECT_EQ(c.m_Position[0], expected[i].x);
        EXPECT_EQ(c.m_Position[1], expected[i].y);
        EXPECT_EQ(c.m_fFacing, expected[i].facing);
    }
}

TEST_F(CombatTest, AnOpenedCombatsMapTakesTheBattlesZonesAndItsArmiesDeployOnThemByTheirPatterns)
{
    const std::string savedInstall = cFileSystem::InstallFolder();
    // The battle map is read from the staged game files. The cache is dropped after each change of
    // folder, since what it holds was found in the old one.
    cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
    cFileSystem::InvalidateCache();
    ASSERT_TRUE(gGame.m_MapList.initialize());
    ArmyData& a = Army(0, {{"Footmen", 6}, {"Bowmen", 6}, {"Light Cavalry", 6}});
    ArmyData& b = Army(1, {{"Footmen", 6}, {"Footmen", 6}});
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    // The battle is opened through the same message handler as in the game, which loads the combat
    // map and copies the zones, instead of by CreateTacticalBattle alone.
    GetServerGame().ProcessMessageOpenTacticalBattle(combat.GetID(), kAt, -1, "Map\\Battle\\Field01.qxb", nullptr, 0,
                                                     0, 0, 0, 1, 0, 7, 20, true);
    cServerBattle* battle = combat.GetTacticalBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(combat.m_pCombatMap, nullptr);
    ASSERT_EQ(combat.m_pCombatMap->GetWidth(), 128);
    // The combat map's zones are the battle's: the edges first, then the corners.
    for (int32_t z = 0; z < cServerBattle::kDeploymentZones; ++z)
    {
        SCOPED_TRACE(z);
        cDeploymentZone expected;
        battle->GetDeploymentZone(z, expected);
        const cDeploymentZone& got = combat.m_pCombatMap->m_Zones[z / 4][z % 4];
        EXPECT_TRUE(got.m_bEnabled);
        EXPECT_EQ(std::vector<float>(got.m_Start, got.m_Start + 2),
                  std::vector<float>(expected.m_Start, expected.m_Start + 2));
        EXPECT_EQ(std::vector<int32_t>(got.m_Direction, got.m_Direction + 4),
                  std::vector<int32_t>(expected.m_Direction, expected.m_Direction + 4));
    }

    // The first of two armies to arrive is not placed yet, because the placing needs both sides.
    GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID(), a.GetID());
    EXPECT_TRUE(battle->GetCompanies().empty()) << "the last army to join places everybody";
    GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID(), b.GetID());
    ASSERT_EQ(battle->GetCompanies().size(), 5u);
    // Each company entered with its men as units, the knight with his first.
    int32_t units = 0, knights = 0;
    for (const auto& c : battle->GetCompanies())
    {
        units += c->m_iUnitCount;
        knights += c->m_pKnight ? 1 : 0;
    }
    // 18 men in the first army, 12 in the second and the two knights, who count as units of the
    // companies they ride or walk with: 32.
    EXPECT_EQ(units, 3 * 6 + 2 * 6 + 2);
    EXPECT_EQ(knights, 2);
    // The first army in the northern zone facing south, the second in the
    // southern one facing north, their front rows on the zones' inner edges
    // (tile rows 32 and 96); every company on a tile's centre.
    for (const auto& c : battle->GetCompanies())
    {
        SCOPED_TRACE(c->m_iCompanyID);
        // House 0 is the first army; its zone is the one with the small y values.
        const bool first = c->m_iPlayerID == 0;
        EXPECT_EQ(c->m_fFacing, first ? 0.25f : 0.75f);
        const int32_t row = int32_t(c->m_Position[1]) / 6;
        // The second row of a pattern stands 48 units, or 8 tiles, behind the front. So the first
        // army may stand on rows 24 to 32 and the second on 96 to 104.
        EXPECT_TRUE(first ? row <= 32 && row >= 32 - 8 : row >= 96 && row <= 96 + 8) << row;
        // Tiles are 6 wide, so a centre leaves 3 over when x is divided by 6.
        EXPECT_EQ(std::fmod(c->m_Position[0], 6.0f), 3.0f);
    }
    EXPECT_NE(a.GetKnight(0)->GetData().GetCompany(1)->m_LinkedCompanies.front(), nullptr) << "bowmen linked";
    // The maps are deleted while the staged folder is still set; then the folder goes back and the
    // cache is dropped once more.
    gGame.GetMapList().DeleteMaps();
    cFileSystem::SetInstallFolder(savedInstall);
    cFileSystem::InvalidateCache();
}

// At a castle its owner's army mans the castle, whichever side the battle
// names its attacker; the besieger stands in the open before it.
TEST_F(CombatTest, AtACastleItsOwnersArmyMansTheComponentsAndTheBesiegerStandsInTheOpen)
{
    const std::string savedInstall = cFileSystem::InstallFolder();
    cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
    cFileSystem::InvalidateCache();
    ASSERT_TRUE(gGame.m_MapList.initialize());
    // The castle belongs to house 1 in both rounds, while the attacker named in the message
    // changes. The outcome must be the same.
    for (const int32_t attacker : {0, 1})
    {
        SCOPED_TRACE(attacker);
        ArmyData& besieger = Army(0, {{"Footmen", 6}, {"Bowmen", 6}});
        ArmyData& garrison = Army(1, {{"Footmen", 6}});
        Data& combat = NewCombat(Data::KIND_CASTLE, -1);
        besieger.JoinCombat(combat, false);
        garrison.JoinCombat(combat, true);
        GetServerGame().ProcessMessageOpenTacticalBattle(combat.GetID(), kAt, -1, "Map\\Battle\\Field01.qxb", nullptr,
                                                         0, 0, attacker, 0, 1 - attacker, 0, 7, 20, true);
        cServerBattle* battle = combat.GetTacticalBattle();
        ASSERT_NE(battle, nullptr);
        // Owner and gatehouse are set before the armies join, because the last one to join sets
        // off the placing. The combat has no parcel that could supply a castle, so the test gives
        // the battle one.
        battle->m_iCastleOwner = 1;
        cServerBattleCastleComponentPlace gatehouse;
        gatehouse.m_Position[0] = gatehouse.m_Position[1] = 384.0f;
        gatehouse.m_iKind = cServerBattleCastleComponent::kGatehouse;
        gatehouse.m_bGarrison = true;
        battle->m_CastleComponents.push_back(gatehouse);
        GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID(), besieger.GetID());
        GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID(), garrison.GetID());
        int32_t manning = 0, besieging = 0;
        for (const auto& c : battle->GetCompanies())
        {
            // The exact comparison works because a manning company takes the gatehouse's own
            // position. In the open the companies stand on tile centres such as 387, and 384 is a
            // border between tiles.
            const bool atGatehouse = c->m_Position[0] == 384.0f && c->m_Position[1] == 384.0f;
            if (c->m_iPlayerID == 1)
                manning += atGatehouse ? 1 : 0;
            else
                besieging += atGatehouse ? 0 : 1;
        }
        EXPECT_EQ(manning, 1) << "the garrison's company mans the gatehouse";
        EXPECT_EQ(besieging, 2) << "the besieger's companies stand in the open";
    }
    gGame.GetMapList().DeleteMaps();
    cFileSystem::SetInstallFolder(savedInstall);
    cFileSystem::InvalidateCache();
}

TEST_F(CombatTest, AnArmyJoiningTheBattleTakesItsPatternWhileTheBattleStaysEmpty)
{
    ArmyData& a = Army(0, {{"Footmen", 10}, {"Bowmen", 10}});
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    cServerBattle& battle = *combat.CreateTacticalBattle(0, 1, 1, 0);
    GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID(), a.GetID());
    ASSERT_NE(a.GetDeploymentPattern(), nullptr);
    EXPECT_EQ(a.GetDeploymentPattern()->m_iBoxCount, 8);
    // The pattern is kept on the army itself, ready for the placing later; box 2 is the middle of
    // the front row and box 6 that of the row behind.
    EXPECT_EQ(Boxes(*a.GetDeploymentPattern())[2], (std::vector<int32_t>{0, 0, -1})) << "foot in the front middle";
    EXPECT_EQ(Boxes(*a.GetDeploymentPattern())[6], (std::vector<int32_t>{0, 1, -1})) << "bowmen behind";
    EXPECT_TRUE(battle.GetCompanies().empty());
    // Unknown combats and armies change nothing.
    ArmyData& other = Army(1, {{"Footmen", 10}});
    // First a combat that does not exist, then an army that does not. The other army must be left
    // without a pattern by either call.
    GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID() + 1, other.GetID());
    GetServerGame().ProcessMessageArmyJoinsBattle(combat.GetID(), -5);
    EXPECT_EQ(other.GetDeploymentPattern(), nullptr);
}

TEST_F(CombatTest, ASecondTacticalBattleForACombatIsTheFirst)
{
    ArmyData& a = Army(0, {{"Footmen", 5}});
    ArmyData& b = Army(1, {{"Footmen", 5}});
    Data& combat = NewCombat();
    a.JoinCombat(combat, true);
    b.JoinCombat(combat, true);
    cServerBattle* first = combat.CreateTacticalBattle(0, 1, 7, 20);
    // The second call names the sides the other way round and other numbers. It returns the
    // existing battle and none of its arguments may take effect.
    EXPECT_EQ(combat.CreateTacticalBattle(1, 0, 8, 30), first);
    int32_t battles = 0;
    // Walks the server's chain of battles to show that no second one was made beside the first.
    for (const cServerBattle* p = GetServerGame().GetFirstServerBattle(); p; p = p->m_pNext)
        ++battles;
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(first->m_iAttackerPlayerID, 0);
    EXPECT_EQ(combat.m_Participants, (std::vector<int32_t>{0, 1}));
}

// ---------------------------------------------------------------------------
// a network game's combat entering its battle

// The host hands the combat's armies to its battle one at a time in the order
// they came to the combat, which a client's copy of the combat need not share:
// in a network game they enter once the last is handed over, in the order of
// their IDs, on every machine; a single player game lets each enter as it is
// handed over.
TEST_F(CombatTest, InANetworkGameTheArmiesEnterTheBattleInTheOrderOfTheirIDsOnceAllAreHandedOver)
{
    struct sCase
    {
        bool bNetwork;
        std::vector<int32_t> afterFirst, afterSecond;
    };
    cMessageSystemMultiplayerClient network;
    cMessageSystemSinglePlayer single(&GetServerGame());
    // In the lists 0 stands for the army with the lower ID and 1 for the other. Over the network
    // nobody has entered after the first hand-over, then both enter as 0, 1. In single player they
    // enter as they come: 1, then 0.
    for (const sCase& c : {sCase{true, {}, {0, 1}}, sCase{false, {1}, {1, 0}}})
    {
        SCOPED_TRACE(c.bNetwork ? "network game" : "single player");
        // The second army (the higher ID) comes to the combat first.
        ArmyData& low = Army(0, {{"Footmen", 5}});
        ArmyData& high = Army(1, {{"Footmen", 5}});
        const int32_t ids[2] = {low.GetID(), high.GetID()};
        Data& combat = NewCombat();
        // Joining in the order opposite to the IDs is what tells the two rules apart; in the same
        // order both would give 0, 1.
        high.JoinCombat(combat, true);
        low.JoinCombat(combat, true);
        combat.CreateTacticalBattle(0, 1, 1, GetServerGame().m_iTick + 20);
        cServerResourceBattleObject& object = *Registry().GetCombatObject(combat.GetID());
        cMessageSystem& messages = c.bNetwork ? static_cast<cMessageSystem&>(network) : single;
        // Reads the list of armies that have entered and turns each ID into 0 or 1. An army that
        // is neither shows as -1.
        auto entered = [&] {
            std::vector<int32_t> order;
            for (int32_t i = 0; i < object.m_DeployedArmies.Count(); ++i)
                order.push_back(object.m_DeployedArmies[i] == ids[0] ? 0 : object.m_DeployedArmies[i] == ids[1] ? 1 : -1);
            return order;
        };
        std::vector<std::vector<int32_t>> seen;
        for (int32_t i = 0; i < combat.GetArmyCount(); ++i)
        {
            ArmyData& army = *combat.GetArmy(i);
            // Stands in for the combat AI, which would hand the armies over one by one. The army
            // is marked before its message goes out, because in a network game the entry waits
            // until the last one is handed over.
            army.m_uFlags |= Data::ARMY_ATTACKING | Data::ARMY_HANDED_TO_BATTLE;
            messages.GameServerMessageArmyLeavesCombat(army.GetID(), combat.GetID());
            // A snapshot after each hand-over, so that the time of entry is tested as well as the
            // order.
            seen.push_back(entered());
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], c.afterFirst);
        EXPECT_EQ(seen[1], c.afterSecond);
        // A client's copy that opens the battle from the host's message: the
        // same order, and an army already in is not entered again.
        cMessageSystemMultiplayer::DeployCombatArmies(combat.GetID());
        EXPECT_EQ(entered(), c.afterSecond);
    }
}
}  // namespace

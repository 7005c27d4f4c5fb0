// The unit AIs: whom a soldier, a leader and a knight go for, which enemy
// comes first, when a ranged company stops to shoot, when a routing company
// rests, routs again or surrenders, and when a leader starts no charge.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "BattleOnGrid.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"

namespace
{
// Small battles are set up by hand and single AI steps called on them, mostly with distances just
// on either side of a limit. A test places companies through Company(), sets their state, target
// or path directly, calls one AI method and reads the outcome from the unit data, the company's
// state or its path. The players, the tuning and the trig tables must be ready before that, which
// SetUp sees to. Tests that run through a table of cases delete the companies after each case,
// since the searches would otherwise find enemies left from the one before.
class UnitAITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        BuildTrigTables();
        m_pBattle = MakeBattleOnGrid(0, 1);
        // The tuning is a global, so each test starts from its defaults. TakeReachSquares() has to
        // come after the assignment, which overwrites the whole struct.
        g_UnitAITuning = cUnitAITuning{};
        g_UnitAITuning.TakeReachSquares();
    }
    void TearDown() override
    {
        EndBattleOnGrid(m_pBattle);
        GetPlayerList().Clear();
    }
    const cUnitType* Type(int32_t basicType, int32_t range)
    {
        // Each type has its own allocation, so the pointers handed to the companies stay valid
        // when the vector grows.
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_Stats.m_iBasicType = basicType;
        t.m_Stats.m_iRange = range;
        return &t;
    }
    // A company of the player whose units stand at the points; the first
    // one leads.
    cServerBattleCompany* Company(int32_t player, std::vector<cVector2f> at, int32_t range = 0,
                                  int32_t basicType = BASIC_HEAVY_INFANTRY)
    {
        // Each company gets a type of its own, so a range set for one does not reach another.
        return CompanyAtPoints(*m_pBattle, player, Type(basicType, range), at, 100);
    }
    static cServerBattleUnit* Nth(cServerBattleCompany* c, int32_t n)
    {
        // Walks the company's linked list from its first unit, which is number 0. The answer is
        // null when the company has too few units.
        cServerBattleUnit* u = c->GetFirstUnit();
        while (u && n-- > 0)
            u = u->m_pNextInCompany;
        return u;
    }
    static cServerBattleUnitAI* AI(cServerBattleUnit* u) { return u->GetUnitAI(); }

    std::unique_ptr<cServerBattle> m_pBattle;
    std::vector<std::unique_ptr<cUnitType>> m_Types;
};
}  // namespace

TEST_F(UnitAITest, EachUnitGetsTheAIOfItsRole)
{
    cServerBattleCompany* foot = Company(0, {{100, 100}, {103, 100}});
    cServerBattleCompany* archers = Company(0, {{150, 100}, {153, 100}}, 100, BASIC_MISSILE);
    cServerBattleCompany* oil = Company(1, {{200, 100}, {203, 100}}, 0, BASIC_CAULDRON);
    EXPECT_NE(dynamic_cast<cServerBattleLeaderUnitAI*>(AI(foot->GetLeader())), nullptr);
    // A dynamic_cast would also accept the leader's AI, which derives from this class. Comparing
    // the type ids demands the plain soldier's AI itself.
    EXPECT_EQ(typeid(*AI(Nth(foot, 1))), typeid(cServerBattleUnitAI));
    EXPECT_NE(dynamic_cast<cServerBattleRangedLeaderUnitAI*>(AI(archers->GetLeader())), nullptr);
    EXPECT_NE(dynamic_cast<cServerBattleRangedUnitAI*>(AI(Nth(archers, 1))), nullptr);
    EXPECT_NE(dynamic_cast<cServerBattleCauldronLeaderUnitAI*>(AI(oil->GetLeader())), nullptr);
    EXPECT_NE(dynamic_cast<cServerBattleCauldronUnitAI*>(AI(Nth(oil, 1))), nullptr);
    // A new leader: the old one becomes a soldier again, each at the end of
    // its tick.
    foot->SetLeader(Nth(foot, 1));
    // SetLeader() does not exchange the AIs at once: the old leader still has his until his own
    // Tick().
    EXPECT_NE(dynamic_cast<cServerBattleLeaderUnitAI*>(AI(Nth(foot, 0))), nullptr);
    Nth(foot, 0)->Tick();
    Nth(foot, 1)->Tick();
    EXPECT_NE(dynamic_cast<cServerBattleLeaderUnitAI*>(AI(Nth(foot, 1))), nullptr);
    EXPECT_EQ(typeid(*AI(Nth(foot, 0))), typeid(cServerBattleUnitAI));
}

TEST_F(UnitAITest, ASoldierGoesFifteenFeetFromItsPlaceALeaderFiftyOrAHundredWhenTheEnemyIsClose)
{
    struct sCase
    {
        const char* what;
        bool leader;
        cVector2f enemy;  // the unit stands at (100, 100); the point searched from is (100, 150)
        bool found;
    };
    // The last two cases are measured from two points. An enemy at (114, 101) is about 51 feet
    // from (100, 150), beyond the fifty, but only 14 from the leader, so the wider limit holds and
    // it is found. At (120, 101) it is 20 feet from the leader, no longer close, and the fifty
    // rules it out at about 53.
    const sCase cases[] = {
        {"a soldier: 14 feet from its place", false, {100, 164}, true},
        {"a soldier: 16 feet from its place", false, {100, 166}, false},
        {"a leader: 49 feet from its point", true, {100, 199}, true},
        {"a leader: 51 feet from its point, far from the leader", true, {100, 201}, false},
        {"a leader: 51 feet from its point, 14 feet from the leader", true, {114, 101}, true},
        {"a leader: 53 feet from its point, 20 feet from the leader", true, {120, 101}, false},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cServerBattleCompany* own = Company(0, {{100, 100}, {130, 130}});
        cServerBattleCompany* enemy = Company(1, {c.enemy});
        cServerBattleUnit* unit = c.leader ? own->GetLeader() : Nth(own, 1);
        // Company() put the soldier at (130, 130). He is moved to the leader's point so that both
        // kinds of case are measured from the same spot.
        if (!c.leader)
            unit->GetData()->SetPosition({100, 100});
        // The soldier was moved by hand, so the company's bounds are worked out anew before the
        // search.
        own->UpdateBounds();
        EXPECT_EQ(AI(unit)->FindMeleeTarget({100, 150}), c.found ? enemy->GetLeader() : nullptr);
        m_pBattle->DeleteAllCompanies();
    }
}

TEST_F(UnitAITest, AnEnemyFightingThisUnitComesFirstThenAFreeOneAndAHoldingCompanyPicksNone)
{
    cServerBattleCompany* own = Company(0, {{100, 100}, {120, 100}});
    // The enemies stand 4, 6 and 8 feet away, in the opposite order to their rank, so a search by
    // distance alone would fail the first two checks.
    cServerBattleCompany* enemies = Company(1, {{100, 104}, {100, 106}, {100, 108}});
    cServerBattleUnit* unit = own->GetLeader();
    cServerBattleUnit* near = Nth(enemies, 0);   // fights somebody else
    cServerBattleUnit* free = Nth(enemies, 1);   // fights nobody
    cServerBattleUnit* mine = Nth(enemies, 2);   // fights this unit
    near->GetUnitData()->SetMeleeTarget(Nth(own, 1));
    mine->GetUnitData()->SetMeleeTarget(unit);
    EXPECT_EQ(AI(unit)->FindMeleeTarget({100, 100}), mine);
    // Each change takes away the reason for the last pick: once this enemy fights another unit,
    // the free one at 6 feet wins. When that one is busy as well, all three rank alike and the
    // distance of 4 feet decides.
    mine->GetUnitData()->SetMeleeTarget(Nth(own, 1));
    EXPECT_EQ(AI(unit)->FindMeleeTarget({100, 100}), free);
    free->GetUnitData()->SetMeleeTarget(Nth(own, 1));
    EXPECT_EQ(AI(unit)->FindMeleeTarget({100, 100}), near) << "then the nearest";
    own->SetHoldFlag(true);
    EXPECT_EQ(AI(unit)->FindMeleeTarget({100, 100}), nullptr);
    // The hold flag is still set here, and this search finds its target all the same.
    EXPECT_EQ(AI(unit)->FindTargetWithin(20.0f), near) << "only the search in reach of the place holds back";
}

TEST_F(UnitAITest, ARangedCompanyStopsAtThreeQuartersOfItsRangeAndShootsOnWithinTheFullRange)
{
    cServerBattleCompany* archers = Company(0, {{100, 100}}, 100, BASIC_MISSILE);
    cServerBattleCompany* target = Company(1, {{100, 300}});
    archers->m_iState = cServerBattleCompany::STATE_ATTACKING_COMPANY;
    archers->m_pTargetCompany = target;
    cServerBattleUnitData& leader = *archers->GetLeader()->GetUnitData();
    auto* ai = AI(archers->GetLeader());
    // The steps run on the same company and depend on their order. With a range of 100, three
    // quarters is 75: 80 feet is too far, and 74 stops the company. At 95 it goes on shooting only
    // because it was already in position, and 101 ends that.
    struct sStep
    {
        float targetY;
        bool inPosition;
        bool pathKept;
    };
    // The leader stands at y 100; a path stands for the company's march.
    const sStep steps[] = {
        {180, false, true},  // 80 feet: beyond three quarters
        {174, true, false},  // 74 feet: it stops
        {195, true, true},   // 95 feet: it shoots on
        {201, false, true},  // beyond the range: on again
    };
    for (const sStep& s : steps)
    {
        SCOPED_TRACE(s.targetY);
        // Stopping drops the path, so each step lays a new one. Otherwise the check for a kept
        // path would fail after the second step.
        archers->m_pPath->SetDestination(std::array<float, 2>{100, 400}.data(), nullptr);
        archers->m_pPath->ResizeWaypoints(2, false);
        target->GetLeader()->GetData()->SetPosition({100, s.targetY});
        EXPECT_FALSE(ai->AttackCompanyStep());
        EXPECT_EQ(leader.m_uPositionFlag != 0, s.inPosition);
        EXPECT_EQ(archers->m_pPath->HasDestination(), s.pathKept);
    }
}

TEST_F(UnitAITest, ARoutingCompanyRestsClearOfEnemiesAndRoutsAgainWhenOneComesNear)
{
    // The distance that ends a rest grows with the enemy's range: at 60 feet an enemy without
    // range leaves the company resting, while one with a range of 20 sets it running. Without
    // range, the limit lies between 45 and 60 feet. In the corner case the leader is 14 feet from
    // two edges, and the enemy stands on the side toward the open field.
    struct sCase
    {
        const char* what;
        int32_t state;
        cVector2f leader;
        cVector2f enemy;
        int32_t enemyRange;
        int32_t after;
    };
    // The field is 384 feet square.
    const sCase cases[] = {
        {"routing, the enemy 160 feet away", cServerBattleCompany::STATE_ROUTING, {150, 150}, {150, 310}, 0,
         cServerBattleCompany::STATE_RESTING},
        {"resting, the enemy 60 feet away", cServerBattleCompany::STATE_RESTING, {150, 150}, {150, 210}, 0,
         cServerBattleCompany::STATE_RESTING},
        {"resting, an archer 60 feet away with a range of 20", cServerBattleCompany::STATE_RESTING, {150, 150},
         {150, 210}, 20, cServerBattleCompany::STATE_ROUTING},
        {"resting, the enemy 45 feet away", cServerBattleCompany::STATE_RESTING, {150, 150}, {150, 195}, 0,
         cServerBattleCompany::STATE_ROUTING},
        // Driven into the corner: all five ways out lie off the field.
        {"routing into the corner", cServerBattleCompany::STATE_ROUTING, {370, 370}, {340, 340}, 0,
         cServerBattleCompany::STATE_SURRENDERED},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cServerBattleCompany* own = Company(0, {c.leader, {c.leader.x - 3, c.leader.y}});
        Company(1, {c.enemy}, c.enemyRange);
        own->m_iState = c.state;
        // The goal starts at the leader's own place and is passed to LeaderTarget() together with
        // the facing. What is checked afterwards is the company's state and path, not these two.
        cVector2f goal = c.leader;
        cFixed facing;
        AI(own->GetLeader())->LeaderTarget(goal, facing);
        EXPECT_EQ(own->m_iState, c.after);
        if (c.after == cServerBattleCompany::STATE_ROUTING)
        {
            // It runs away from the enemy (toward smaller y here).
            EXPECT_NE(own->GetLeader()->GetUnitData()->m_uPositionFlag, 0);
            // A fatal check, so that the destination is read only when there is a path.
            ASSERT_GT(own->m_pPath->GetWaypointCount(), 0);
            EXPECT_LT(own->m_pPath->GetDestination()[1], c.leader.y);
        }
        m_pBattle->DeleteAllCompanies();
    }
}

TEST_F(UnitAITest, ALeaderWithinEighteenFeetOfTheTargetsLeaderStartsNoCharge)
{
    // The limit itself counts as near: at 17 and 18 feet the leader does not run, at 19 he does.
    for (const float distance : {17.0f, 18.0f, 19.0f})
    {
        SCOPED_TRACE(distance);
        cServerBattleCompany* own = Company(0, {{100, 100}, {103, 100}});
        cServerBattleCompany* target = Company(1, {{100, 100 + distance}});
        own->m_iState = cServerBattleCompany::STATE_ATTACKING_COMPANY;
        own->m_pTargetCompany = target;
        // The charge is ready but has not begun, which leaves the distance to decide.
        own->m_bChargeArmed = true;
        own->m_bCharging = false;
        cServerBattleUnitData& leader = *own->GetLeader()->GetUnitData();
        AI(own->GetLeader())->UpdateRun();
        EXPECT_EQ(leader.IsRunning(), distance > 18.0f);
        if (distance > 18.0f)
        {
            EXPECT_EQ(own->m_vChargeLastPos[1], 100.0f) << "the charge starts where the leader stands";
            // The soldiers run with their leader.
            AI(Nth(own, 1))->UpdateRun();
            EXPECT_TRUE(Nth(own, 1)->GetUnitData()->IsRunning());
        }
        m_pBattle->DeleteAllCompanies();
    }
}

TEST_F(UnitAITest, ACauldronPoursWhenAnEnemyStandsWithinFourFifthsOfTheSplash)
{
    // The splash reaches 18 feet: the pour starts for an enemy within 14.4.
    for (const float distance : {14.0f, 14.3f, 14.5f})
    {
        SCOPED_TRACE(distance);
        cServerBattleCompany* oil = Company(0, {{100, 100}, {140, 140}}, 0, BASIC_CAULDRON);
        Company(1, {{100, 100 + distance}});
        cServerBattleUnit* cauldron = Nth(oil, 1);
        // The cauldron is the second unit, placed at (140, 140). Moved here, it stands at the
        // given distance from the enemy.
        cauldron->GetData()->SetPosition({100, 100});
        AI(cauldron)->Think();
        // A pour that has just started shows as -30; a timer left at 0 means none was started.
        EXPECT_EQ(cauldron->GetUnitData()->m_iOilTimer, distance <= 14.4f ? -30 : 0);
        // A pour under way or cooling down starts no other.
        cauldron->GetUnitData()->m_iOilTimer = 5;
        // In the first two cases the enemy is still within reach, so it is the running timer that
        // holds back a second pour. The value stays at 5, as Think() does not count it down.
        AI(cauldron)->Think();
        EXPECT_EQ(cauldron->GetUnitData()->m_iOilTimer, 5);
        m_pBattle->DeleteAllCompanies();
    }
}

TEST_F(UnitAITest, ASoldierWithoutAUnitToFollowStaysAndOneWithItKeepsItsOffsetBehindIt)
{
    cServerBattleCompany* own = Company(0, {{100, 100}, {90, 100}});
    cServerBattleUnit* soldier = Nth(own, 1);
    cServerBattleUnitData& data = *soldier->GetUnitData();
    cVector2f goal;
    cFixed facing;
    // This slot has neither a unit nor a slot to follow, so the goal is the soldier's own place,
    // (90, 100).
    cFormationSlot lone;
    data.m_pFormationSlot = &lone;
    AI(soldier)->GetSlotTarget(goal, facing);
    EXPECT_EQ(goal.x, 90.0f);
    EXPECT_EQ(goal.y, 100.0f);
    // Following the leader's slot from 4 feet behind and 2 to the side, the
    // company facing along x.
    cFormationSlot ahead;
    ahead.m_pUnit = own->GetLeader();
    cFormationSlot mine;
    mine.m_pFollowedSlot = &ahead;
    // The offset is taken along the company's facing. With an angle of zero it is added as it
    // stands to the leader's place: (100 - 4, 100 + 2) gives (96, 102).
    mine.m_fOffsetX = -4.0f;
    mine.m_fOffsetY = 2.0f;
    data.m_pFormationSlot = &mine;
    own->m_fxFacing = cFixed();
    own->m_bArrived = true;
    AI(soldier)->GetSlotTarget(goal, facing);
    EXPECT_NEAR(goal.x, 96.0f, 1e-3);
    EXPECT_NEAR(goal.y, 102.0f, 1e-3);
    EXPECT_EQ(facing, own->m_fxFacing);
    // The slots are locals of this test, while the unit lives on until TearDown, so it must not
    // keep a pointer to them.
    data.m_pFormationSlot = nullptr;
}

TEST_F(UnitAITest, ARamAdvancingOnItsGateDrivesAtItWhereItWouldElseFollowThePath)
{
    auto* gatehouse = PlacedPiece(*m_pBattle, new cServerBattleCastleComponentGatehouse(90, 1), 150.0f, 200.0f);
    auto* gate = PlacedPiece(*m_pBattle, new cServerBattleCastleComponentGate(91, cServerBattleCastleComponent::kGate),
                             150.0f, 200.0f);
    // The gate and its gatehouse are linked by hand in both directions.
    gatehouse->m_pGate = gate;
    gate->m_pGatehouse = gatehouse;
    // The ram must face the gate, so its expected facing is half a turn from the gate's: 0x4000 +
    // 0x8000 = 0xC000.
    gate->GetData()->m_Facing = cFixed::FromRaw(0x4000);
    struct sCase
    {
        const char* what;
        bool advancing;
        cVector2f goal;
        cFixed facing;
    };
    // The two cases differ only in the advancing flag. With it the goal is the gate's own place,
    // (150, 200); without it the goal is the next waypoint, (100, 160), though the company has the
    // same order and path.
    const sCase cases[] = {
        {"advancing: at the gate, facing it", true, {150, 200}, cFixed::FromRaw(0xC000)},
        {"not yet: along the path", false, {100, 160}, cFixed()},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cServerBattleCompany* rams = Company(0, {{100, 100}}, 0, BASIC_RAM);
        rams->m_iState = cServerBattleCompany::STATE_ATTACKING_OBJECT;
        rams->m_pOrderObject = gate;
        rams->m_fxFacing = cFixed();
        // A path on toward the gate, its next waypoint 60 feet ahead.
        rams->m_pPath->SetDestination(std::array<float, 2>{150, 190}.data(), gate);
        rams->m_pPath->ResizeWaypoints(3, false);
        rams->m_pPath->GetWaypoint(0) = {100, 100, 30};
        rams->m_pPath->GetWaypoint(1) = {100, 160, 30};
        rams->m_pPath->GetWaypoint(2) = {150, 190, 30};
        // Called once the waypoints are filled in. It sets the company heading for waypoint 1,
        // since waypoint 0 is where it already stands.
        rams->ResetPathProgress();
        cServerBattleUnitData& ram = *rams->GetLeader()->GetUnitData();
        ram.SetFlagA(cServerBattleUnitData::FLAGA_RAM_ADVANCING, c.advancing);
        AI(rams->GetLeader())->Think();
        EXPECT_NEAR(ram.m_GoalPosition[0], c.goal.x, 0.01f);
        EXPECT_NEAR(ram.m_GoalPosition[1], c.goal.y, 0.01f);
        // The facing is compared only for the advancing ram; the value in the other row is not
        // used.
        if (c.advancing)
        {
            EXPECT_EQ(ram.m_GoalFacing, c.facing);
        }
        m_pBattle->DeleteAllCompanies();
    }
}

TEST_F(UnitAITest, ALeaderAtTheWaypointItHeadsForTakesTheCompanyOnToTheNext)
{
    cServerBattleCompany* own = Company(0, {{100, 100}});
    own->m_pPath->SetDestination(std::array<float, 2>{100, 200}.data(), nullptr);
    own->m_pPath->ResizeWaypoints(3, false);
    own->m_pPath->GetWaypoint(0) = {100, 100, 30};
    own->m_pPath->GetWaypoint(1) = {100, 150, 30};
    own->m_pPath->GetWaypoint(2) = {100, 200, 30};
    own->ResetPathProgress();
    // The checks below count on this start: waypoint 0 is the leader's own place, so the march
    // begins toward number 1.
    ASSERT_EQ(own->m_iWaypoint, 1);
    cServerBattleUnitData& leader = *own->GetLeader()->GetUnitData();
    AI(own->GetLeader())->Think();
    EXPECT_EQ(own->m_iWaypoint, 1) << "on the way";
    EXPECT_EQ(leader.m_GoalPosition[1], 150.0f);
    // Half a foot short of the waypoint at y 150, which is inside the 0.6 feet that count as
    // reached.
    leader.SetPosition({100, 149.5f});
    AI(own->GetLeader())->Think();
    EXPECT_EQ(own->m_iWaypoint, 2) << "within 0.6 feet of it";
    // The new leg runs from (100, 150) to (100, 200), straight along y, which is a quarter turn
    // from x: 0x4000.
    EXPECT_EQ(own->m_fxFacing, cFixed::FromRaw(0x4000)) << "along the new leg";
}

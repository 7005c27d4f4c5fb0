// The data half of battle units: damage and death, targets and their
// counters, hits in flight, speed over the terrain, set-up formations, the
// cauldron's oil and the units' tuning commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cBattleCombatTuning.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattleTuning.h"
#include "battle/cCompanyPath.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cServerBattleUnitDataTuning.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "resource/cServerResourceBattleData.h"
#include "shell/GameOperatorTable.h"

namespace
{
using D = cServerBattleUnitData;

// A unit AI that counts the enemies its unit killed.
class cKillCountingAI : public cServerBattleUnitAI
{
public:
    // Left empty so that a unit's state changes just by the calls a test makes on it.
    void Think() override {}
    void OnKilledEnemy(cServerBattleGameObject*) override { ++m_iKills; }
    int32_t m_iKills = 0;
};

// Builds a small battle by hand, without scenario or shipped unit types. The expected speeds, hit
// points and reload times below all follow from the stats set here, so changing one of them means
// recomputing the tables.
class BattleUnitDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Walking at 2 and running at 3 are the bases of every expected speed: a ram's advance of
        // 4.0, for example, is twice the walk.
        m_Type.m_Stats.m_fRadius = 1.0f;
        m_Type.m_Stats.m_fWalkSpeed = 2.0f;
        m_Type.m_Stats.m_fRunSpeed = 3.0f;
        m_Type.m_Stats.m_iBasicType = BASIC_LIGHT_INFANTRY;
        // Cells are 6 feet wide, so 64 of them make a field of 384 feet a side. The grid has to be
        // there before units are placed, since setting a position is checked against the field's
        // edge.
        m_Battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    }
    void TearDown() override
    {
        // Some tests change these globals through script commands; fresh defaults keep the changes
        // from reaching the next test.
        g_UnitDataTuning = cUnitDataTuning();
        g_BattleCombatTuning = cBattleCombatTuning();
    }
    cServerBattleCompany* Company(int32_t player = 0) { return m_Battle.AddCompany(player); }
    // A unit of the company at (x, y) with 10 hit points, of the test's type
    // unless another is given.
    cServerBattleUnit* Unit(cServerBattleCompany* c, float x, float y, const cUnitType* type = nullptr)
    {
        auto* u = new cServerBattleUnit;
        u->m_pBattle = &m_Battle;
        // The unit is given the type's address, so a type passed in must stay alive while the unit
        // still uses it.
        u->SetUnitType(type ? type : &m_Type);
        u->SetData(new cServerBattleUnitData);
        u->SetAI(new cKillCountingAI);
        // The company link is made by hand here, and the list and the count below are kept by hand
        // with it. A death takes one off that count, so a unit left out of it would throw the
        // checks off.
        u->m_pServerCompany = c;
        D* d = u->GetUnitData();
        d->SetPosition(cVector2f(x, y));
        // This gives the maximum as well as the current value. Tests that later write m_HitPoints
        // directly still rely on a maximum of 10, for healing and for the quarter below which an
        // engine counts as badly damaged.
        d->SetHitPoints(cFixed::FromInt(10));
        // Units are put in at the front, so the last one made is the company's first unit.
        u->m_pNextInCompany = c->m_pFirstUnit;
        c->m_pFirstUnit = u;
        ++c->m_iUnitCount;
        m_Battle.AddObjectToMasterList(u);
        m_Battle.AddUnit(u);
        return u;
    }
    // Walks the battle's own list instead of asking the unit, so it shows whether a death really
    // unlinked it.
    bool OnUnitList(const cServerBattleUnit* unit) const
    {
        for (const cServerBattleUnit* u = m_Battle.GetFirstUnit(); u; u = u->m_pNextUnit)
            if (u == unit)
                return true;
        return false;
    }
    // The cast is unchecked: it holds just for units made by Unit() whose AI has not been replaced
    // since.
    static int32_t Kills(const cServerBattleUnit* u) { return static_cast<cKillCountingAI*>(u->GetUnitAI())->m_iKills; }

    // Declared before m_Battle and therefore destroyed after it, so the address handed to the
    // units outlives the battle.
    cUnitType m_Type;
    cServerBattle m_Battle{1, 0, 5, 0, 1};
};
}  // namespace

// Each case hits a new unit once and then checks every trace a death leaves: return value, hit
// points, cause, unit list, company count and the killer's AI. A hit that does not kill must leave
// all but the hit points as they were.
TEST_F(BattleUnitDataTest, DamageKillsAtExactlyZeroWithTheCauseOfItsKindAndNothingHurtsTheFallen)
{
    struct Case
    {
        const char* name;
        int32_t hitPoints;
        cFixed amount;
        int32_t kind;
        bool invulnerable;
        bool killed;
        // Compared as raw fixed-point values, so a remainder of a single raw unit counts as alive.
        cFixed after;
        // 10 is what a unit that has not died reads, and also what a kind without a cause of its
        // own gives: kind 42 kills and still leaves 10.
        int32_t cause;
    } cases[] = {
        {"one short of death", 10, cFixed::FromInt(9), 2, false, false, cFixed::FromInt(1), 10},
        {"a raw unit short", 10, cFixed::FromRaw(cFixed::FromInt(10).raw - 1), 2, false, false, cFixed::FromRaw(1), 10},
        {"exactly to 0, melee", 10, cFixed::FromInt(10), 2, false, true, cFixed(), 0},
        {"past 0, in flight", 10, cFixed::FromInt(25), 5, false, true, cFixed(), 2},
        {"kind 4", 10, cFixed::FromInt(10), 4, false, true, cFixed(), 1},
        {"an unknown kind", 10, cFixed::FromInt(10), 42, false, true, cFixed(), 10},
        {"already at 0", 0, cFixed::FromInt(5), 2, false, false, cFixed(), 10},
        {"invulnerable gets its maximum back", 10, cFixed::FromInt(30), 2, true, false, cFixed::FromInt(10), 10},
    };
    // All victims join this one company and the survivors stay in it, so the count carries over
    // from case to case.
    cServerBattleCompany* mine = Company(0);
    cServerBattleUnit* killer = Unit(Company(1), 50, 50);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        cServerBattleUnit* u = Unit(mine, 30, 30);
        D* d = u->GetUnitData();
        d->m_HitPoints = cFixed::FromInt(k.hitPoints);
        if (k.invulnerable)
        {
            // Lowered to 4 first, so that the rise to the maximum of 10 can come from nothing but
            // the switch.
            d->m_HitPoints = cFixed::FromInt(4);
            d->ToggleInvulnerable();
            ASSERT_TRUE(d->IsInvulnerable());
            EXPECT_EQ(d->m_HitPoints.raw, d->m_MaxHitPoints.raw) << "the switch heals";
            d->m_HitPoints = cFixed::FromInt(k.hitPoints);
        }
        // Read before the hit because both numbers carry over from earlier cases; the checks look
        // at the change, not at a total.
        const int32_t count = mine->m_iUnitCount, kills = Kills(killer);
        // True means that this very hit killed. A unit already at 0 gives false, so a killer is
        // not credited twice.
        EXPECT_EQ(d->TakeDamage(killer, k.amount, k.kind), k.killed);
        EXPECT_EQ(d->m_HitPoints.raw, k.after.raw);
        // Death is a state of its own, not a reading of the hit points: the unit that starts at 0
        // never went through dying, so it is not dead and stays on the unit list.
        EXPECT_EQ(d->IsDead(), k.killed);
        EXPECT_EQ(d->m_iDeathCause, k.cause);
        EXPECT_EQ(OnUnitList(u), !k.killed) << "the dead leave the battle's unit list";
        EXPECT_EQ(mine->m_iUnitCount, count - (k.killed ? 1 : 0)) << "the company heard of it";
        EXPECT_EQ(Kills(killer), kills + (k.killed ? 1 : 0)) << "the killer's AI was told";
        if (k.killed)
        {
            // The new AI is pending and not yet in place, so it is looked for with GetPendingAI()
            // and not with GetUnitAI().
            EXPECT_NE(dynamic_cast<cServerBattleDeadUnitAI*>(u->GetPendingAI()), nullptr) << "the dead unit AI waits";
        }
        if (k.invulnerable)
        {
            d->ToggleInvulnerable();
            EXPECT_FALSE(d->IsInvulnerable());
        }
    }
}

TEST_F(BattleUnitDataTest, AUnitPushedOffTheFieldDiesWithCauseFourAndNoKillerWhileInAContainerItMayStandAnywhere)
{
    cServerBattleCompany* c = Company();
    cServerBattleUnit* u = Unit(c, 10, 10);
    D* d = u->GetUnitData();
    // 383.9 / 6 is 63.98, which falls in the last cell, 63; 384 / 6 is 64, one past it.
    d->SetPosition(cVector2f(383.9f, 20.0f));
    EXPECT_FALSE(d->IsDead()) << "still on the 64-cell grid";
    d->SetPosition(cVector2f(384.0f, 20.0f));
    EXPECT_TRUE(d->IsDead());
    EXPECT_EQ(d->m_iDeathCause, 4);
    EXPECT_EQ(d->m_Position[0], 383.9f) << "the point off the field is not stored";
    EXPECT_EQ(c->m_iUnitCount, 0);
    EXPECT_FALSE(OnUnitList(u));

    // A unit in a container is carried wherever its container goes.
    cServerBattleUnitWithContainer tower;
    cServerBattleUnit* passenger = Unit(c, 10, 10);
    // The link is set directly, without PlaceInContainer. That is enough here, as the link alone
    // decides whether the edge of the field counts.
    passenger->m_pContainerLink = tower.GetContainer();
    passenger->GetUnitData()->SetPosition(cVector2f(-5.0f, 20.0f));
    EXPECT_FALSE(passenger->GetUnitData()->IsDead());
    EXPECT_EQ(passenger->GetUnitData()->m_Position[0], -5.0f);
    // The tower is a local and goes at the end of the test while the passenger is still in the
    // battle, so the link must not be left pointing at it.
    passenger->m_pContainerLink = nullptr;
}

// Three counters have to move together whenever a target changes: the attackers on the target
// unit, the battle's cell for this pair of companies, and the total aimed at the target's company.
// A change that raises one without lowering the old one shows up as a count left behind.
TEST_F(BattleUnitDataTest, TargetsKeepTheCountersOfTheTargetAndTheBattleAndANewRangedTargetDropsTheHitsInFlight)
{
    m_Battle.m_bStarted = true;  // companies joining now get their targeting counters
    cServerBattleCompany* mine = Company(0);
    // Both enemy companies belong to the same player but have separate counters, so moving from a
    // to b must change two cells.
    cServerBattleCompany* theirs = Company(1);
    cServerBattleCompany* others = Company(1);
    cServerBattleUnit* u = Unit(mine, 10, 10);
    cServerBattleUnit* a = Unit(theirs, 20, 10);
    cServerBattleUnit* b = Unit(others, 30, 10);
    D* d = u->GetUnitData();
    const int32_t me = mine->GetCompanyID(), ta = theirs->GetCompanyID(), tb = others->GetCompanyID();
    ASSERT_NE(m_Battle.TargetingCell(me, ta), nullptr);

    d->SetMeleeTarget(a);
    EXPECT_EQ(a->GetData()->m_iMeleeAttackers, 1);
    EXPECT_EQ(*m_Battle.TargetingCell(me, ta), 1);
    EXPECT_EQ(*m_Battle.TargetedCount(ta), 1);
    // The old target is given back and the new one counted in a single call; the caller does not
    // clear the target first.
    d->SetMeleeTarget(b);
    EXPECT_EQ(a->GetData()->m_iMeleeAttackers, 0);
    EXPECT_EQ(*m_Battle.TargetingCell(me, ta), 0);
    EXPECT_EQ(*m_Battle.TargetedCount(ta), 0);
    EXPECT_EQ(b->GetData()->m_iMeleeAttackers, 1);
    EXPECT_EQ(*m_Battle.TargetingCell(me, tb), 1);
    // Taking itself as target still has to release b, but adds nothing to its own counters.
    d->SetMeleeTarget(u);
    EXPECT_EQ(d->m_iMeleeAttackers, 0) << "the unit itself as target is not counted";
    EXPECT_EQ(*m_Battle.TargetedCount(me), 0);
    EXPECT_EQ(b->GetData()->m_iMeleeAttackers, 0);
    d->SetMeleeTarget(nullptr);
    EXPECT_EQ(d->m_iMeleeAttackers, 0);

    d->SetRangedTarget(a);
    EXPECT_EQ(a->GetData()->m_iRangedAttackers, 1);
    // Melee and ranged targets share this cell, which is why the melee target was cleared before
    // this part.
    EXPECT_EQ(*m_Battle.TargetingCell(me, ta), 1);
    ASSERT_TRUE(d->QueueHit(a, cFixed::FromInt(3)));
    // Both countdowns get values other than 0 so that the reset by the new target can be seen.
    d->m_iFlightCountdown = 5;
    d->m_iReloadCountdown = 9;
    d->SetRangedTarget(b);
    EXPECT_EQ(a->GetData()->m_iRangedAttackers, 0);
    EXPECT_EQ(*m_Battle.TargetingCell(me, ta), 0);
    EXPECT_EQ(b->GetData()->m_iRangedAttackers, 1);
    EXPECT_EQ(d->m_iHitCount, 0) << "the hits toward the old target are dropped";
    EXPECT_EQ(d->m_pHitVictims[0], nullptr);
    EXPECT_EQ(d->m_iFlightCountdown, 0);
    EXPECT_EQ(d->m_iReloadCountdown, 0);

    // Its death takes both targets back.
    d->SetMeleeTarget(a);
    // At this point the unit holds a as melee target and b as ranged target, in different
    // companies, so each of the two cells has one count to give back.
    d->Die(nullptr, 2, true);
    EXPECT_EQ(a->GetData()->m_iMeleeAttackers, 0);
    EXPECT_EQ(b->GetData()->m_iRangedAttackers, 0);
    EXPECT_EQ(*m_Battle.TargetingCell(me, ta), 0);
    EXPECT_EQ(*m_Battle.TargetingCell(me, tb), 0);
    // Die() brings the hit points to 0 itself; no damage was dealt here.
    EXPECT_EQ(d->m_HitPoints.raw, 0);
}

// Hits wait in a queue of kMaxHits, which is six, and share one countdown. PreTick counts it down
// and deals them all at once when it ends.
TEST_F(BattleUnitDataTest, HitsInFlightLandWhenTheirFlightEndsAndSkipTheFallen)
{
    cServerBattleUnit* shooter = Unit(Company(0), 10, 10);
    cServerBattleCompany* theirs = Company(1);
    cServerBattleUnit* near = Unit(theirs, 40, 10);
    cServerBattleUnit* fallen = Unit(theirs, 50, 10);
    D* d = shooter->GetUnitData();
    // The hit with index 1 goes to the unit that will fall and the other five to near, so five
    // points of damage are due when the volley lands.
    for (int32_t i = 0; i < D::kMaxHits; ++i)
        ASSERT_TRUE(d->QueueHit(i == 1 ? fallen : near, cFixed::FromInt(1)));
    EXPECT_FALSE(d->QueueHit(near, cFixed::FromInt(1))) << "a seventh hit is refused";
    fallen->GetUnitData()->Die(nullptr, 2, true);
    // With 2, the first PreTick leaves 1 and nothing lands; the second reaches 0 and deals the
    // hits.
    d->m_iFlightCountdown = 2;
    // Any value but 0 will do: it shows that landing clears the impact point together with the
    // queue.
    d->m_ImpactPoint[0] = 7.0f;
    d->PreTick();
    EXPECT_EQ(near->GetData()->m_HitPoints.raw, cFixed::FromInt(10).raw) << "still in flight";
    d->PreTick();
    EXPECT_EQ(near->GetData()->m_HitPoints.raw, cFixed::FromInt(5).raw) << "five hits landed";
    EXPECT_EQ(fallen->GetUnitData()->m_iDeathCause, 2);
    EXPECT_EQ(d->m_iHitCount, 0);
    EXPECT_EQ(d->m_ImpactPoint[0], 0.0f);
    // The sixth hit of the next volley kills: the cause of a hit in flight.
    for (int32_t i = 0; i < 5; ++i)
        d->QueueHit(near, cFixed::FromInt(1));
    // Near has 5 hit points left, so the five hits of 1 just queued bring it exactly to 0 on the
    // next PreTick.
    d->m_iFlightCountdown = 1;
    d->PreTick();
    EXPECT_TRUE(near->GetUnitData()->IsDead());
    EXPECT_EQ(near->GetUnitData()->m_iDeathCause, 2);
}

TEST_F(BattleUnitDataTest, AFlightLastsByTheOctagonalDistanceAndABadlyDamagedEngineReloadsSlowerAndCrawls)
{
    cUnitType engine = m_Type;
    engine.m_Stats.m_iBasicType = BASIC_CATAPULT;
    engine.m_Stats.m_iRangedInterval = 40;
    engine.m_Stats.m_fProjectileTimePerDistance = 0.1f;
    engine.m_Stats.m_fProjectileTimeAdded = 2.0f;
    cServerBattleUnit* u = Unit(Company(0), 10, 10, &engine);
    cServerBattleUnit* victim = Unit(Company(1), 110, 60);
    D* d = u->GetUnitData();
    struct Case
    {
        // Two cases lie above the quarter and one below: 3 is still over 2.5 and changes nothing,
        // while 2 reloads in 40 * 1.25 = 50 ticks and moves at 2.0 * 0.25 = 0.5.
        int32_t hitPoints;
        int32_t reload;
        float speed;
    } cases[] = {{10, 40, 2.0f}, {3, 40, 2.0f}, {2, 50, 0.5f}};  // a quarter of 10 is 2.5
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.hitPoints);
        d->m_HitPoints = cFixed::FromInt(k.hitPoints);
        // Empties the queue from the case before, so that the flight is reckoned for this one hit.
        d->ClearHits();
        d->QueueHit(victim, cFixed::FromInt(1));
        d->StartFlight();
        EXPECT_EQ(d->m_iReloadCountdown, k.reload);
        // d = 100 + 0.457 * 50 * 50 / 100 = 111.425 feet: 11.14 + 2 ticks.
        EXPECT_EQ(d->m_iFlightCountdown, 13);
        EXPECT_FLOAT_EQ(d->GetSpeed(), k.speed);
    }
    // Without a victim the shot flies to the impact point; a long flight
    // lands with the next shot.
    d->ClearHits();
    // 6000 feet would take 600 + 2 ticks, far longer than the reload, which is 50 here because the
    // engine still has 2 hit points.
    d->m_ImpactPoint[0] = 10.0f + 6000.0f;
    d->m_ImpactPoint[1] = 10.0f;
    d->StartFlight();
    EXPECT_EQ(d->m_iFlightCountdown, d->m_iReloadCountdown);
}

// The speed is a base, run or walk, held to the company's limit where that applies and then
// multiplied by the speed factor. The steps change one input at a time and put it back, so their
// order matters.
TEST_F(BattleUnitDataTest, SpeedRunsOrWalksOverTheTerrainHeldToTheCompanysLimitTimesTheSpeedFactor)
{
    cServerBattleCompany* c = Company();
    cUnitType ram = m_Type;
    ram.m_Stats.m_iBasicType = BASIC_RAM;
    cServerBattleUnit* foot = Unit(c, 10, 10);
    cServerBattleUnit* engine = Unit(c, 20, 10, &ram);
    D* f = foot->GetUnitData();
    D* r = engine->GetUnitData();
    EXPECT_FLOAT_EQ(f->GetSpeed(), 2.0f);
    f->SetFlagA(D::FLAGA_RUNNING, true);
    EXPECT_FLOAT_EQ(f->GetSpeed(), 3.0f);
    f->m_fSpeedFactor = 0.5f;
    EXPECT_FLOAT_EQ(f->GetSpeed(), 1.5f);
    f->m_fSpeedFactor = 1.0f;
    // The limit needs both this state and a walking unit: at first the man still runs and keeps
    // his 3.0, and once he walks he is held to min(2, 1) = 1.
    c->m_iState = cServerBattleCompany::STATE_MOVING;
    c->m_fSpeedLimit = 1.0f;
    EXPECT_FLOAT_EQ(f->GetSpeed(), 3.0f) << "running is not held to the limit";
    f->SetFlagA(D::FLAGA_RUNNING, false);
    EXPECT_FLOAT_EQ(f->GetSpeed(), 1.0f);
    c->m_fSpeedLimit = 5.0f;
    EXPECT_FLOAT_EQ(f->GetSpeed(), 2.0f) << "a limit above the speed is not reached";
    c->m_iState = cServerBattleCompany::STATE_IDLE;
    c->m_fSpeedLimit = 1.0f;
    EXPECT_FLOAT_EQ(f->GetSpeed(), 2.0f) << "the limit holds only while moving";

    // An advancing ram moves at its walk of 2 times the ramming multiplier: 2 * 2 gives 4.0 by
    // default, and 2 * 3 gives 6.0 after the script. The company is idle again, so its limit of 1
    // does not cut in.
    r->SetFlagA(D::FLAGA_RAM_ADVANCING, true);
    EXPECT_FLOAT_EQ(r->GetSpeed(), 4.0f);
    std::unique_ptr<GSInterpreter> script = CreateGameInterpreter();
    // The operand comes before its command. The value goes into the global tuning, which
    // GetSpeed() reads at each call, so a unit already made feels it at once.
    script->ExecuteString(u"3 SetRammingSpeedMultiplier");
    EXPECT_FLOAT_EQ(r->GetSpeed(), 6.0f);
}

// The factor is the penalty of the unit's own cell times 1 - 0.05 for each step of rise ahead,
// never below 0. A medium penalty with a rise of 10 gives 0.5 * 0.5 = 0.25. An open cell sets both
// aside.
TEST_F(BattleUnitDataTest, TheTerrainFactorTakesThePenaltyAndTheRiseTowardTheFacing)
{
    cBattleGrid& g = *m_Battle.GetBattleGrid();
    cUnitType mobile = m_Type;
    mobile.m_Stats.m_bMobility = 1;
    cServerBattleCompany* c = Company();
    // 10 * 6 + 3 is the middle of cell 10. Both units share the spot, so a case differs between
    // them in mobility alone.
    cServerBattleUnit* u = Unit(c, 10 * 6 + 3, 10 * 6 + 3);
    cServerBattleUnit* m = Unit(c, 10 * 6 + 3, 10 * 6 + 3, &mobile);
    // The neighbour ahead: a facing of 0 looks at (1, 1), 7/8 turn at (1, 0),
    // half a turn at (-1, -1).
    constexpr int32_t kEast = 0xE000, kNorthEast = 0, kWest = 0x8000;
    struct Case
    {
        const char* name;
        uint32_t flags;     // of the unit's cell
        int32_t facing;     // raw turns
        int32_t rise;       // of the cell it faces
        uint32_t ahead;     // flags of that cell
        // Mobility halves what is lost: the second value is (1 + factor) / 2, so 0.25 becomes
        // 0.625 and a full stop becomes 0.5.
        float factor, mobileFactor;
    } cases[] = {
        {"flat and clear", 0, kEast, 0, 0, 1.0f, 1.0f},
        {"high penalty", BATTLE_CELL_PENALTY_HIGH, kEast, 0, 0, 0.25f, 0.625f},
        {"medium penalty", BATTLE_CELL_PENALTY_MED, kEast, 0, 0, 0.5f, 0.75f},
        {"low penalty", BATTLE_CELL_PENALTY_LOW, kEast, 0, 0, 0.75f, 0.875f},
        {"open cell on a slope", BATTLE_CELL_OPEN | BATTLE_CELL_PENALTY_HIGH, kEast, 10, 0, 1.0f, 1.0f},
        {"a rise of 4 ahead", 0, kEast, 4, 0, 0.8f, 0.9f},
        {"downhill", 0, kEast, -6, 0, 1.0f, 1.0f},
        {"a rise of 4 on the diagonal counts 3", 0, kNorthEast, 4, 0, 0.85f, 0.925f},
        {"a rise behind the unit", 0, kWest, 0, 0, 1.0f, 1.0f},
        {"a blocked cell ahead", 0, kEast, 8, BATTLE_CELL_BLOCKED, 1.0f, 1.0f},
        {"a rise of 19", 0, kEast, 19, 0, 0.05f, 0.525f},
        {"a rise of 20 stops", 0, kEast, 20, 0, 0.0f, 0.5f},
        {"a rise of 30 gives no negative speed", 0, kEast, 30, 0, 0.0f, 0.5f},
        {"a penalty and a rise", BATTLE_CELL_PENALTY_MED, kEast, 10, 0, 0.25f, 0.625f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const int32_t ax = 11, ay = k.facing == kNorthEast ? 11 : 10;
        // The cases share one grid, so the cells around the unit are made clear and level again
        // before each.
        for (int32_t y = 9; y <= 11; ++y)
            for (int32_t x = 9; x <= 11; ++x)
            {
                g.GetCell(x, y).m_uFlags = 0;
                // Heights are bytes, stored row by row. A base of 30 leaves room for the fall of 6
                // without wrapping below 0.
                g.GetHeights()[y * 64 + x] = 30;
            }
        g.GetCell(10, 10).m_uFlags = k.flags;
        g.GetCell(ax, ay).m_uFlags = k.ahead;
        g.GetHeights()[ay * 64 + ax] = uint8_t(30 + k.rise);
        for (cServerBattleUnit* one : {u, m})
            one->GetUnitData()->m_Facing = cFixed::FromRaw(k.facing);
        EXPECT_NEAR(u->GetUnitData()->GetTerrainFactor(), k.factor, 1e-5f);
        EXPECT_NEAR(m->GetUnitData()->GetTerrainFactor(), k.mobileFactor, 1e-5f);
        EXPECT_NEAR(u->GetUnitData()->GetSpeed(), 2.0f * k.factor, 1e-5f);
    }
}

// PostTick moves the set-up on: a changed slot starts the wait, standing in the place starts the
// timer, and the end of the timer completes it. The same steps are run for three formations that
// differ in states and ticks.
TEST_F(BattleUnitDataTest, AManInASetUpFormationSetsUpOnceHeStandsInHisPlace)
{
    struct Case
    {
        int32_t kind;
        int32_t setting, set, ticks;
    } cases[] = {
        {FORMATION_HEDGEHOG, D::SETUP_HEDGEHOG_SETTING, D::SETUP_HEDGEHOG_SET, 15},
        {FORMATION_STAKES, D::SETUP_STAKES_SETTING, D::SETUP_STAKES_SET, 30},
        {FORMATION_MANTLET, D::SETUP_MANTLETS_SETTING, D::SETUP_MANTLETS_SET, 30},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.kind);
        cServerBattleCompany* c = Company();
        c->m_pFormation->Form(k.kind);
        ASSERT_EQ(c->m_pFormation->GetKind(), k.kind);
        cServerBattleUnit* leader = Unit(c, 100, 100);
        cServerBattleUnit* man = Unit(c, 100, 100);
        c->m_pLeader = leader;
        // With a slot offset of 0 the man's place is the anchor itself, (100, 90). He starts at
        // (100, 100), ten feet off, and so has to wait.
        c->m_vDeployedAnchor[0] = 100.0f;
        c->m_vDeployedAnchor[1] = 90.0f;
        c->m_fxDeployedFacing = cFixed();
        cFormationSlot slot;
        slot.m_fOffsetX = 0.0f;
        slot.m_fOffsetY = 0.0f;
        D* d = man->GetUnitData();
        d->m_pFormationSlot = &slot;
        // The flag is raised by hand; PostTick acts on it once and clears it.
        d->m_uFlagsA |= D::FLAGA_SLOT_CHANGED;
        // Any target serves here: it is set just to see it dropped.
        d->SetRangedTarget(leader);
        d->PostTick();
        EXPECT_EQ(d->m_iSetupState, D::SETUP_WAITING);
        EXPECT_EQ(d->GetRangedTarget(), nullptr) << "a new slot drops the ranged target";
        EXPECT_EQ(d->m_uFlagsA & D::FLAGA_SLOT_CHANGED, 0);
        d->PostTick();
        EXPECT_EQ(d->m_iSetupState, D::SETUP_WAITING) << "not yet in his place";
        // A thousandth of a foot off still counts as in place, so the position need not match
        // exactly.
        d->SetPosition(cVector2f(100.0f, 90.001f));
        d->PostTick();
        EXPECT_EQ(d->m_iSetupState, k.setting);
        EXPECT_EQ(d->m_iSetupTimer, k.ticks);
        // One tick fewer than the timer holds: for the hedgehog 14 of 15, after which he is still
        // setting up. The next call finishes it.
        for (int32_t t = 1; t < k.ticks; ++t)
            d->PostTick();
        EXPECT_EQ(d->m_iSetupState, k.setting);
        d->PostTick();
        EXPECT_EQ(d->m_iSetupState, k.set);
        // Another formation takes the set-up back.
        c->m_pFormation->ChangeKind(FORMATION_BOX);
        ASSERT_EQ(c->m_pFormation->GetKind(), FORMATION_BOX);
        d->m_uFlagsA |= D::FLAGA_SLOT_CHANGED;
        d->PostTick();
        EXPECT_EQ(d->m_iSetupState, D::SETUP_NONE);
        // The slot is a local of this pass through the loop, so the unit must let go of it before
        // it ends.
        d->m_pFormationSlot = nullptr;
    }
}

// One timer serves both phases by its sign: below 0 the oil is falling and counts up, above 0 the
// cauldron cools and counts down, and 0 means idle.
TEST_F(BattleUnitDataTest, ACauldronsOilFallsLandsAndCoolsDown)
{
    cUnitType cauldron = m_Type;
    cauldron.m_Stats.m_iBasicType = BASIC_CAULDRON;
    cServerBattleUnit* u = Unit(Company(0), 10, 10, &cauldron);
    D* d = u->GetUnitData();
    d->PostTick();
    EXPECT_EQ(d->m_iOilTimer, 0) << "nothing poured";
    // Stands for a pour: the timer starts at minus the ticks to impact, 30 by default, so 29 ticks
    // bring it to -1 and the thirtieth lands.
    d->m_iOilTimer = -g_BattleCombatTuning.m_iOilTicksToImpact;
    for (int32_t t = 1; t < 30; ++t)
        d->PostTick();
    EXPECT_EQ(d->m_iOilTimer, -1);
    d->PostTick();
    // The 150 ticks to the next pour run from the pour itself, so the 30 spent falling are taken
    // off and 120 remain.
    EXPECT_EQ(d->m_iOilTimer, 150 - 30) << "landed: the cool-down";
    d->PostTick();
    EXPECT_EQ(d->m_iOilTimer, 119);
}

TEST_F(BattleUnitDataTest, ASiegeTowersFallKillsItsPassengersAndClosesItsDoors)
{
    cServerBattleCompany* c = Company();
    // Unit() makes units without a container, so this one is put together by hand in the same
    // order.
    auto* tower = new cServerBattleUnitWithContainer;
    tower->m_pBattle = &m_Battle;
    tower->SetUnitType(&m_Type);
    tower->SetData(new cServerBattleUnitData);
    tower->SetAI(new cKillCountingAI);
    tower->m_pServerCompany = c;
    tower->GetUnitData()->SetHitPoints(cFixed::FromInt(10));
    m_Battle.AddObjectToMasterList(tower);
    m_Battle.AddUnit(tower);
    // Counted by hand, since the company takes one off when it hears of the fall.
    ++c->m_iUnitCount;
    cServerBattleCompany* passengers = Company();
    cServerBattleUnit* p = Unit(passengers, 10, 10);
    // Goes through PlaceInContainer so that the container knows its occupant; the tower finds whom
    // to kill by way of it.
    p->PlaceInContainer(tower->GetContainer());
    tower->GetContainer()->SetDoorsOpen(true);
    tower->GetContainer()->SetDoorsUsable(true);
    EXPECT_TRUE(tower->GetUnitData()->TakeDamage(nullptr, cFixed::FromInt(10), 2));
    EXPECT_TRUE(p->GetUnitData()->IsDead());
    // The passengers get a cause of their own, 6, and not that of the blow which felled the tower.
    EXPECT_EQ(p->GetUnitData()->m_iDeathCause, 6);
    EXPECT_EQ(p->m_pContainerLink, nullptr);
    EXPECT_FALSE(tower->GetContainer()->AreDoorsOpen());
    EXPECT_FALSE(tower->GetContainer()->AreDoorsUsable());
}

TEST_F(BattleUnitDataTest, TheUnitsTuningCommandsAndTheKnightCaptureTable)
{
    std::unique_ptr<GSInterpreter> script = CreateGameInterpreter();
    std::vector<std::u16string> errors;
    // Collects what the interpreter reports, so that a script's success is seen as an empty list
    // and a refusal as a filled one.
    script->m_ErrorOutputHook = [&errors](const char16_t* text) {
        errors.emplace_back(text);
        return 1;
    };
    // The pieces join into one script in which each number stands before the command that takes
    // it.
    script->ExecuteString(u"2.5 SetRammingSpeedMultiplier 5 SetLadderDepth25Foot "
                          u"3.5 SetLadderDepth15Foot 2.75 SetLadderDepth10Foot 20.5 SetSplashDistance "
                          u"40 SetOilTicksToImpact 200 SetOilTicksToNextPour");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(g_iMinimumChargeRangeSquared, 18 * 18) << "the square of the program's start";
    EXPECT_FLOAT_EQ(g_UnitDataTuning.m_fRammingSpeedMultiplier, 2.5f);
    // The argument is the wall height in feet that the command's name carries, and each height has
    // its own depth.
    EXPECT_FLOAT_EQ(LadderDepth(25), 5.0f);
    EXPECT_FLOAT_EQ(LadderDepth(15), 3.5f);
    EXPECT_FLOAT_EQ(LadderDepth(10), 2.75f);
    EXPECT_FLOAT_EQ(g_BattleCombatTuning.m_fSplashDistance, 20.5f);
    EXPECT_EQ(g_BattleCombatTuning.m_iOilTicksToImpact, 40);
    EXPECT_EQ(g_BattleCombatTuning.m_iOilTicksToNextPour, 200);
    script->ExecuteString(u"SetRammingSpeedMultiplier");
    EXPECT_FALSE(errors.empty()) << "a missing operand is reported";
    EXPECT_FLOAT_EQ(g_UnitDataTuning.m_fRammingSpeedMultiplier, 2.5f) << "and keeps the value";

    // Knight capture rows: the six values go to the row's columns 0..5, a
    // float truncated; a row outside the table is refused.
    const cCombatTuning saved = g_CombatTuning;
    errors.clear();
    // The last number is the row, the six before it the values. Row 3 fills two lines of the
    // table, 3 * 2 = 6 and 7, with three values each, and 6.9 is stored as 6.
    script->ExecuteString(u"1 2 3 4 5 6.9 3 SetKnightCapturePercentage");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(g_CombatTuning.m_KnightFate[6][0], 1);
    EXPECT_EQ(g_CombatTuning.m_KnightFate[6][2], 3);
    EXPECT_EQ(g_CombatTuning.m_KnightFate[7][0], 4);
    EXPECT_EQ(g_CombatTuning.m_KnightFate[7][2], 6);
    // One row below the table and one above it.
    for (const char16_t* bad : {u"9 9 9 9 9 9 -1 SetKnightCapturePercentage", u"9 9 9 9 9 9 16 SetKnightCapturePercentage"})
    {
        errors.clear();
        // The whole table is compared with this copy, so a value written to a wrong row would show
        // as well as one in the right place.
        const cCombatTuning before = g_CombatTuning;
        script->ExecuteString(bad);
        EXPECT_FALSE(errors.empty());
        for (int32_t r = 0; r < cCombatTuning::kFateStates * 2; ++r)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(g_CombatTuning.m_KnightFate[r][i], before.m_KnightFate[r][i]);
    }
    // TearDown does not reset this table, so the test puts back what it found.
    g_CombatTuning = saved;
}

TEST_F(BattleUnitDataTest, AUnitsOwnPathRunsToItsGoalOrToTheUnitItFollowsWhenTheGoalIsBlocked)
{
    cBattleGrid& g = *m_Battle.GetBattleGrid();
    // A wall across x = 20 cells with a gap at the north edge.
    for (int32_t y = 0; y < 56; ++y)
        g.GetCell(20, y).m_uFlags = BATTLE_CELL_BLOCKED;
    // Serves as the blocked goal further down; it does not lie on the way to the first goal.
    g.GetCell(40, 10).m_uFlags = BATTLE_CELL_BLOCKED;
    // The flags were written straight into the cells, so the derived maps have to be rebuilt
    // before a path is planned on them.
    g.RebuildDerivedMaps();
    cServerBattleCompany* c = Company();
    cServerBattleUnit* u = Unit(c, 10 * 6 + 3, 10 * 6 + 3);
    cServerBattleUnit* ahead = Unit(c, 30 * 6 + 3, 10 * 6 + 3);
    D* d = u->GetUnitData();
    d->m_GoalPosition[0] = 30 * 6 + 3;
    // The goal lies in cell (30, 12), beyond the wall at column 20, so the way from (10, 10) has
    // to go up to rows 56 to 63 and come back down.
    d->m_GoalPosition[1] = 12 * 6 + 3;
    d->PlanUnitPath();
    const cCompanyPath* path = d->GetUnitPath();
    ASSERT_NE(path, nullptr);
    ASSERT_GE(path->GetWaypointCount(), 3) << "around the wall";
    const cCompanyPath::sWaypoint& last = path->GetWaypoint(path->GetWaypointCount() - 1);
    // The last waypoint may be up to a cell, 6 feet, from the goal, while the path's destination
    // keeps the goal exactly.
    EXPECT_NEAR(last.x, d->m_GoalPosition[0], 6.0f);
    EXPECT_NEAR(last.y, d->m_GoalPosition[1], 6.0f);
    EXPECT_EQ(path->GetDestination()[0], d->m_GoalPosition[0]);
    bool overTheGap = false;
    // Row 56 begins at 56 * 6 = 336 feet; a waypoint at or beyond that shows the path uses the
    // gap.
    for (int32_t i = 0; i < path->GetWaypointCount(); ++i)
        overTheGap = overTheGap || path->GetWaypoint(i).y >= 56 * 6;
    EXPECT_TRUE(overTheGap) << "through the gap";

    // A goal on a blocked cell: the unit the slot follows is the goal.
    cFormationSlot followed, own;
    // Two slots linked as in a formation: the unit's own slot follows another, and that one's unit
    // becomes the goal in place of the blocked cell.
    followed.m_pUnit = ahead;
    own.m_pFollowedSlot = &followed;
    d->m_pFormationSlot = &own;
    d->m_GoalPosition[0] = 40 * 6 + 3;
    d->m_GoalPosition[1] = 10 * 6 + 3;
    d->PlanUnitPath();
    EXPECT_EQ(d->GetUnitPath()->GetDestination()[0], ahead->GetData()->m_Position[0]);
    EXPECT_EQ(d->GetUnitPath()->GetDestination()[1], ahead->GetData()->m_Position[1]);

    // No way at all: the path holds just the goal.
    for (int32_t y = 56; y < 64; ++y)
        g.GetCell(20, y).m_uFlags = BATTLE_CELL_BLOCKED;
    // Closing rows 56 to 63 cuts the field in two, and the maps must learn of it before the next
    // plan.
    g.RebuildDerivedMaps();
    // Takes the followed unit out of play, so that the goal alone decides, and drops the pointer
    // to a local slot.
    d->m_pFormationSlot = nullptr;
    d->m_GoalPosition[0] = 30 * 6 + 3;
    d->m_GoalPosition[1] = 12 * 6 + 3;
    d->PlanUnitPath();
    // A failed search still leaves a path of one waypoint, the goal itself, so a caller finds a
    // path and not null; null comes after DropUnitPath().
    ASSERT_EQ(d->GetUnitPath()->GetWaypointCount(), 1);
    EXPECT_EQ(d->GetUnitPath()->GetWaypoint(0).x, d->m_GoalPosition[0]);
    d->DropUnitPath();
    EXPECT_EQ(d->GetUnitPath(), nullptr);
}

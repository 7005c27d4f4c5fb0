// The objects of a tactical battle (their AI and data halves, buildings and
// their footprints, attack directions) and the movement of all units at the
// end of a tick: stepping, turning, pushing apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleBuilding.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "resource/cServerGame.h"
#include "shell/GameOperatorTable.h"

namespace
{
using D = cServerBattleUnitData;

// An AI that counts its deletions.
class cCountedAI : public cServerBattleStaticGameObjectAI
{
public:
    // The counter is held by reference, so it must outlive each AI that counts into it; the test's
    // local does, as its building is deleted before the test ends.
    explicit cCountedAI(int32_t& deleted) : m_Deleted(deleted) {}
    ~cCountedAI() override { ++m_Deleted; }
    int32_t& m_Deleted;
};

cVector2f Pos(const cServerBattleUnit* u) { return u->GetUnitData()->GetPosition(); }

// A unit AI that asks every tick for the goal the test gives it.
class cGoalAI : public cServerBattleUnitAI
{
public:
    void Think() override { SetMoveGoal(m_bPassOpen, m_Goal, cFixed()); }
    cVector2f m_Goal;
    bool m_bPassOpen = false;
};

class BattleObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected positions rest on these numbers: two units touch at 2 apart, a walking unit
        // covers 2 a tick, and a quarter turn takes four ticks.
        m_Type.m_Stats.m_fRadius = 1.0f;
        m_Type.m_Stats.m_fWalkSpeed = 2.0f;
        m_Type.m_Stats.m_TurnRate = cFixed::FromRaw(0x1000);  // 1/16 turn a tick
        m_Type.m_Stats.m_iBasicType = BASIC_LIGHT_INFANTRY;
        // The grid has 64 cells of 6 units a side, which gives the 384 that Company uses as the
        // far edge of its bounds.
        m_Battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    }
    void TearDown() override
    {
        // The tick counter and the burn tuning are globals, so a value left by one test, such as
        // the script's burn settings, would carry over into the next.
        GetServerGame().m_iTick = 0;
        g_BuildingBurnTuning = cBuildingBurnTuning();
    }
    cServerBattleCompany* Company(int32_t player = 0)
    {
        cServerBattleCompany* c = m_Battle.AddCompany(player);
        // The bounds cover the whole map so that companies overlap wherever their units stand;
        // companies whose bounds lie apart don't push each other's units.
        c->m_fMinX = c->m_fMinY = 0.0f;
        c->m_fMaxX = c->m_fMaxY = 384.0f;
        return c;
    }
    // A unit of the company standing at (x, y) facing east, holding its place;
    // rank is its formation slot's index. Added at the end of the company's units.
    cServerBattleUnit* Unit(cServerBattleCompany* c, float x, float y, int32_t rank = 0,
                            cServerBattleUnit* unit = nullptr)
    {
        cServerBattleUnit* u = unit ? unit : new cServerBattleUnit;
        u->m_pBattle = &m_Battle;
        u->SetUnitType(&m_Type);
        u->SetData(new cServerBattleUnitData);
        auto* ai = new cGoalAI;
        ai->m_Goal = cVector2f(x, y);
        // No AI runs yet, so this one is installed at once, and Goal can fetch it through
        // GetUnitAI before the first tick.
        u->QueueAI(ai);
        u->m_pServerCompany = c;
        D* d = u->GetUnitData();
        d->SetPosition(cVector2f(x, y));
        d->m_GoalPosition[0] = x, d->m_GoalPosition[1] = y;
        // The slots are held by pointer: the vector may grow with a later unit, but the address
        // stored in the unit's data stays good.
        m_Slots.push_back(std::make_unique<cFormationSlot>());
        m_Slots.back()->m_iIndex = rank;
        m_Slots.back()->m_pUnit = u;
        d->m_pFormationSlot = m_Slots.back().get();
        // Walking a pointer to the link instead of to the unit lets an empty company and a filled
        // one be handled alike: the loop stops at the null link, which is then overwritten.
        cServerBattleUnit** tail = &c->m_pFirstUnit;
        while (*tail)
            tail = &(*tail)->m_pNextInCompany;
        *tail = u;
        m_Battle.AddObjectToMasterList(u);
        m_Battle.AddUnit(u);
        return u;
    }
    // The unit wants to go to (x, y) from now on.
    static void Goal(cServerBattleUnit* u, float x, float y, bool passOpen = false)
    {
        // The cast is unchecked and holds because Unit gave the unit a cGoalAI; a unit whose AI
        // was replaced must not come here.
        auto* ai = static_cast<cGoalAI*>(u->GetUnitAI());
        ai->m_Goal = cVector2f(x, y);
        ai->m_bPassOpen = passOpen;
    }
    // The end of a battle tick: every unit thinks, then all move.
    void Resolve()
    {
        // All units think before any moves, so no goal is based on a position already changed in
        // the same tick. ResolveUnitMovement acts on the goals set here, so the two steps can't be
        // swapped.
        for (cServerBattleUnit* u = m_Battle.GetFirstUnit(); u; u = u->m_pNextUnit)
            u->Tick();
        m_Battle.ResolveUnitMovement();
    }

    // Declared ahead of m_Battle and therefore destroyed after it, since the battle's units are
    // given this type's address.
    cUnitType m_Type;
    cServerBattle m_Battle{1, 0, 5, 0, 1};
    std::vector<std::unique_ptr<cFormationSlot>> m_Slots;
};
}  // namespace

TEST_F(BattleObjectTest, AnAIQueuedWhileAnotherRunsWaitsForTheEndOfTheTickAndTheLastOneWins)
{
    // The count goes to 1 when the third AI replaces the second, to 2 when the tick swaps out the
    // first, to 3 when a null is queued, and to 4 when the building is deleted with an AI
    // installed.
    int32_t deleted = 0;
    cServerBattleBuilding* b = m_Battle.CreateBareBattleBuilding(cVector2f(6, 6));
    auto* first = new cCountedAI(deleted);
    b->QueueAI(first);
    EXPECT_EQ(b->GetAI(), first) << "nothing runs yet: installed at once";
    EXPECT_EQ(first->GetOwner(), b);
    auto* second = new cCountedAI(deleted);
    auto* third = new cCountedAI(deleted);
    b->QueueAI(second);
    b->QueueAI(third);
    EXPECT_EQ(b->GetAI(), first);
    EXPECT_EQ(b->GetPendingAI(), third);
    EXPECT_EQ(deleted, 1) << "the earlier pending AI is dropped";
    b->Tick();
    EXPECT_EQ(b->GetAI(), third);
    EXPECT_EQ(third->GetOwner(), b);
    EXPECT_EQ(b->GetPendingAI(), nullptr);
    EXPECT_EQ(deleted, 2);
    b->QueueAI(nullptr);
    EXPECT_EQ(b->GetAI(), nullptr) << "no AI queued: the running one goes at once";
    EXPECT_EQ(deleted, 3);
    b->QueueAI(new cCountedAI(deleted));
    delete b;
    EXPECT_EQ(deleted, 4);
}

TEST_F(BattleObjectTest, BuildingsTakeTheSmallOrLargeBurnDefenseAndAnIDOnlyWhenShown)
{
    struct Case
    {
        // Either side reaching 36 makes the building large: 35.9 x 36 takes 40, and the small
        // value 30 needs both sides below 36.
        float width, depth;
        int32_t defense;
    } cases[] = {{35.9f, 35.9f, 30}, {36.0f, 35.9f, 40}, {35.9f, 36.0f, 40}, {0.0f, 0.0f, 30}, {60.0f, 60.0f, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
        std::unique_ptr<cServerBattleBuilding> b(
            m_Battle.CreateStandardBattleBuilding(cVector2f(30, 42), cFixed::FromRaw(0x4000), c.width, c.depth, 1,
                                                  false));
        EXPECT_EQ(b->m_iBurnDefense, c.defense);
        EXPECT_EQ(b->m_iObjectID, -1);
        EXPECT_EQ(b->GetData()->m_HitPoints.raw, cFixed::FromInt(10).raw);
        EXPECT_EQ(b->GetData()->GetFacing().raw, 0x4000);
        EXPECT_EQ(b->GetData()->m_Position[1], 42.0f);
        EXPECT_NE(dynamic_cast<cServerBattleStaticGameObjectAI*>(b->GetAI()), nullptr);
        EXPECT_EQ(b->m_uKind, 1);
    }
    const int32_t next = m_Battle.m_iNextObjectID;
    std::unique_ptr<cServerBattleBuilding> shown(
        m_Battle.CreateStandardBattleBuilding(cVector2f(30, 42), cFixed(), 12, 12, 0, true));
    EXPECT_EQ(shown->m_iObjectID, next);
    EXPECT_EQ(m_Battle.m_iNextObjectID, next + 1);
    std::unique_ptr<cServerBattleBuilding> bare(m_Battle.CreateBareBattleBuilding(cVector2f(3, 4)));
    EXPECT_EQ(bare->m_iObjectID, -1);
    EXPECT_EQ(bare->GetAI(), nullptr);
    EXPECT_EQ(bare->m_iBurnDefense, -1);
    EXPECT_EQ(bare->GetData()->m_Position[0], 3.0f);

    // The script settings; a missing operand keeps the value.
    std::unique_ptr<GSInterpreter> script = CreateGameInterpreter();
    int32_t errors = 0;
    script->m_ErrorOutputHook = [&errors](const char16_t*) {
        ++errors;
        return 1;
    };
    // The operand stands before its command, and 55.7 is cut to 55 where rounding would give 56.
    script->ExecuteString(u"25 SetSmallBuildingBurnDefenseValue 55.7 SetLargeBuildingBurnDefenseValue");
    EXPECT_EQ(errors, 0);
    script->ExecuteString(u"SetSmallBuildingBurnDefenseValue");
    EXPECT_GT(errors, 0);
    // Both buildings are made after the script has run, so that they pick up its values. 12 x 12
    // is small; 40 x 12 is large by its width alone.
    std::unique_ptr<cServerBattleBuilding> small(
        m_Battle.CreateStandardBattleBuilding(cVector2f(30, 42), cFixed(), 12, 12, 0, false));
    std::unique_ptr<cServerBattleBuilding> large(
        m_Battle.CreateStandardBattleBuilding(cVector2f(30, 42), cFixed(), 40, 12, 0, false));
    EXPECT_EQ(small->m_iBurnDefense, 25);
    EXPECT_EQ(large->m_iBurnDefense, 55);
}

TEST_F(BattleObjectTest, BuildingFootprintsBlockOrLeaveRubbleAndPassagesWallTheirSides)
{
    cBattleGrid& g = *m_Battle.GetBattleGrid();
    const auto flags = [&g](int32_t x, int32_t y) { return g.GetCell(x, y).m_uFlags; };
    // A solid building 12 x 12 around (30, 30): cells 4 and 5 each way.
    std::unique_ptr<cServerBattleBuilding> solid(
        m_Battle.CreateStandardBattleBuilding(cVector2f(30, 30), cFixed(), 12, 12, 0, false));
    // With 6 units to a cell, 24 to 36 covers cells 4 and 5; an edge on 36 doesn't claim cell 6,
    // nor the edge on 24 cell 3.
    solid->StampOnGrid(true);
    EXPECT_EQ(flags(4, 4), uint32_t(BATTLE_CELL_BLOCKED));
    EXPECT_EQ(flags(5, 5), uint32_t(BATTLE_CELL_BLOCKED));
    EXPECT_EQ(flags(6, 5), 0u);
    EXPECT_EQ(flags(3, 4), 0u);
    solid->StampOnGrid(false);
    EXPECT_EQ(flags(4, 4), uint32_t(BATTLE_CELL_PENALTY_HIGH)) << "rubble slows, nothing blocks";

    // Passages across the y axis (facing 0, half a turn) and across x (a
    // quarter turn); their middles open even on fixed terrain.
    struct Case
    {
        const char* what;
        int32_t facing;
        // One cell of each wall, just outside the footprint's cells 20 and 21: rows 19 and 22 when
        // facing along x, columns 19 and 22 after a quarter turn. Half a turn moves the checked
        // column from 21 to 20.
        int32_t wallA[2], wallB[2];
    } cases[] = {
        {"facing 0", 0, {21, 19}, {21, 22}},
        {"facing half a turn", 0x8000, {20, 19}, {20, 22}},
        {"facing a quarter turn", 0x4000, {19, 21}, {22, 21}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        cBattleGrid& grid = *m_Battle.GetBattleGrid();
        // SetCellFlags takes the first corner, the corner past the last cell, the flags to set and
        // the flags to clear.
        grid.SetCellFlags({0, 0}, {64, 64}, BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED, 0, true);
        // 12 x 12 around (126, 126): cells 20 and 21.
        std::unique_ptr<cServerBattleBuilding> gate(
            m_Battle.CreateStandardBattleBuilding(cVector2f(126, 126), cFixed::FromRaw(c.facing), 12, 12, 2, false));
        grid.SetCellFlags({0, 0}, {64, 64}, 0, BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED, true);
        // Just the footprint is blocked and fixed again, so a zero in cells 20 and 21 afterwards
        // shows that the stamp opened them, and wall flags outside it can't be left over from the
        // set-up.
        grid.SetCellFlags({20, 20}, {22, 22}, BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED, 0, true);
        gate->StampOnGrid(false);
        const uint32_t wall = BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED;
        EXPECT_EQ(grid.GetCell(20, 20).m_uFlags, 0u);
        EXPECT_EQ(grid.GetCell(21, 21).m_uFlags, 0u);
        EXPECT_EQ(grid.GetCell(c.wallA[0], c.wallA[1]).m_uFlags, wall);
        EXPECT_EQ(grid.GetCell(c.wallB[0], c.wallB[1]).m_uFlags, wall);
        // Nothing two cells out, nor beside the ends of the walls.
        const bool acrossY = c.facing != 0x4000;
        EXPECT_EQ(grid.GetCell(acrossY ? 20 : 18, acrossY ? 18 : 20).m_uFlags, 0u);
        EXPECT_EQ(grid.GetCell(acrossY ? 19 : 20, acrossY ? 20 : 19).m_uFlags, 0u);
    }
}

TEST_F(BattleObjectTest, UnitsAnswerTheirOwnerRangeAndTheSideAnAttackComesFrom)
{
    cServerBattleCompany* c = Company(3);
    cServerBattleUnit* u = Unit(c, 60, 60);
    EXPECT_EQ(u->GetPlayerID(), 3);
    EXPECT_EQ(u->AsUnit(), u);
    EXPECT_TRUE(u->IsAlive());
    // Height is left out: near is 2.9 away on the ground and 5 up, which would be about 5.8 in
    // space, yet it counts as inside 3. The other point lies at 3.1 and fails with no height at
    // all.
    const float near[3] = {62.9f, 60, 5}, far[3] = {63.1f, 60, 0};
    EXPECT_TRUE(u->IsWithinRange(2.0f, near)) << "the unit's radius 1 + 2";
    EXPECT_FALSE(u->IsWithinRange(2.0f, far));
    u->GetUnitData()->m_Facing = cFixed::FromRaw(0x4000);  // facing +y
    struct Case
    {
        float x, y;
        // 0 is the front, 1 either flank, 2 the rear, relative to the unit's +y facing. An
        // attacker at (66, 70) stands 6 aside and 10 ahead, about 31 degrees off the front, and
        // still counts as front; (50, 61) is about 84 degrees off and counts as flank.
        int32_t side;
    } cases[] = {{60, 70, 0}, {66, 70, 0}, {70, 60, 1}, {50, 61, 1}, {60, 50, 2}, {66, 50, 2}, {56, 70, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(u->GetAttackDirection(cVector2f(k.x, k.y)), k.side) << k.x << ", " << k.y;
    u->GetUnitData()->m_iStateFlags |= cServerBattleGameObjectData::STATE_DEAD;
    EXPECT_FALSE(u->IsAlive());

    cServerBattleUnitWithContainer tower;
    ASSERT_NE(tower.GetContainer(), nullptr);
    EXPECT_EQ(tower.GetContainer()->GetOwner(), &tower);
    EXPECT_EQ(u->GetContainer(), nullptr);
    EXPECT_EQ(tower.GetPlayerID(), -1) << "no company";
}

TEST_F(BattleObjectTest, AUnitTurnsBeforeItWalksButAPushedOneMovesWhileTurning)
{
    cServerBattleCompany* c = Company();
    cServerBattleUnit* walker = Unit(c, 30, 30);
    walker->GetUnitData()->m_Facing = cFixed::FromRaw(0x4000);  // facing +y, its goal lies +x
    Goal(walker, 40, 30);
    Resolve();
    EXPECT_EQ(Pos(walker).x, 30.0f) << "not facing its way: it only turns";
    // Each tick takes 0x1000 off: 0x4000 goes to 0x3000, then to 0x2000 and 0x1000 in the loop,
    // and to 0 on the fourth, when the step is taken in the same tick as the last turn.
    EXPECT_EQ(walker->GetUnitData()->GetFacing().raw, 0x3000);
    EXPECT_FALSE(walker->GetUnitData()->HasMoved());
    for (int32_t i = 0; i < 2; ++i)
        Resolve();
    EXPECT_EQ(Pos(walker).x, 30.0f);
    Resolve();
    EXPECT_EQ(walker->GetUnitData()->GetFacing().raw, 0);
    EXPECT_FLOAT_EQ(Pos(walker).x, 32.0f) << "facing its way on this tick: one step of the walk speed";
    EXPECT_TRUE(walker->GetUnitData()->HasMoved());

    // A standing unit (rank 1) half overlapped by a standing leader (rank 0)
    // is pushed off at once, whatever it faces; far from its goal it turns too.
    cServerBattleCompany* other = Company();
    cServerBattleUnit* leader = Unit(other, 100, 100, 0);
    cServerBattleUnit* pushed = Unit(other, 101, 100, 1);
    pushed->GetUnitData()->m_Facing = cFixed::FromRaw(0x4000);
    Resolve();
    EXPECT_EQ(Pos(leader).x, 100.0f);
    EXPECT_GT(Pos(pushed).x, 101.5f);
    EXPECT_TRUE(pushed->GetUnitData()->HasFlagB(D::FLAGB_PUSHED));
    EXPECT_TRUE(pushed->GetUnitData()->HasMoved());
    EXPECT_EQ(pushed->GetUnitData()->GetFacing().raw, 0x4000) << "still within 3 radii of its goal";
}

TEST_F(BattleObjectTest, OfTwoUnitsOfACompanyOnOneSpotTheLaterSlotYieldsAlongX)
{
    // The overlap is the two radii: the later slot steps 2 out along (1, 0)
    // or its reverse, is pulled back by 1 and steps 1.75 sideways.
    struct Case
    {
        // In the first case the later slot goes 60 + 2 - 1 = 61 in x and 60 + 1.75 = 61.75 in y;
        // the other direction mirrors both, giving 59 and 58.25. Equal positions give no direction
        // of their own, so the handling order settles the sign.
        const char* what;
        int32_t firstRank, secondRank;  // the second made is handled first
        float x, y;                     // where the later slot ends
    } cases[] = {
        {"the later slot handled first yields along (1, 0)", 0, 1, 61.0f, 61.75f},
        {"the earlier slot handled first pushes along (-1, 0)", 1, 0, 59.0f, 58.25f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        cServerBattleCompany* c = Company();
        cServerBattleUnit* a = Unit(c, 60, 60, k.firstRank);
        cServerBattleUnit* b = Unit(c, 60, 60, k.secondRank);
        cServerBattleUnit* later = k.firstRank == 1 ? a : b;
        cServerBattleUnit* earlier = later == a ? b : a;
        Resolve();
        EXPECT_EQ(Pos(earlier).x, 60.0f);
        EXPECT_EQ(Pos(earlier).y, 60.0f);
        EXPECT_FLOAT_EQ(Pos(later).x, k.x);
        EXPECT_FLOAT_EQ(Pos(later).y, k.y);
        EXPECT_FALSE(earlier->GetUnitData()->HasFlagB(D::FLAGB_PUSHED));
        // Both units leave before the next case, which stands its pair on the same spot; unlinking
        // has to work at the head of the list and for its last unit.
        m_Battle.RemoveObject(a);
        EXPECT_EQ(c->m_pFirstUnit, b) << "a removed unit leaves its company's list";
        m_Battle.RemoveObject(b);
        EXPECT_EQ(c->m_pFirstUnit, nullptr);
    }
}

TEST_F(BattleObjectTest, UnitsOfDifferentCompaniesYieldByPriorityThenByTheWayLeftToTheirGoals)
{
    struct Case
    {
        const char* what;
        float priorityA, priorityB;
        // The way left is measured from where the unit stands: in the third case a is 20 from its
        // goal and b is on its own, so a yields. It decides just when the priorities are equal.
        float goalA, goalB;  // x of each unit's goal (both stand at x 60)
        bool aYields;
    } cases[] = {
        {"the lower separation priority yields", 1.0f, 2.0f, 60.0f, 60.0f, true},
        {"the higher one stands", 3.0f, 2.0f, 60.0f, 60.0f, false},
        {"equal: the unit farther from its goal yields", 1.0f, 1.0f, 80.0f, 60.0f, true},
        {"equal: the unit on its goal stands", 1.0f, 1.0f, 60.0f, 80.0f, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // The copies live for one pass of the loop and the units point to them, so RemoveObject
        // below has to take the units out of the battle before the pass ends.
        cUnitType typeA = m_Type, typeB = m_Type;
        typeA.m_Stats.m_fColumn21 = k.priorityA;
        typeB.m_Stats.m_fColumn21 = k.priorityB;
        typeA.m_Stats.m_fWalkSpeed = typeB.m_Stats.m_fWalkSpeed = 0.0f;  // the goals only weigh
        cServerBattleCompany* ca = Company(0);
        cServerBattleCompany* cb = Company(1);
        cServerBattleUnit* a = Unit(ca, 60, 60);
        // 1 apart, inside the summed radii of 2, so exactly one of the two has to give way.
        cServerBattleUnit* b = Unit(cb, 60, 61);
        a->SetUnitType(&typeA);
        b->SetUnitType(&typeB);
        Goal(a, k.goalA, 60);
        Goal(b, k.goalB, 61);
        Resolve();
        EXPECT_EQ(a->GetUnitData()->HasFlagB(D::FLAGB_PUSHED), k.aYields);
        EXPECT_EQ(b->GetUnitData()->HasFlagB(D::FLAGB_PUSHED), !k.aYields);
        EXPECT_EQ(Pos(k.aYields ? b : a).y, k.aYields ? 61.0f : 60.0f) << "the other stands";
        ca->m_fMinX = ca->m_fMaxX = cb->m_fMinX = cb->m_fMaxX = -100.0f;  // out of every later overlap
        m_Battle.RemoveObject(a);
        m_Battle.RemoveObject(b);
    }
}

// Across the border the unit has left the field: it dies with cause 4.
TEST_F(BattleObjectTest, RoutingAndWithdrawingUnitsMayCrossTheMapBorder)
{
    struct Case
    {
        int32_t state;
        bool crosses;
    } cases[] = {{0, false}, {4, true}, {9, true}, {10, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE("state " + std::to_string(k.state));
        cServerBattleCompany* c = Company();
        c->m_iState = k.state;
        // One step of 2 from 1.5 would end at -0.5, past the border at 0. The unit already faces
        // that way, so the attempt comes on the first tick.
        cServerBattleUnit* u = Unit(c, 1.5f, 100);
        u->GetUnitData()->m_Facing = cFixed::FromRaw(0x8000);  // facing -x, its way
        Goal(u, -10, 100);
        Resolve();
        EXPECT_EQ(!u->IsAlive(), k.crosses) << Pos(u).x;
        EXPECT_EQ(u->GetUnitData()->m_iDeathCause, k.crosses ? 4 : 10);
        EXPECT_GE(Pos(u).x, 0.0f) << "a position off the field is not taken";
        EXPECT_EQ(u->GetUnitData()->HasFlagB(D::FLAGB_BLOCKED), !k.crosses);
        m_Battle.RemoveObject(u);
    }
}

TEST_F(BattleObjectTest, ASoldierLeavingASiegeTowerIsNotPushedByItUntilTheyAreApart)
{
    cServerBattleCompany* towers = Company();
    auto* tower = new cServerBattleUnitWithContainer;
    Unit(towers, 60, 60, 0, tower);
    cServerBattleCompany* foot = Company();
    cServerBattleUnit* soldier = Unit(foot, 61, 60);
    // Set by hand in place of a real exit from the tower; without it the two, 1 apart with radii
    // summing to 2, would be pushed apart at once.
    soldier->GetUnitData()->m_pSeparationPartner = tower;
    // Within the radii + 0.1: neither pushes, the partner stays.
    Resolve();
    EXPECT_FLOAT_EQ(Pos(soldier).x, 61.0f);
    EXPECT_FLOAT_EQ(Pos(tower).x, 60.0f);
    EXPECT_EQ(soldier->GetUnitData()->m_pSeparationPartner, tower);
    // 2.05 apart is still within 2.1; at 2.2 the partner is let go, yet that
    // tick pushes nobody either.
    soldier->GetUnitData()->SetPosition(cVector2f(62.05f, 60));
    // The goal moves along with the position, or the soldier would walk back towards its old goal
    // and the distance under test would change.
    Goal(soldier, 62.05f, 60);
    Resolve();
    EXPECT_EQ(soldier->GetUnitData()->m_pSeparationPartner, tower);
    soldier->GetUnitData()->SetPosition(cVector2f(62.2f, 60));
    Goal(soldier, 62.2f, 60);
    Resolve();
    EXPECT_EQ(soldier->GetUnitData()->m_pSeparationPartner, nullptr);
    // Back within the radii the two are kept apart again.
    soldier->GetUnitData()->SetPosition(cVector2f(61.0f, 60));
    Goal(soldier, 61.0f, 60);
    Resolve();
    EXPECT_TRUE(soldier->GetUnitData()->HasFlagB(D::FLAGB_PUSHED) || tower->GetUnitData()->HasFlagB(D::FLAGB_PUSHED));
}

TEST_F(BattleObjectTest, UnitsInContainersOrPassingOpenCellsNeitherPushNorArePushed)
{
    cServerBattleCompany* c = Company();
    cServerBattleUnit* leader = Unit(c, 60, 60, 0);
    cServerBattleUnit* inside = Unit(c, 60.5f, 60, 1);
    cServerBattleUnit* passing = Unit(c, 59.5f, 60, 2);
    // The container stands on the stack and the unit inside points to it; the link is cleared
    // further down, before the container goes out of scope.
    cServerBattleContainer room(nullptr);
    inside->m_pContainerLink = &room;
    Goal(passing, 59.5f, 60, true);
    inside->GetUnitData()->m_fSpeedFactor = 0.5f;
    Resolve();
    for (cServerBattleUnit* u : {leader, inside, passing})
        EXPECT_FALSE(u->GetUnitData()->HasFlagB(D::FLAGB_PUSHED));
    EXPECT_EQ(Pos(leader).x, 60.0f);
    EXPECT_EQ(Pos(inside).x, 60.5f);
    EXPECT_EQ(Pos(passing).x, 59.5f);
    EXPECT_EQ(inside->GetUnitData()->m_fSpeedFactor, 1.0f) << "the speed factor is reset inside too";
    // Out of the container and off the open cells, the two are pushed off the leader.
    inside->m_pContainerLink = nullptr;
    Goal(passing, 59.5f, 60, false);
    Goal(inside, 60.5f, 60, false);
    Resolve();
    EXPECT_TRUE(inside->GetUnitData()->HasFlagB(D::FLAGB_PUSHED));
    EXPECT_TRUE(passing->GetUnitData()->HasFlagB(D::FLAGB_PUSHED));
}

TEST_F(BattleObjectTest, TheBattleTickRunsTheUnitsAndThenMovesThem)
{
    // Two owners with a fighting company each: no winner stops the battle.
    cServerBattleCompany* c = Company(0);
    // The counts are written directly, so the second company counts as fighting without a unit on
    // the field.
    Company(1)->m_iUnitCount = 1;
    c->m_iUnitCount = 1;
    cServerBattleUnit* u = Unit(c, 30, 30);
    Goal(u, 40, 30);
    // This goes through the battle's own Tick instead of Resolve, so it also shows that thinking
    // and moving are joined there: x runs 30, 32, 34.
    m_Battle.Tick();
    m_Battle.Tick();
    EXPECT_FLOAT_EQ(Pos(u).x, 34.0f) << "two steps of the walk speed, already facing +x";
    EXPECT_TRUE(u->GetUnitData()->HasMoved());
}

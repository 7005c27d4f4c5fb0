// The orders of a company: queued for their tick, carried out, superseded,
// waiting for the company to be idle, dropped, and recycled through the
// battle's pool.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"

namespace
{
// Exercises the order queue of a company by adding orders for chosen ticks, running the queue with
// a given tick, then reading back the queue length, the company's state and its destination. The
// fixture holds one battle and one unit type, and Company() builds idle companies inside that
// battle, so companies made in the same test share its order pool. Counts of free orders in that
// pool show whether finished or superseded orders came back. Where only the sequence of execution
// matters, cNotingOrder takes the place of the real order classes and writes to a log. The final
// test goes through the company's own Tick and Rout instead of calling the queue directly.
class BattleOrdersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player list and the game tick are globals that outlive the fixture, so they are
        // reset here and again in TearDown. Otherwise the tick of 10 left by the last test would
        // carry over into whichever test ran next.
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        GetServerGame().m_iTick = 0;
        BuildTrigTables();
        m_Type.m_iID = 70;
        m_Type.m_Stats.m_iBasicType = BASIC_HEAVY_INFANTRY;
    }
    void TearDown() override
    {
        GetPlayerList().Clear();
        GetServerGame().m_iTick = 0;
    }
    // A company of three men in a box (or of the basic type), idle.
    cServerBattleCompany* Company(int32_t basicType = BASIC_HEAVY_INFANTRY)
    {
        // The battle holds its companies by smart pointer, so this raw pointer is only borrowed
        // and must not be deleted by a test.
        cServerBattleCompany* c = m_Battle.AddCompany(0);
        c->m_pUnitType = &m_Type;
        c->m_iBasicType = basicType;
        c->SetFormation(FORMATION_BOX);
        for (int32_t i = 0; i < 3; ++i)
        {
            auto* u = new cServerBattleUnit;
            // The data and the link back to the company are set before the unit is entered in the
            // battle's master list, the battle's units and the company.
            u->SetData(new cServerBattleUnitData);
            u->m_pServerCompany = c;
            m_Battle.AddObjectToMasterList(u);
            m_Battle.AddUnit(u);
            c->AddUnit(u);
        }
        // The men are added one by one above, so the starting strength is set by hand and has to
        // match the loop count.
        c->m_iStartUnitCount = 3;
        return c;
    }
    static cServerBattleOrderQueue& Queue(cServerBattleCompany* c) { return *c->m_pOrderQueue; }
    // Gives null when the company has no destination, which is how a stopped company is
    // recognised. Check for null before indexing the result.
    static const float* Destination(const cServerBattleCompany* c)
    {
        return c->m_pPath->HasDestination() ? c->m_pPath->GetDestination() : nullptr;
    }
    int32_t Free(int32_t list) const { return m_Battle.GetOrderPool().CountFree(list); }

    // Companies keep a pointer to this type. Members are destroyed in reverse order, so declaring
    // it ahead of m_Battle keeps it alive until the battle is gone.
    cUnitType m_Type;
    cServerBattle m_Battle{3, 0, 5, 0, 1};
};

// An order that notes its name when it is carried out and deletes itself
// when released; flagged as a stop-on-engage move or a modifier as asked.
class cNotingOrder : public cServerBattleOrder
{
public:
    // Passes -1 to the base, outside the pool's list numbers, which start at 0, since this order
    // never goes back to a list. The log is held by reference and must still exist whenever the
    // order is carried out.
    cNotingOrder(std::vector<char>& log, char name, int32_t tick, bool stopOnEngage = false, bool modifier = false)
        : cServerBattleOrder(-1), m_Log(log), m_cName(name), m_bStopOnEngage(stopOnEngage), m_bModifier(modifier)
    {
        m_iTick = tick;
    }
    bool IsStopOnEngageMove() const override { return m_bStopOnEngage; }
    // The queue sees a modifier through IsCharge, so a noting order flagged as one is treated like
    // a charge.
    bool IsCharge() const override { return m_bModifier; }
    void Execute(cServerBattleCompany&) override { m_Log.push_back(m_cName); }
    // Requires that the order was made with new, and that nobody touches it after releasing it.
    void ReleaseToPool(cServerBattleOrderPool&) override { delete this; }

private:
    std::vector<char>& m_Log;
    char m_cName;
    bool m_bStopOnEngage, m_bModifier;
};

// Both points lie inside a 64 x 64 grid, so clamping leaves them unchanged, and their x values
// differ, so comparing x alone tells which move ran.
const float kPointA[2] = {60.0f, 90.0f};
const float kPointB[2] = {120.0f, 30.0f};
const float kStop[2] = {-1.0f, -1.0f};
}  // namespace

TEST_F(BattleOrdersTest, EachNewCompanyAddsThreeOrdersOfEachClassToThePool)
{
    // The pool starts empty, so the later count comes from the companies alone: 2 companies x 3
    // orders = 6 per list.
    for (int32_t list = 0; list < cServerBattleOrderPool::kLists; ++list)
        EXPECT_EQ(Free(list), 0) << list;
    Company();
    Company();
    for (int32_t list = 0; list < cServerBattleOrderPool::kLists; ++list)
        EXPECT_EQ(Free(list), 6) << list;

    // An order taken from its list goes back to the same list once carried out.
    cServerBattleCompany* c = m_Battle.GetCompanies().front().get();
    Queue(c).AddHold(10);
    Queue(c).AddCharge(10);
    EXPECT_EQ(Free(cServerBattleOrderHold::kPoolList), 5);
    EXPECT_EQ(Free(cServerBattleOrderCharge::kPoolList), 5);
    Queue(c).Process(10);
    EXPECT_EQ(Queue(c).Count(), 0);
    EXPECT_EQ(Free(cServerBattleOrderHold::kPoolList), 6);
    EXPECT_EQ(Free(cServerBattleOrderCharge::kPoolList), 6);

    // An empty list makes a new order rather than fail.
    cServerBattleOrderPool pool;
    // This local pool has had no company to fill it, so the order has to be newly made, with tick
    // and facing at zero.
    cServerBattleOrderMove* fresh = pool.Acquire<cServerBattleOrderMove>();
    EXPECT_EQ(fresh->m_iTick, 0);
    EXPECT_EQ(fresh->m_fxFacing, cFixed());
    fresh->ReleaseToPool(pool);
    EXPECT_EQ(pool.CountFree(cServerBattleOrderMove::kPoolList), 1);
    EXPECT_EQ(pool.Acquire<cServerBattleOrderMove>(), fresh) << "the freed order is taken again";
    // The second Acquire took the order out again, so it is handed back before the local pool goes
    // out of scope.
    fresh->ReleaseToPool(pool);
}

TEST_F(BattleOrdersTest, AnOrderWaitsForItsTickAndTheLaterOfTwoMovesSupersedesTheFirst)
{
    cServerBattleCompany* c = Company();
    // Cleared first, so that the true value checked below can only come from AddMove.
    c->SetMoveCompleted(false);
    Queue(c).AddMove(kPointA, cFixed(), 10, false, -1.0f);
    EXPECT_TRUE(c->IsMoveCompleted()) << "a queued order has the waypoints redrawn";
    Queue(c).AddMove(kPointB, cFixed(), 10, false, -1.0f);

    Queue(c).Process(9);
    EXPECT_EQ(c->GetState(), cServerBattleCompany::STATE_IDLE) << "not due yet";
    EXPECT_EQ(Queue(c).Count(), 2);

    Queue(c).Process(10);
    EXPECT_EQ(Queue(c).Count(), 0);
    EXPECT_EQ(c->GetState(), cServerBattleCompany::STATE_MOVING);
    const float* to = Destination(c);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to[0], kPointB[0]) << "only the second move ran";
    EXPECT_EQ(to[1], kPointB[1]);
    // Company() put 3 moves in the list and two were taken out, so a count of 3 proves that the
    // superseded move was returned as well as the one that ran.
    EXPECT_EQ(Free(cServerBattleOrderMove::kPoolList), 3) << "both moves are back in the pool";
}

TEST_F(BattleOrdersTest, AnOrderSupersedesTheDueOrdersBeforeItButNotModifiersOrStopOnEngageMovesBehind)
{
    struct sOrder
    {
        char name;
        int32_t tick;
        bool stopOnEngage, modifier;
    };
    struct sCase
    {
        const char* name;
        std::vector<sOrder> orders;
        std::vector<char> run;   // in the order they ran, by tick 10
        int32_t left;
    };
    // Every case is processed once, at tick 10. In "an earlier order", a is due since 9 but has
    // not run yet, so b at 10 still replaces it. In "a later order not due", b at 11 neither runs
    // nor replaces a, and stays as the one order left.
    const sCase cases[] = {
        {"two orders on one tick", {{'a', 10, false, false}, {'b', 10, false, false}}, {'b'}, 0},
        {"an earlier order", {{'a', 9, false, false}, {'b', 10, false, false}}, {'b'}, 0},
        {"a later order not due", {{'a', 10, false, false}, {'b', 11, false, false}}, {'a'}, 1},
        {"a modifier at the head runs in turn", {{'m', 10, false, true}, {'b', 10, false, false}}, {'m', 'b'}, 0},
        {"a modifier behind runs first", {{'a', 10, false, false}, {'m', 10, false, true}}, {'m', 'a'}, 0},
        {"a stop-on-engage order is superseded too", {{'s', 10, true, false}, {'b', 10, false, false}}, {'b'}, 0},
        {"a stop-on-engage order supersedes nothing", {{'a', 10, false, false}, {'s', 10, true, false}}, {'a', 's'},
         0},
    };
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        cServerBattleCompany* c = Company();
        std::vector<char> log;
        for (const sOrder& o : k.orders)
            Queue(c).Append(new cNotingOrder(log, o.name, o.tick, o.stopOnEngage, o.modifier));
        Queue(c).Process(10);
        EXPECT_EQ(log, k.run);
        EXPECT_EQ(Queue(c).Count(), k.left);
        // An order not yet due still refers to this round's log, so it is released before the log
        // goes out of scope.
        Queue(c).Clear();
    }
}

TEST_F(BattleOrdersTest, AStopOnEngageMoveWaitsForTheIdleCompanyWhileAChargeBehindItRunsAtOnce)
{
    cServerBattleCompany* c = Company();
    // Busy with a move given with stop-on-engage.
    c->OrderMove(kPointA, cFixed(), true, -1.0f);
    ASSERT_EQ(c->GetState(), cServerBattleCompany::STATE_MOVING);
    ASSERT_TRUE(c->m_bStopOnEngage);

    Queue(c).AddMove(kPointB, cFixed(), 10, true, -1.0f);
    Queue(c).AddCharge(10);
    // Both orders are due, but the move at the head must wait for an idle company. Processing
    // passes over it to the charge and keeps it queued.
    Queue(c).Process(10);
    EXPECT_TRUE(c->IsCharging()) << "the charge behind the waiting move ran";
    ASSERT_EQ(Queue(c).Count(), 1);
    EXPECT_TRUE(Queue(c).GetHead()->IsStopOnEngageMove());
    EXPECT_EQ(Destination(c)[0], kPointA[0]) << "the move waits";

    Queue(c).Process(11);
    EXPECT_EQ(Queue(c).Count(), 1) << "still busy";

    c->Stop();
    ASSERT_EQ(c->GetState(), cServerBattleCompany::STATE_IDLE);
    c->SetMoveCompleted(false);
    // The move was due at tick 10 and runs only now at 12: once due, it is held back by the
    // company's state and not by its tick.
    Queue(c).Process(12);
    EXPECT_EQ(Queue(c).Count(), 0);
    EXPECT_EQ(c->GetState(), cServerBattleCompany::STATE_MOVING);
    ASSERT_NE(Destination(c), nullptr);
    EXPECT_EQ(Destination(c)[0], kPointB[0]);
    EXPECT_TRUE(c->IsMoveCompleted());
}

TEST_F(BattleOrdersTest, AMoveToMinusOneStopsTheCompany)
{
    // With a grid present, ordinary points are clamped onto the field, so a coordinate of -5
    // becomes 0. Setting one here proves that the stop point is exempt; clamped to 0, 0 it would
    // be an ordinary destination.
    m_Battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    cServerBattleCompany* c = Company();
    c->OrderMove(kPointA, cFixed(), false, -1.0f);
    ASSERT_EQ(c->GetState(), cServerBattleCompany::STATE_MOVING);
    Queue(c).AddMove(kStop, cFixed(), 10, false, -1.0f);
    ASSERT_NE(Queue(c).GetHead()->GetTargetPoint(), nullptr);
    EXPECT_EQ(Queue(c).GetHead()->GetTargetPoint()[0], -1.0f) << "the stop point is kept off the grid";
    Queue(c).Process(10);
    EXPECT_EQ(c->GetState(), cServerBattleCompany::STATE_IDLE);
    EXPECT_EQ(Destination(c), nullptr);
}

TEST_F(BattleOrdersTest, DropDueDropsOnlyTheDueStopOnEngageMovesAtTheHead)
{
    struct sCase
    {
        const char* name;
        bool attackFirst;
        int32_t moveTick;
        int32_t left;
    };
    // Dropping works from the head and ends at the first order that is not a due stop-on-engage
    // move. With the attack in front, the due move behind it survives and 2 remain. With the move
    // in front, it goes and the attack stays, leaving 1. A move for tick 11 is not due at 10, so
    // both stay.
    for (const sCase& k : {sCase{"an attack at the head", true, 10, 2}, sCase{"a due move at the head", false, 10, 1},
                           sCase{"a move not due yet", false, 11, 2}})
    {
        SCOPED_TRACE(k.name);
        cServerBattleCompany* c = Company();
        if (k.attackFirst)
            Queue(c).AddAttack(10);
        Queue(c).AddMove(kPointA, cFixed(), k.moveTick, true, -1.0f);
        if (!k.attackFirst)
            Queue(c).AddAttack(10);
        Queue(c).DropDue(10);
        EXPECT_EQ(Queue(c).Count(), k.left);
    }
}

TEST_F(BattleOrdersTest, TheQueueRefusesAFormationOutsideTheKindsAndKeepsPointsOnTheGrid)
{
    cServerBattleCompany* c = Company();
    // Kinds 0 to 20 are accepted, as the two calls below show; -1 and 21 are the nearest values
    // outside that range.
    for (const int32_t kind : {-1, 21, 100})
    {
        Queue(c).AddChangeFormation(kind, 10);
        EXPECT_EQ(Queue(c).Count(), 0) << kind;
    }
    Queue(c).AddChangeFormation(0, 10);
    Queue(c).AddChangeFormation(20, 10);
    EXPECT_EQ(Queue(c).Count(), 2);
    Queue(c).AddEnterContainer(nullptr, 10);
    EXPECT_EQ(Queue(c).Count(), 2) << "no container, no order";
    // Empties the queue so that GetHead in the loop below returns the new move and not a formation
    // change.
    Queue(c).Clear();

    // On a 64 x 64 grid of 6-foot cells the field ends short of 384 feet.
    m_Battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    struct sCase
    {
        float in[2];
        float out[2];
    };
    // Each axis is limited on its own to 0 through 383. For -5, 400 the x rises to 0 and the y
    // falls to 383, while 60, 90 passes unchanged.
    for (const sCase& k : {sCase{{500.0f, 20.0f}, {383.0f, 20.0f}}, sCase{{-5.0f, 400.0f}, {0.0f, 383.0f}},
                           sCase{{60.0f, 90.0f}, {60.0f, 90.0f}}})
    {
        Queue(c).AddMove(k.in, cFixed(), 10, false, -1.0f);
        Queue(c).AddFillMoat(k.in, 10);
        // These casts are unchecked and rely on the queue keeping the order of the two calls
        // above: the move at the head, the moat order linked behind it.
        const auto* move = static_cast<const cServerBattleOrderMove*>(Queue(c).GetHead());
        const auto* moat = static_cast<const cServerBattleOrderFillMoat*>(move->m_pNext);
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            EXPECT_EQ(move->m_Target[axis], k.out[axis]) << k.in[0] << ", " << k.in[1];
            EXPECT_EQ(moat->m_Target[axis], k.out[axis]) << k.in[0] << ", " << k.in[1];
        }
        Queue(c).Clear();
    }
}

TEST_F(BattleOrdersTest, EachOrderClassCallsItsEntryPoint)
{
    cServerBattleCompany* target = Company();
    struct sCase
    {
        const char* name;
        // Plain function pointers accept only lambdas without captures, so the target company is
        // passed as an argument, even to cases that ignore it.
        void (*add)(cServerBattleOrderQueue&, cServerBattleCompany*);
        bool (*check)(const cServerBattleCompany&, const cServerBattleCompany*);
    };
    const sCase cases[] = {
        {"attack company", [](cServerBattleOrderQueue& q, cServerBattleCompany* t) { q.AddAttackCompany(t, 10); },
         [](const cServerBattleCompany& c, const cServerBattleCompany* t) {
             return c.GetState() == cServerBattleCompany::STATE_ATTACKING_COMPANY && c.m_pTargetCompany == t;
         }},
        {"hold", [](cServerBattleOrderQueue& q, cServerBattleCompany*) { q.AddHold(10); },
         [](const cServerBattleCompany& c, const cServerBattleCompany*) { return c.IsHolding(); }},
        {"fill moat", [](cServerBattleOrderQueue& q, cServerBattleCompany*) { q.AddFillMoat(kPointB, 10); },
         [](const cServerBattleCompany& c, const cServerBattleCompany*) {
             return c.GetState() == cServerBattleCompany::STATE_FILLING_MOAT && c.m_vFillMoatPoint[0] == kPointB[0];
         }},
        {"change formation", [](cServerBattleOrderQueue& q, cServerBattleCompany*) { q.AddChangeFormation(1, 10); },
         [](const cServerBattleCompany& c, const cServerBattleCompany*) { return c.m_iFormationKind == 1; }},
        {"knight position", [](cServerBattleOrderQueue& q, cServerBattleCompany*) { q.AddToggleKnightPos(10); },
         [](const cServerBattleCompany& c, const cServerBattleCompany*) { return c.m_bKnightLeadsFromFront; }},
    };
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        cServerBattleCompany* c = Company();
        k.add(Queue(c), target);
        Queue(c).Process(10);
        EXPECT_EQ(Queue(c).Count(), 0);
        EXPECT_TRUE(k.check(*c, target));
    }
}

TEST_F(BattleOrdersTest, ASiegeTowerSentIntoAWallDrivesToItInstead)
{
    auto* wall = new cServerBattleCastleComponentWithContainer(1, cServerBattleCastleComponent::kWall);
    // The data must be attached first, because the following lines write through GetData().
    wall->SetData(new cServerBattleGameObjectData);
    wall->GetData()->SetHitPoints(cFixed::FromInt(100));
    wall->GetData()->m_Position[0] = 200.0f;
    wall->GetData()->m_Position[1] = 80.0f;
    wall->m_fWidth = 30.0f;
    wall->m_fDepth = 6.0f;
    m_Battle.AddObjectToMasterList(wall);
    struct sCase
    {
        const char* name;
        int32_t basicType;
        int32_t state;
    };
    for (const sCase& k : {sCase{"foot soldiers go in", BASIC_HEAVY_INFANTRY, cServerBattleCompany::STATE_MOVING},
                           sCase{"a siege tower docks", BASIC_TOWER, cServerBattleCompany::STATE_SIEGE_TOWER_ADVANCE}})
    {
        SCOPED_TRACE(k.name);
        // Only the company's own basic type changes between the cases; the shared unit type stays
        // heavy infantry. The choice between walking in and docking therefore follows the
        // company's field.
        cServerBattleCompany* c = Company(k.basicType);
        Queue(c).AddEnterContainer(wall->GetContainer(), 10);
        Queue(c).Process(10);
        EXPECT_EQ(c->GetState(), k.state);
        // The order was given the wall's container, yet the company records the wall itself,
        // whichever way it approaches.
        EXPECT_EQ(c->m_pOrderObject, wall);
    }
}

TEST_F(BattleOrdersTest, TheCompanyTickCarriesOutTheOrdersOfTheGamesTickAndARoutDropsTheWaitingMoves)
{
    cServerBattleCompany* c = Company();
    Queue(c).AddMove(kPointA, cFixed(), 10, false, -1.0f);
    GetServerGame().m_iTick = 9;
    c->Tick();
    EXPECT_EQ(Queue(c).Count(), 1);
    GetServerGame().m_iTick = 10;
    c->Tick();
    EXPECT_EQ(Queue(c).Count(), 0);
    EXPECT_EQ(c->GetState(), cServerBattleCompany::STATE_MOVING);

    // A routing company gives up the stop-on-engage moves due.
    cServerBattleCompany* r = Company();
    Queue(r).AddMove(kPointA, cFixed(), 10, true, -1.0f);
    Queue(r).AddMove(kPointB, cFixed(), 11, true, -1.0f);
    // Rout takes no tick, and the game's tick is still 10 from above. The move due at 10 is
    // dropped without being carried out, and the one for 11 is kept.
    r->Rout();
    EXPECT_EQ(Queue(r).Count(), 1) << "the move due later stays";
    EXPECT_EQ(Queue(r).GetHead()->m_iTick, 11);
}

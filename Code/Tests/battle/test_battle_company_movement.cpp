// A company on the move: its path kept or planned again as its target moves,
// the path end it cannot stand at, the charge (arming, priming, the ends of
// the run and the wait after them) and the order a right click would give it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "BattleOnGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleCompany_ChargeTuning.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/FileSystem.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"
#include "shell/GameOperatorTable.h"

namespace
{
// The charge timers count ticks, so a wait of 30 seconds reads as 30 * kTicks in the checks below.
constexpr int32_t kTicks = cServerGame::kTicksPerSecond;

// Fixture that gives each test a fresh battle between players 0 and 1, with charge settings at
// their defaults. Companies are put together by hand, and the charge tests feed TickCharge through
// Step one tick at a time, so they control the leader's flags and position exactly.
class CompanyMovementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the two are added, so the list holds exactly two players whatever ran
        // earlier in the same process.
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        BuildTrigTables();
        m_pBattle = MakeBattleOnGrid(0, 1);
        // The charge settings are global and the script test overwrites them. Without this reset
        // its 12 and 7 second values would leak into tests that count on 30 and 5.
        g_CompanyChargeTuning = cCompanyChargeTuning{};
    }
    void TearDown() override
    {
        EndBattleOnGrid(m_pBattle);
        GetPlayerList().Clear();
    }
    // Makes a new type on each call, so a test can change the stats of one company's type without
    // touching another's. The id depends on the basic type alone, so two types of the same basic
    // type share it. The fixture keeps ownership; the company only holds the returned pointer.
    const cUnitType* Type(int32_t basicType, int32_t range)
    {
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_iID = 70 + basicType;
        t.m_Stats.m_iBasicType = basicType;
        t.m_Stats.m_iRange = range;
        return &t;
    }
    // A company of the player's units standing at (x, y); the first one leads.
    cServerBattleCompany* Company(int32_t player, int32_t units, int32_t basicType, float x, float y,
                                  int32_t range = 0)
    {
        cServerBattleCompany* c = m_pBattle->AddCompany(player);
        c->m_pUnitType = Type(basicType, range);
        c->m_iBasicType = basicType;
        c->SetFormation(FORMATION_BOX);
        for (int32_t i = 0; i < units; ++i)
        {
            auto* u = new cServerBattleUnit;
            u->SetData(new cServerBattleUnitData);
            // Units get their company pointer, hit points and position before they are registered
            // with the battle and the company, so neither list takes in a half-built unit.
            u->m_pServerCompany = c;
            u->GetData()->SetHitPoints(cFixed::FromInt(100));
            u->GetData()->m_Position[0] = x;
            // Units stand 3 feet apart along y: three of them at y = 60 stand at 60, 63 and 66.
            u->GetData()->m_Position[1] = y + 3.0f * float(i);
            m_pBattle->AddObjectToMasterList(u);
            m_pBattle->AddUnit(u);
            c->AddUnit(u);
        }
        c->m_iStartUnitCount = units;
        // The leader stands at (x, y).
        c->SetLeader(c->GetFirstUnit());
        // The first unit in the company's list need not be the one placed at y, so the leader is
        // put there explicitly.
        c->GetLeader()->GetData()->m_Position[1] = y;
        c->GetLeader()->GetData()->m_Facing = cFixed();
        // Whoever already stood at y makes room by going to the end of the row. With three units
        // at y = 60 and a leader taken from 66, the unit at 60 goes to 69. The walk starts at the
        // second unit so that the leader itself is not moved off again. The exact float comparison
        // holds because the first unit got y + 0.
        for (cServerBattleUnit* u = c->GetFirstUnit()->m_pNextInCompany; u; u = u->m_pNextInCompany)
            if (u->GetData()->m_Position[1] == y)
                u->GetData()->m_Position[1] = y + 3.0f * float(units);
        // Comes last because the bounds are worked out from the unit positions, which the lines
        // above still change.
        c->UpdateBounds();
        return c;
    }
    static cServerBattleUnitData& Leader(cServerBattleCompany& c) { return *c.GetLeader()->GetUnitData(); }
    // One tick of the leader: moved (and running) or standing, at x.
    static void Step(cServerBattleCompany& c, bool running, float x)
    {
        cServerBattleUnitData& d = Leader(c);
        // Both flags are written on every call, so nothing carries over from the tick before.
        d.SetFlagA(cServerBattleUnitData::FLAGA_MOVED | cServerBattleUnitData::FLAGA_RUNNING, false);
        d.SetFlagA(cServerBattleUnitData::FLAGA_MOVED, running);
        d.SetFlagA(cServerBattleUnitData::FLAGA_RUNNING, running);
        d.m_Position[0] = x;
        // Flags and position must be set first: TickCharge reads them and adds the distance from
        // the last seen position to the run.
        c.TickCharge();
    }

    std::unique_ptr<cServerBattle> m_pBattle;
    // Held by pointer, so a type stays at the same address when the vector grows and the
    // companies' pointers remain valid.
    std::vector<std::unique_ptr<cUnitType>> m_Types;
};
}  // namespace

// Priming is decided when the order is given, from the leader's moved flag at that moment; no tick
// runs in this test. IsCharging reports the primed wait, while m_bChargeArmed reports the order
// itself.
TEST_F(CompanyMovementTest, AChargeOrderedWhileTheLeaderMovesIsArmedButNotPrimed)
{
    cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    c->SetCharge(true);
    EXPECT_TRUE(c->m_bChargeArmed);
    EXPECT_TRUE(c->IsCharging()) << "a standing leader waits primed";
    Leader(*c).SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
    // Ordering again looks at the leader anew, so the primed state from the first order goes away
    // while the charge stays armed.
    c->SetCharge(true);
    EXPECT_TRUE(c->m_bChargeArmed);
    EXPECT_FALSE(c->IsCharging()) << "a moving leader runs at once";
    c->SetCharge(false);
    EXPECT_FALSE(c->m_bChargeArmed);
    EXPECT_FALSE(c->IsCharging());
}

TEST_F(CompanyMovementTest, AChargeEndsAtAnObstacleAheadOrPastItsDistanceAndWaitsThirtySeconds)
{
    struct sCase
    {
        const char* what;
        float blockedAtX;  // a blocked cell at this x on the leader's row; < 0 none
        float chargeDistance;
        int32_t runTicks;  // ticks of running before the charge ends
    };
    // The first two rows allow 1000 feet so that only the blocked cell can end the run; it does so
    // on the first tick, with the leader at 62. The last row has no obstacle: at 2 feet a tick the
    // run is 2, 4, then 6 feet, and passes 4.5 on the third tick.
    const sCase cases[] = {
        {"a blocked cell 12 feet ahead", 60.0f + 12.0f, 1000.0f, 1},
        {"a blocked cell 6 feet ahead", 60.0f + 6.0f, 1000.0f, 1},
        {"past the type's charge distance", -1.0f, 4.5f, 3},
    };
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Each case needs a new battle, or the blocked cells and companies of the case before
        // would stand in the leader's way.
        m_pBattle = MakeBattleOnGrid(0, 1);
        cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
        // The cast is legal because Type created the object as non-const, and no other company
        // shares it.
        const_cast<cUnitType*>(c->m_pUnitType)->m_Stats.m_fChargeDistance = k.chargeDistance;
        if (k.blockedAtX >= 0.0f)
        {
            const int32_t cx = cBattleGrid::CellOf(k.blockedAtX), cy = cBattleGrid::CellOf(60.0f);
            m_pBattle->GetBattleGrid()->GetCell(cx, cy).m_uFlags |= BATTLE_CELL_BLOCKED;
        }
        c->SetCharge(true);
        // The run is measured from this point. Setting it to the leader's start makes the first
        // step count as 2 feet.
        c->m_vChargeLastPos[0] = 60.0f;
        c->m_vChargeLastPos[1] = 60.0f;
        float x = 60.0f;
        for (int32_t t = 0; t < k.runTicks; ++t)
            Step(*c, true, x += 2.0f);
        EXPECT_FALSE(c->m_bChargeArmed);
        EXPECT_EQ(c->m_iChargeCooldown, 30 * kTicks);
        // While it waits a new charge order is dropped the first tick the
        // leader stands, and the wait runs out after 30 s.
        c->SetCharge(true);
        Step(*c, false, x);
        EXPECT_FALSE(c->m_bChargeArmed);
        // Starts at 1 because the standing step above already took one tick off the wait; together
        // they make exactly 30 * kTicks ticks.
        for (int32_t t = 1; t < 30 * kTicks; ++t)
            Step(*c, false, x);
        EXPECT_EQ(c->m_iChargeCooldown, 0);
    }
}

TEST_F(CompanyMovementTest, AFreeRunKeepsTheChargeAndContactGivesTheBonusForFiveSeconds)
{
    cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    c->SetCharge(true);
    c->m_vChargeLastPos[0] = 60.0f;
    c->m_vChargeLastPos[1] = 60.0f;
    Step(*c, true, 62.0f);
    Step(*c, true, 64.0f);
    EXPECT_TRUE(c->m_bChargeArmed);
    EXPECT_FALSE(c->IsCharging()) << "the leader set off";
    // Two steps of 2 feet each, from 60 to 62 and on to 64.
    EXPECT_FLOAT_EQ(c->m_fChargeRun, 4.0f);
    EXPECT_EQ(c->m_iChargeCooldown, 0);

    // Contact is set by hand, as no enemy is in this battle. The next tick starts the bonus at its
    // full length and still counts its own 1 foot of movement, so the run goes from 4 to 5.
    c->m_bEngaged = true;
    Step(*c, true, 65.0f);
    EXPECT_EQ(c->m_iChargeBonusTimer, 5 * kTicks);
    EXPECT_FLOAT_EQ(c->m_fChargeRun, 5.0f) << "the run is kept at contact";
    // Uses up all but one tick of the bonus, so the charge must still be armed here. The step
    // after the loop takes the last tick, and only then are the charge and its run cleared.
    for (int32_t t = 1; t < 5 * kTicks; ++t)
        Step(*c, true, 65.0f);
    EXPECT_TRUE(c->m_bChargeArmed);
    Step(*c, true, 65.0f);
    EXPECT_EQ(c->m_iChargeBonusTimer, 0);
    EXPECT_FALSE(c->m_bChargeArmed);
    EXPECT_EQ(c->m_fChargeRun, 0.0f);
}

TEST_F(CompanyMovementTest, RunningWithoutAChargeRestartsTheWaitEveryTick)
{
    cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    for (int32_t t = 0; t < 40; ++t)
    {
        // Each running tick sets the wait back to its full length, so it cannot run down until the
        // leader stands; the first standing tick then takes off one.
        Step(*c, true, 60.0f + float(t));
        ASSERT_EQ(c->m_iChargeCooldown, 30 * kTicks) << "tick " << t;
    }
    Step(*c, false, 100.0f);
    EXPECT_EQ(c->m_iChargeCooldown, 30 * kTicks - 1);
    // Routing and resting companies run without a cool-down.
    cServerBattleCompany* r = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 200.0f);
    r->m_iState = cServerBattleCompany::STATE_ROUTING;
    Step(*r, true, 70.0f);
    EXPECT_EQ(r->m_iChargeCooldown, 0);
}

TEST_F(CompanyMovementTest, TheBattleScriptSetsTheChargeSettings)
{
    std::unique_ptr<GSInterpreter> interp = CreateGameInterpreter();
    int32_t errors = 0;
    // Counts script errors so the test can tell a clean run from one that reported something.
    interp->m_ErrorOutputHook = [&](const char16_t*) {
        ++errors;
        return 1;
    };
    // Operands come before their operator, so each number belongs to the name that follows it.
    interp->ExecuteString(u"12 SetCHARGE_RESET_TIME_IN_SECONDS 7 SetCHARGE_OFFENSE_BONUS_TIME_IN_SECONDS "
                          u"150 SetFAKE_MAXIMUM_CHARGE_RANGE 24.9 SetMINIMUM_CHARGE_RANGE");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(g_CompanyChargeTuning.m_iResetSeconds, 12);
    EXPECT_EQ(g_CompanyChargeTuning.m_iOffenseBonusSeconds, 7);
    EXPECT_EQ(g_CompanyChargeTuning.m_iFakeMaximumRange, 150);
    EXPECT_EQ(g_CompanyChargeTuning.m_iMinimumRange, 24) << "a real is truncated";
    // Run with nothing before it, the operator finds no operand: it reports an error and leaves
    // the 12 from above in place.
    interp->ExecuteString(u"SetCHARGE_RESET_TIME_IN_SECONDS");
    EXPECT_GT(errors, 0);
    EXPECT_EQ(g_CompanyChargeTuning.m_iResetSeconds, 12) << "a missing operand keeps the value";

    cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    // Running without a charge starts the wait, which shows that TickCharge takes its length from
    // the settings the script changed.
    Step(*c, true, 61.0f);
    EXPECT_EQ(c->m_iChargeCooldown, 12 * kTicks);

    // The shipped script gives the settings their defaults.
    const std::string saved = cFileSystem::InstallFolder();
    cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
    // The missing operand above was counted, so the count starts again for the shipped script.
    errors = 0;
    interp->RunFile(u"battle.gs");
    // The install folder is global, so it is put back straight after the run, before any check.
    cFileSystem::SetInstallFolder(saved);
    EXPECT_EQ(errors, 0);
    // A default-constructed object is the reference, so the defaults are not repeated here. The
    // settings still hold 12 and 7 seconds when battle.gs starts, so for these two a match means
    // that the script really set them.
    const cCompanyChargeTuning d;
    EXPECT_EQ(g_CompanyChargeTuning.m_iResetSeconds, d.m_iResetSeconds);
    EXPECT_EQ(g_CompanyChargeTuning.m_iOffenseBonusSeconds, d.m_iOffenseBonusSeconds);
    EXPECT_EQ(g_CompanyChargeTuning.m_iFakeMaximumRange, d.m_iFakeMaximumRange);
    EXPECT_EQ(g_CompanyChargeTuning.m_iMinimumRange, d.m_iMinimumRange);
}

TEST_F(CompanyMovementTest, TheOrderPreviewGivesTheCursorKindAndWhetherTheOrderCanBeDone)
{
    cServerBattle& b = *m_pBattle;
    // With player 1 owning the castle, player 0's companies below are the besiegers. The second
    // half of the test turns this round.
    b.m_iCastleOwner = 1;
    auto* wall = PlacedPiece(b, new cServerBattleCastleComponentWithContainer(1, cServerBattleCastleComponent::kWall),
                        200.0f, 200.0f);
    wall->m_fWidth = 30.0f;
    wall->m_fDepth = 6.0f;
    auto* deadWall = PlacedPiece(
        b, new cServerBattleCastleComponentWithContainer(2, cServerBattleCastleComponent::kWall), 260.0f, 200.0f);
    // No hit points left makes this the fallen wall, for which the preview offers no attack.
    deadWall->GetData()->m_HitPoints = cFixed();
    auto* gatehouse = PlacedPiece(b, new cServerBattleCastleComponentGatehouse(3, 1), 150.0f, 200.0f);
    auto* gate =
        PlacedPiece(b, new cServerBattleCastleComponentGate(4, cServerBattleCastleComponent::kGate), 150.0f, 200.0f);
    // Gatehouse and gate are linked both ways, since an order aimed at either must reach the same
    // answer: a ram gets kind 9 for both.
    gatehouse->m_pGate = gate;
    gate->m_pGatehouse = gatehouse;
    auto* openGatehouse = PlacedPiece(b, new cServerBattleCastleComponentGatehouse(5, 1), 100.0f, 200.0f);
    auto* openGate =
        PlacedPiece(b, new cServerBattleCastleComponentGate(6, cServerBattleCastleComponent::kGate), 100.0f, 200.0f);
    openGatehouse->m_pGate = openGate;
    openGatehouse->m_bOpen = true;

    cServerBattleCompany* foot = Company(0, 4, BASIC_HEAVY_INFANTRY, 100.0f, 100.0f);
    // With range 50 the leader at (100, 130) is about 28 feet from the near enemy at (120, 110)
    // and about 262 from the far one at (300, 300), which gives one row in range and one out of
    // range.
    cServerBattleCompany* archers = Company(0, 4, BASIC_MISSILE, 100.0f, 130.0f, 50);
    cServerBattleCompany* meleeArchers = Company(0, 4, BASIC_MISSILE, 100.0f, 160.0f, 50);
    meleeArchers->SetMeleeMode(true);
    cServerBattleCompany* ram = Company(0, 1, BASIC_RAM, 140.0f, 170.0f);
    cServerBattleCompany* tower = Company(0, 1, BASIC_TOWER, 190.0f, 170.0f);
    // The wall at (200, 200) is about 161 feet away, well within 300. The ballista below reaches
    // 60, while its target is about 396 feet off.
    cServerBattleCompany* catapult = Company(0, 1, BASIC_CATAPULT, 120.0f, 60.0f, 300);
    cServerBattleCompany* ballista = Company(0, 1, BASIC_BALLISTA, 20.0f, 20.0f, 60);
    cServerBattleCompany* knights = Company(0, 4, BASIC_HEAVY_CAVALRY, 60.0f, 100.0f);
    const_cast<cUnitType*>(knights->m_pUnitType)->m_Stats.m_bMounted = 1;
    cServerBattleCompany* near = Company(1, 4, BASIC_LIGHT_INFANTRY, 120.0f, 110.0f);
    cServerBattleCompany* far = Company(1, 4, BASIC_LIGHT_INFANTRY, 300.0f, 300.0f);

    // One click and the expected answer. Each row sets either company or object and leaves the
    // other null.
    struct sRow
    {
        const char* what;
        cServerBattleCompany* actor;
        cServerBattleCompany* company;
        cServerBattleGameObject* object;
        int32_t kind;
        // Separate from kind: a shot out of range still gives kind 4, but with valid false. Kind 0
        // always comes with valid true in these rows.
        bool valid;
    };
    const sRow rows[] = {
        {"foot against an enemy outside containers", foot, near, nullptr, 2, true},
        {"foot against a friendly foot company", foot, archers, nullptr, 0, true},
        {"foot at the enemy's wall", foot, nullptr, wall, 16, true},
        {"foot at a fallen wall", foot, nullptr, deadWall, 0, true},
        {"foot boarding a friendly siege tower", foot, tower, nullptr, 14, true},
        {"archers in range", archers, near, nullptr, 4, true},
        {"archers out of range", archers, far, nullptr, 4, false},
        {"archers in melee mode", meleeArchers, near, nullptr, 2, true},
        {"a ram at a closed gatehouse", ram, nullptr, gatehouse, 9, true},
        {"a ram at the gate of a closed gatehouse", ram, nullptr, gate, 9, true},
        {"a ram at an open gatehouse", ram, nullptr, openGatehouse, 0, true},
        {"a ram at a wall", ram, nullptr, wall, 0, true},
        {"a siege tower at a wall", tower, nullptr, wall, 15, true},
        {"a siege tower at a gatehouse", tower, nullptr, gatehouse, 0, true},
        {"a catapult at a wall in range", catapult, nullptr, wall, 10, true},
        {"a catapult at an enemy company in range", catapult, near, nullptr, 3, true},
        {"a ballista at an enemy out of range", ballista, far, nullptr, 4, false},
        {"a ballista at a friendly company", ballista, foot, nullptr, 0, true},
        {"knights against an enemy", knights, near, nullptr, 2, true},
        {"knights at a wall", knights, nullptr, wall, 0, true},
    };
    for (const sRow& r : rows)
    {
        SCOPED_TRACE(r.what);
        // The point is taken from the target itself, as if the click had landed on it.
        float point[2] = {0.0f, 0.0f};
        if (r.company)
            CompanyUnits::UnitPosition(r.company->GetLeadUnit(), point);
        else
            CompanyUnits::ObjectPosition(r.object, point);
        // No row expects -1, so a preview that leaves kind unwritten fails.
        int32_t kind = -1;
        bool valid = false;
        r.actor->PreviewOrder(r.company, r.object, point, kind, valid);
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(valid, r.valid);
    }

    // The castle owner's men go into their own wall while it has room.
    b.m_iCastleOwner = 0;
    int32_t kind = -1;
    bool valid = true;
    const float at[2] = {200.0f, 200.0f};
    foot->PreviewOrder(nullptr, wall, at, kind, valid);
    EXPECT_EQ(kind, 13);
    EXPECT_FALSE(valid) << "its doors are shut";
    wall->GetContainer()->SetDoorsOpen(true);
    foot->PreviewOrder(nullptr, wall, at, kind, valid);
    EXPECT_EQ(kind, 13);
    EXPECT_TRUE(valid);
    ram->PreviewOrder(nullptr, gatehouse, at, kind, valid);
    EXPECT_EQ(kind, 0) << "no ram of the castle owner batters a gate";

    // A routing company previews nothing.
    foot->m_iState = cServerBattleCompany::STATE_ROUTING;
    // The same target gave this company kind 2 in the table, so the routing state alone accounts
    // for the 0.
    foot->PreviewOrder(near, nullptr, at, kind, valid);
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(valid);
}

TEST_F(CompanyMovementTest, AMoveAlwaysPlansAgainWhileAnAttackKeepsItsPathForATargetThatMovedLittle)
{
    cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    const float first[2] = {200.0f, 60.0f}, tenFeetOn[2] = {210.0f, 60.0f};
    c->OrderMove(first, cServerBattleCompany::kNoFacing, false, -1.0f);
    // The path holds the start and the destination, so waypoint 1 is both the first leg's end and
    // the last point.
    ASSERT_EQ(c->m_pPath->GetWaypointCount(), 2) << "no route found: the straight path";
    EXPECT_EQ(c->m_pPath->GetWaypoint(1).x, 200.0f);
    EXPECT_EQ(c->m_iWaypoint, 1) << "on its first leg";
    c->OrderMove(tenFeetOn, cServerBattleCompany::kNoFacing, false, -1.0f);
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 210.0f);
    EXPECT_EQ(c->m_pPath->GetWaypoint(1).x, 210.0f) << "a move plans again";

    cServerBattleCompany* enemy = Company(1, 2, BASIC_LIGHT_INFANTRY, 150.0f, 150.0f);
    c->OrderAttackCompany(enemy);
    ASSERT_EQ(c->m_pPath->GetDestination()[0], 150.0f);
    // Only c is ticked, so the enemy stays exactly where the test puts it. The path's destination
    // is still 150, which makes this a shift of 10 feet.
    enemy->GetLeadUnit()->GetData()->m_Position[0] = 160.0f;
    c->Tick();
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 150.0f) << "10 feet keep the path";
    EXPECT_EQ(c->m_pPath->GetWaypoint(c->m_pPath->GetWaypointCount() - 1).x, 150.0f);
    // The shift counts from the destination the path was planned for: 175 is 25 feet from 150,
    // though only 15 from the enemy's last place.
    enemy->GetLeadUnit()->GetData()->m_Position[0] = 175.0f;
    c->Tick();
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 175.0f) << "25 feet plan again";
    EXPECT_EQ(c->m_pPath->GetWaypoint(c->m_pPath->GetWaypointCount() - 1).x, 175.0f);
    m_pBattle->GetBattleGrid()->RaiseRevision();
    // Just 5 feet from the planned 175, less than the 10 that kept the path before, so the raised
    // revision must be what causes the new plan.
    enemy->GetLeadUnit()->GetData()->m_Position[0] = 180.0f;
    c->Tick();
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 180.0f) << "a changed grid plans again";
}

TEST_F(CompanyMovementTest, TheLeaderWalksTheLegsAndArrivesBlockedOnlyWhenTwoOrMoreCannotStandAtTheEnd)
{
    cBattleGrid& grid = *m_pBattle->GetBattleGrid();
    // A pocket of one free cell at (200, 200) amid blocked ground.
    const int32_t px = cBattleGrid::CellOf(200.0f), py = cBattleGrid::CellOf(200.0f);
    // Blocks a square of 9 by 9 cells except its centre, 80 cells in all.
    for (int32_t y = py - 4; y <= py + 4; ++y)
        for (int32_t x = px - 4; x <= px + 4; ++x)
            if (x != px || y != py)
                grid.GetCell(x, y).m_uFlags |= BATTLE_CELL_BLOCKED;
    // The derived maps come from the cell flags, so they are rebuilt after the flags change and
    // before any order plans on them.
    grid.RebuildDerivedMaps();
    const float pocket[2] = {200.0f, 200.0f};
    // All three companies share one battle, so those from earlier rounds are still there, with
    // their leader in the pocket.
    for (const int32_t units : {1, 2, 4})
    {
        SCOPED_TRACE(units);
        cServerBattleCompany* c = Company(0, units, BASIC_HEAVY_INFANTRY, 100.0f, 200.0f);
        c->OrderMove(pocket, cServerBattleCompany::kNoFacing, false, -1.0f);
        ASSERT_EQ(c->m_iWaypoint, 1);
        EXPECT_EQ(c->m_fxFacing, cFixed()) << "the first leg runs along x";
        EXPECT_FALSE(c->m_bArrived);
        float target[2];
        cFixed facing;
        ASSERT_TRUE(c->GetMoveTarget(target, facing));
        // The leader is put straight on the leg's target instead of walking there. The check then
        // finds the last waypoint reached and marks the company as arrived.
        c->GetLeader()->GetData()->m_Position[0] = target[0];
        c->GetLeader()->GetData()->m_Position[1] = target[1];
        EXPECT_TRUE(c->CheckWaypointReached(c->GetLeader()));
        EXPECT_TRUE(c->m_bArrived);
        // The single free cell is enough for a company of one. With two or four men the end counts
        // as blocked, although the leader himself has reached it.
        EXPECT_EQ(c->m_bPathEndBlocked, units >= 2);
    }
}

TEST_F(CompanyMovementTest, ALegShorterThanAHundredthOfAFootKeepsTheFacingAndAWideFormationNarrowsToItsCorridor)
{
    cServerBattleCompany* c = Company(0, 12, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    c->SetFormation(FORMATION_LINE);
    const float to[2] = {60.0f, 160.0f};
    c->OrderMove(to, cServerBattleCompany::kNoFacing, false, -1.0f);
    // Facing 0 looks along +x and a quarter turn along +y, the direction from (60, 60) to (60,
    // 160).
    const cFixed quarter = cFixed::FromParts(0, 0x4000);
    EXPECT_EQ(c->m_fxFacing, quarter);
    cCompanyPath& path = *c->m_pPath;
    // Adds a leg by hand at the end of the planned path. The path grows first, because the new
    // last slot must exist before it is written.
    const auto push = [&](const cCompanyPath::sWaypoint& w) {
        path.ResizeWaypoints(path.GetWaypointCount() + 1, false);
        path.GetWaypoint(path.GetWaypointCount() - 1) = w;
    };
    cCompanyPath::sWaypoint w;
    // Only 0.005 feet from the previous point, and along +x. Had the leg been used for a facing,
    // that would have become 0, so an unchanged quarter turn shows it was passed over.
    w.x = 60.005f;
    w.y = 160.0f;
    // For a waypoint, z holds the width of the corridor on the leg leading to it; 100 feet leaves
    // the line as it is.
    w.z = 100.0f;
    push(w);
    c->m_bArrived = false;
    // False here means that there was a further leg to take up, not that nothing happened: the
    // waypoint index has moved on to 2.
    EXPECT_FALSE(c->AdvanceWaypoint());
    EXPECT_EQ(c->m_iWaypoint, 2);
    EXPECT_EQ(c->m_fxFacing, quarter) << "the old facing stays";

    // A leg whose corridor is narrower than the line takes a column.
    w.x = 160.0f;
    w.z = 3.0f;
    push(w);
    // Read before advancing, since that step swaps the formation. The check that it exceeds 3
    // makes sure that the corridor really forces a change.
    const float wide = c->m_pFormation->GetClearance();
    ASSERT_GT(wide, 3.0f);
    EXPECT_FALSE(c->AdvanceWaypoint());
    // The leg runs from (60.005, 160) to (160, 160), so this time it is long enough to turn the
    // company to +x.
    EXPECT_EQ(c->m_fxFacing, cFixed());
    EXPECT_EQ(c->m_pFormation->GetKind(), c->m_pFormation->KindForCorridorWidth(3.0f));
    EXPECT_TRUE(c->IsFormationChangePending());
    EXPECT_TRUE(c->m_bWaypointLag);
}

TEST_F(CompanyMovementTest, BoundsGrowByTheRunOfATickAndAFriendlyFormationAheadBlocks)
{
    cServerBattleCompany* c = Company(0, 4, BASIC_HEAVY_INFANTRY, 100.0f, 100.0f);
    const cUnitStats& s = c->m_pUnitType->m_Stats;
    // Bounds reach past the outermost units by this margin on both sides, so they still cover the
    // units after they have moved.
    const float margin = 1.25f * s.m_fRunSpeed + s.m_fRadius;
    float minX = 1e9f, maxX = -1e9f;
    // Finds the bare extent from the unit positions, independently of the bounds that Company had
    // computed with UpdateBounds.
    for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
    {
        minX = std::min(minX, u->GetData()->m_Position[0]);
        maxX = std::max(maxX, u->GetData()->m_Position[0]);
    }
    EXPECT_FLOAT_EQ(c->m_fMinX, minX - margin);
    EXPECT_FLOAT_EQ(c->m_fMaxX, maxX + margin);

    cVector2f box[4], centre;
    float half = 0.0f;
    ASSERT_TRUE(c->GetFormationBox(box, centre, half));
    EXPECT_GT(half, 0.0f);
    // A friendly company right ahead, where the path ends, blocks; one behind
    // does not.
    cServerBattleCompany* ahead = Company(0, 4, BASIC_HEAVY_INFANTRY, 101.5f, 100.0f);
    const float end[2] = {101.5f, 100.0f};
    c->OrderMove(end, cServerBattleCompany::kNoFacing, false, -1.0f);
    // Fixes the facing to +x, so that "ahead" means a larger x: the other leader at 101.5 is 1.5
    // feet in front.
    c->m_fxFacing = cFixed();
    EXPECT_TRUE(c->IsBlockedByFriendly());
    // Now 1.5 feet behind. Only the leader is moved and UpdateBounds is not called, so the answer
    // has to follow from where that leader stands now.
    ahead->GetLeader()->GetData()->m_Position[0] = 98.5f;
    EXPECT_FALSE(c->IsBlockedByFriendly());
}

TEST_F(CompanyMovementTest, ThePathMarkersShowThePlannedDestinationThenTheQueuedOrdersTargets)
{
    cServerBattleCompany* c = Company(0, 3, BASIC_HEAVY_INFANTRY, 60.0f, 60.0f);
    // Builds a new iterator on each call, so every check walks the path and the queue from the
    // start in their current state.
    const auto points = [&] {
        std::vector<std::pair<float, float>> list;
        cCompanyPath::Iterator it(*c->m_pPath, c->m_pOrderQueue.get());
        for (float p[2]; it.Next(p);)
            list.emplace_back(p[0], p[1]);
        return list;
    };
    EXPECT_TRUE(points().empty());
    const float to[2] = {120.0f, 60.0f}, later[2] = {150.0f, 90.0f}, last[2] = {30.0f, 200.0f};
    c->OrderMove(to, cServerBattleCompany::kNoFacing, false, -1.0f);
    c->m_pOrderQueue->AddMove(later, cServerBattleCompany::kNoFacing, 50, false, -1.0f);
    // A hold has no target, so it adds no marker: one planned move and three queued orders give
    // three points.
    c->m_pOrderQueue->AddHold(60);
    c->m_pOrderQueue->AddMove(last, cServerBattleCompany::kNoFacing, 70, false, -1.0f);
    const std::vector<std::pair<float, float>> expected = {{120.0f, 60.0f}, {150.0f, 90.0f}, {30.0f, 200.0f}};
    EXPECT_EQ(points(), expected);
    // Without waypoints the path's own destination drops out and the two queued moves remain.
    c->m_pPath->ResizeWaypoints(0, false);
    EXPECT_EQ(points().size(), 2u) << "a destination without waypoints is not shown";
}

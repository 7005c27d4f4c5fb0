// Units on their way through containers and skirmishers along the path: a
// company whose path runs through a docked siege tower goes in by the
// tower's door and on to the wall at its top; a company ordered out of a
// falling wall goes along the link; a soldier leaves a tower by the door its
// route names; archers on a wall stop to shoot at the company they attack;
// skirmishers keep within the path's corridor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BattleOnGrid.h"
#include "battle/cCompanyPath.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

namespace
{
using Component = cServerBattleCastleComponent;
constexpr int32_t kCastleSide = 1;
constexpr int32_t kSiegeSide = 0;

class UnitRouteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        BuildTrigTables();
        BuildAtanTable();
        LoadShippedUnitTypes();
        m_pBattle = MakeBattleOnGrid(kSiegeSide, kCastleSide);
    }
    void TearDown() override
    {
        EndBattleOnGrid(m_pBattle);
        GetPlayerList().Clear();
    }
    static const cUnitType* Type(const char* name) { return gGame.m_pUnitTypes->FindUnitType(name); }
    cServerBattle& B() { return *m_pBattle; }

    Component* Make(int32_t kind, float x, float y, float w, float d, uint32_t doors = 0)
    {
        const float p[2] = {x, y}, s[2] = {w, d};
        return B().CreateStandardCastleComponent(p, cFixed(), kCastleSide, s, kind, false, -1, doors, cFixed::FromInt(100),
                                                 cFixed::FromInt(100), 20, 10, false, true);
    }
    cServerBattleCompany* Company(int32_t player, int32_t soldiers, float x, float y, const char* type = "Footmen")
    {
        const float p[2] = {x, y};
        return B().CreateCustomCompany(soldiers, player, p, cFixed(), Type(type), nullptr, cUnitStatsAdjustment{}, 0,
                                       1);
    }
    static std::vector<cServerBattleUnit*> Units(const cServerBattleCompany* c)
    {
        std::vector<cServerBattleUnit*> units;
        for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            units.push_back(u);
        return units;
    }
    static cServerBattleUnitAI* AI(cServerBattleUnit* u) { return u->GetUnitAI(); }
    void Tick()
    {
        GetServerGame().m_iTick = m_iTick++;
        B().Tick();
    }
    // The company's path, planned on the grid as it is now: to the target
    // object's position, else to the last point.
    void SetPath(cServerBattleCompany& c, const std::vector<sCompanyWaypoint>& waypoints,
                 cServerBattleGameObject* target = nullptr)
    {
        cCompanyPath& path = *c.m_pPath;
        path.Clear();
        path.ResizeWaypoints(int32_t(waypoints.size()), false);
        for (size_t i = 0; i < waypoints.size(); ++i)
            path.GetWaypoint(int32_t(i)) = waypoints[i];
        float at[2] = {0.0f, 0.0f};
        if (target)
        {
            at[0] = target->GetData()->m_Position[0];
            at[1] = target->GetData()->m_Position[1];
        }
        else
            for (const sCompanyWaypoint& w : waypoints)
                if (!w.IsContainer())
                    at[0] = w.x, at[1] = w.y;
        path.SetDestination(at, target);
        path.SetGridRevision(B().GetBattleGrid()->GetRevision());
        c.ResetPathProgress();
    }
    static sCompanyWaypoint Point(float x, float y) { return {x, y, 30.0f}; }
    static sCompanyWaypoint Through(cServerBattleContainer* container, int32_t door)
    {
        sCompanyWaypoint w;
        w.x = -2.0f - float(door);
        w.z = 10.0f;
        w.container = container;
        return w;
    }

    std::unique_ptr<cServerBattle> m_pBattle;
    int32_t m_iTick = 0;
};

bool Inside(const cServerBattleUnit* u, const cServerBattleContainer* c) { return u->m_pContainerLink == c; }
}  // namespace

TEST_F(UnitRouteTest, ACompanyWhosePathRunsThroughASiegeTowerGoesInByItsDoorAndOutOntoTheWallAtItsTop)
{
    Component* wall = Make(Component::kWall, 200, 200, 6, 48);
    // The tower stands against the wall, its door at its back (24 feet
    // behind it), linked to the wall and open as after docking.
    cServerBattleCompany* towers = Company(kSiegeSide, 1, 184, 200, "SIEGE_TOWER_UNIT");
    ASSERT_NE(towers, nullptr);
    cServerBattleUnit* tower = towers->GetFirstUnit();
    cServerBattleContainer* top = tower->GetContainer();
    ASSERT_NE(top, nullptr);
    AI(tower)->ClaimTowerTarget(wall->GetContainer());
    towers->m_iState = cServerBattleCompany::STATE_HOLDING;
    ASSERT_TRUE(top->AreDoorsOpen());
    float door[2];
    top->GetDoorOuterPoint(0, door);
    ASSERT_FLOAT_EQ(door[0], 160.0f);

    cServerBattleCompany* men = Company(kSiegeSide, 3, 110, 200);
    const std::vector<cServerBattleUnit*> u = Units(men);
    // Defenders far off keep the battle undecided.
    Company(kCastleSide, 1, 280, 100);
    ASSERT_EQ(u.size(), 3u);
    SetPath(*men, {Point(110, 200), Point(door[0], door[1]), Through(top, 0), Through(wall->GetContainer(), 0)}, wall);
    men->m_iState = cServerBattleCompany::STATE_MOVING;

    // Each man steps into the tower only at its door, then climbs onto the
    // wall; none walks onto the wall from the ground.
    std::vector<bool> wasInTower(u.size(), false);
    bool allOnWall = false;
    for (int32_t t = 0; t < 60 * cServerGame::kTicksPerSecond && !allOnWall; ++t)
    {
        std::vector<cVector2f> before;
        for (const cServerBattleUnit* m : u)
            before.push_back(m->GetData()->GetPosition());
        std::vector<const cServerBattleContainer*> was;
        for (const cServerBattleUnit* m : u)
            was.push_back(m->m_pContainerLink);
        Tick();
        allOnWall = true;
        for (size_t i = 0; i < u.size(); ++i)
        {
            SCOPED_TRACE(i);
            const cServerBattleContainer* now = u[i]->m_pContainerLink;
            if (!was[i] && now)
            {
                EXPECT_EQ(now, top) << "in by the tower";
                const float dx = before[i].x - door[0], dy = before[i].y - door[1];
                EXPECT_LT(dx * dx + dy * dy, 100.0f) << "from its door";
            }
            if (was[i] == top && now != top)
            {
                EXPECT_EQ(now, wall->GetContainer()) << "out at the top";
            }
            if (Inside(u[i], top))
                wasInTower[i] = true;
            allOnWall = allOnWall && Inside(u[i], wall->GetContainer());
        }
    }
    EXPECT_TRUE(allOnWall);
    for (size_t i = 0; i < u.size(); ++i)
        EXPECT_TRUE(wasInTower[i]) << i;
    EXPECT_EQ(top->GetFirstOccupant(), nullptr);
}

TEST_F(UnitRouteTest, AGarrisonLeavesAFallingWallUnderAttackForTheLinkedTower)
{
    struct sCase
    {
        const char* what;
        int32_t hitPoints;  // of 100
        int32_t burnLevel;
        bool attacked;
        bool leaves;
    };
    const sCase cases[] = {
        {"below a quarter, under attack", 24, 0, true, true},
        {"burning, under attack", 100, 2, true, true},
        {"at a quarter, under attack", 25, 0, true, false},
        {"below a quarter, left alone", 24, 0, false, false},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Component* wall = Make(Component::kWall, 200, 200, 6, 24);
        Make(Component::kTower, 215, 200, 24, 24);
        B().LinkCastleComponents();
        cServerBattleCompany* garrison = Company(kCastleSide, 2, 200, 200);
        ASSERT_TRUE(garrison->AreAllUnitsInContainer(wall->GetContainer()));
        // A garrison that has lost its leader.
        garrison->m_pLeader = nullptr;
        cServerBattleCompany* besiegers = Company(kSiegeSide, 1, 100, 100);
        if (c.attacked)
        {
            besiegers->m_iState = cServerBattleCompany::STATE_ATTACKING_OBJECT;
            besiegers->m_pOrderObject = wall;
        }
        wall->GetData()->m_HitPoints = cFixed::FromInt(c.hitPoints);
        wall->m_iBurnLevel = c.burnLevel;
        // Where they go: the first usable link whose owner stands.
        cServerBattleContainer* refuge = nullptr;
        for (const cServerBattleContainer::sLink& l : wall->GetContainer()->GetLinks())
            if (l.usable && l.other->GetOwner()->IsAlive())
            {
                refuge = l.other;
                break;
            }
        ASSERT_NE(refuge, nullptr);
        for (int32_t t = 0; t < 3; ++t)
            for (cServerBattleUnit* m : Units(garrison))
                AI(m)->Think();
        for (const cServerBattleUnit* m : Units(garrison))
            EXPECT_EQ(m->m_pContainerLink, c.leaves ? refuge : wall->GetContainer());
        m_pBattle = MakeBattleOnGrid(kSiegeSide, kCastleSide);
        m_iTick = 0;
    }
}

TEST_F(UnitRouteTest, ASoldierLeavesATowerByTheDoorHisRouteNames)
{
    // A tower with two doors: out by the second, at x + 21.
    Component* tower = Make(Component::kTower, 150, 150, 24, 24, 0x03);
    cServerBattleContainer* inside = tower->GetContainer();
    ASSERT_GE(inside->GetDoors().size(), 2u);
    cServerBattleCompany* men = Company(kCastleSide, 1, 150, 150);
    cServerBattleUnit* man = men->GetFirstUnit();
    ASSERT_TRUE(Inside(man, inside));
    float out[2];
    inside->GetDoorOuterPoint(1, out);
    // The route: into the tower, out by door 1, on to a point beyond.
    SetPath(*men, {Point(140, 150), Through(inside, 1), Point(out[0] + 40.0f, out[1])});
    for (int32_t t = 0; t < cServerGame::kTicksPerSecond && man->m_pContainerLink; ++t)
    {
        inside->Tick();
        AI(man)->Think();
    }
    ASSERT_EQ(man->m_pContainerLink, nullptr);
    EXPECT_EQ(man->GetData()->GetPosition().x, out[0]);
    EXPECT_EQ(man->GetData()->GetPosition().y, out[1]);
    EXPECT_EQ(inside->m_pUnitInDoorway, man);
}

TEST_F(UnitRouteTest, ArchersOnAWallStopToShootAtTheCompanyTheyAttackWhileItIsInRange)
{
    // Far east on the map: the enemy stands west of it, within the map.
    Component* wall = Make(Component::kWall, 280, 200, 6, 24);
    cServerBattleCompany* archers = Company(kCastleSide, 1, 280, 200, "Crossbowmen");
    ASSERT_NE(archers, nullptr);
    cServerBattleUnit* archer = archers->GetFirstUnit();
    ASSERT_TRUE(Inside(archer, wall->GetContainer()));
    const float range = float(archer->GetUnitType()->m_Stats.m_iRange);
    ASSERT_GT(range, 10.0f);
    ASSERT_LT(range, 270.0f);
    cServerBattleCompany* enemy = Company(kSiegeSide, 1, 100, 200);
    archers->m_iState = cServerBattleCompany::STATE_ATTACKING_COMPANY;
    archers->m_pTargetCompany = enemy;
    cServerBattleUnitData& data = *archer->GetUnitData();
    const cVector2f at = data.GetPosition();
    struct sStep
    {
        float distance;  // of the enemy's leader, west of the archer
        bool shooting;
        bool pathKept;
    };
    const sStep steps[] = {
        {range + 1.0f, false, true},
        {range - 1.0f, true, false},
        {range + 1.0f, false, true},
    };
    for (const sStep& s : steps)
    {
        SCOPED_TRACE(s.distance);
        const float dest[2] = {at.x, at.y};
        archers->m_pPath->SetDestination(dest, nullptr);
        enemy->GetLeadUnit()->GetData()->SetPosition({at.x - s.distance, at.y});
        AI(archer)->ThinkInContainer();
        EXPECT_EQ(data.m_uPositionFlag != 0, s.shooting);
        EXPECT_EQ(archers->m_pPath->HasDestination(), s.pathKept);
        if (s.shooting)
        {
            EXPECT_EQ(archers->m_fxFacing, cFixed::FromRaw(0x8000)) << "facing the enemy";
        }
    }
}

TEST_F(UnitRouteTest, SkirmishersKeepWithinThePathsCorridorAndCloseUpOnTheirLeader)
{
    cServerBattleCompany* men = Company(kSiegeSide, 2, 100, 100);
    ASSERT_NE(men, nullptr);
    men->SetFormation(FORMATION_SKIRMISH);
    ASSERT_TRUE(men->IsInSkirmishFormation());
    const float c = men->m_pFormation->GetClearance();
    ASSERT_GT(c, 5.0f);
    const std::vector<cServerBattleUnit*> u = Units(men);
    cServerBattleUnit* leader = men->GetLeader();
    cServerBattleUnit* man = u[0] == leader ? u[1] : u[0];
    cServerBattleUnitData& d = *man->GetUnitData();
    const float radius = man->GetUnitType()->m_Stats.m_fRadius + ((man->m_iObjectID & 0x10) ? 3.0f : 0.0f);
    const float walk = man->GetUnitType()->m_Stats.m_fWalkSpeed;
    // A straight path along x from the leader.
    SetPath(*men, {Point(100, 100), Point(300, 100)});
    struct sCase
    {
        const char* what;
        cVector2f at;        // the man; the leader stands at (110, 100), not moving
        cVector2f goal;      // expected
        float speedFactor;   // expected
    };
    // Within the leader's reach (c) but beyond the corridor's edge, which
    // lies the man's margin inside the clearance.
    const float edge = 100.0f + std::min(c, 30.0f) - radius;
    const sCase cases[] = {
        {"inside the corridor, near the leader: stays", {108, 102}, {108, 102}, 1.0f},
        {"outside the corridor: onto its edge", {110, 100.0f + c - 0.5f * radius}, {110, edge}, 1.0f},
    };
    leader->GetData()->SetPosition({110, 100});
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.what);
        d.SetPosition(k.at);
        d.m_fSpeedFactor = 1.0f;
        d.m_iWaypointIndex = 0;
        cVector2f goal = k.at;
        cFixed facing;
        AI(man)->FollowSlotAlongPath(goal, facing);
        EXPECT_NEAR(goal.x, k.goal.x, 0.01f);
        EXPECT_NEAR(goal.y, k.goal.y, 0.01f);
        EXPECT_EQ(facing, cFixed()) << "along the path";
        EXPECT_FLOAT_EQ(d.m_fSpeedFactor, k.speedFactor);
    }
    // Far behind the leader: he turns toward him, hurries (1.3) and heads
    // two steps on.
    d.SetPosition({110.0f - 2.0f * c, 100});
    d.m_fSpeedFactor = 1.0f;
    cVector2f goal;
    cFixed facing;
    AI(man)->FollowSlotAlongPath(goal, facing);
    EXPECT_FLOAT_EQ(d.m_fSpeedFactor, 1.3f);
    EXPECT_EQ(facing, cFixed());
    EXPECT_NEAR(goal.x, 110.0f - 2.0f * c + 2.0f * walk, 0.01f);
    // Beside a moving leader, facing away from him: he slows.
    d.SetPosition({110, 100.0f + 0.5f * c});
    d.m_Facing = cFixed::FromRaw(0x4000);  // away from the leader
    d.m_fSpeedFactor = 1.0f;
    leader->GetUnitData()->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
    AI(man)->FollowSlotAlongPath(goal, facing);
    EXPECT_LT(d.m_fSpeedFactor, 1.0f);
}

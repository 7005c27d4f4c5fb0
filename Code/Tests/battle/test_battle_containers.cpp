// Soldiers in the containers of walls, towers, ladders and siege towers:
// the melee rounds across the links, the frontage per link, the strength
// the owners' kinds give, climbing ladders, lobbies, the knight leaving
// first or last, doors and links that make paths be planned again; fire and
// its spreading.
#include <gtest/gtest.h>
#include "BattleOnGrid.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/cBattleBurnTuning.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleForces.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cFixed.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

namespace
{
using Component = cServerBattleCastleComponent;
// These ids go to MakeBattleOnGrid and mark the side of a company. Make gives its components to
// kDefender, yet besiegers can stand in them too: who holds a wall is decided by its occupants,
// not by its owner.
constexpr int32_t kDefender = 1;
constexpr int32_t kBesieger = 0;

// Each test runs on a battle of its own. Make sets up a component, and Company placed at the same
// point puts its men straight into that component's container, without door or countdown. The
// tests then either drive one container by hand (AddMeleeAttacker, Tick, StrikeLinked) or tick the
// whole battle, and read the result back through Occupants and Struck.
class BattleContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables and the unit types are loaded ahead of the battle. Type looks up
        // gGame.m_pUnitTypes, so no company can be made until LoadShippedUnitTypes has run.
        BuildTrigTables();
        BuildAtanTable();
        LoadShippedUnitTypes();
        m_pBattle = MakeBattleOnGrid(kBesieger, kDefender);
    }
    void TearDown() override { EndBattleOnGrid(m_pBattle); }
    static const cUnitType* Type(const char* name) { return gGame.m_pUnitTypes->FindUnitType(name); }
    cServerBattle& B() { return *m_pBattle; }

    // The bits of doors stand for door indices: 0x01 gives the one door that the tests use as door
    // 0, and the default 0 leaves the component without a door. Walls made here get a ladder of
    // their own, which LadderOf finds.
    Component* Make(int32_t kind, float x, float y, float w, float d, int32_t height = 10, uint32_t doors = 0)
    {
        const float p[2] = {x, y}, s[2] = {w, d};
        return B().CreateStandardCastleComponent(p, cFixed(), kDefender, s, kind, false, -1, doors, cFixed::FromInt(100),
                                                 cFixed::FromInt(100), 20, height, false, true);
    }
    // Footmen of the player at (x, y): on a component there they stand in it.
    cServerBattleCompany* Company(int32_t player, int32_t soldiers, float x, float y, const char* leader = nullptr)
    {
        // A leader comes on top of the soldiers: two soldiers with a "Knight" make three units.
        // Without a leader the company has no knight.
        const float p[2] = {x, y};
        return B().CreateCustomCompany(soldiers, player, p, cFixed(), Type("Footmen"),
                                       leader ? Type(leader) : nullptr, cUnitStatsAdjustment{}, 0, 1);
    }
    // The list is copied into a vector first, so a caller's loop does not depend on the company's
    // chain while its units enter, leave or fall.
    static std::vector<cServerBattleUnit*> Units(const cServerBattleCompany* c)
    {
        std::vector<cServerBattleUnit*> units;
        for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            units.push_back(u);
        return units;
    }
    // A snapshot in the order of the container's own chain. It does not follow later changes: a
    // unit that falls is taken out of the container but stays in a vector fetched before.
    static std::vector<cServerBattleUnit*> Occupants(const cServerBattleContainer* c)
    {
        std::vector<cServerBattleUnit*> units;
        for (cServerBattleUnit* u = c->GetFirstOccupant(); u; u = u->m_pNextOccupant)
            units.push_back(u);
        return units;
    }
    // Occupants that lost hit points, and the hit points they lost in all,
    // each loss times its defense over 100 (as if every defense were 100).
    static int32_t Struck(const cServerBattleContainer* c, float* lost = nullptr)
    {
        // A strike takes its strength over the defense, so multiplying the loss by the defense and
        // dividing by 100 leaves strength / 100 whatever the victim's defense is. A blow of 1000
        // counts as 10 before the owners' factor. Units that have fallen are no longer occupants
        // and are missing from both results.
        int32_t n = 0;
        float sum = 0.0f;
        for (const cServerBattleUnit* u : Occupants(c))
        {
            const cServerBattleGameObjectData* d = u->GetData();
            const float l = (d->m_MaxHitPoints - d->m_HitPoints).ToFloat() * d->m_Defense.ToFloat() / 100.0f;
            n += l > 0.0f;
            sum += l;
        }
        if (lost)
            *lost = sum;
        return n;
    }
    Component* LadderOf(Component* wall)
    {
        // The link is looked up from the ladder's side. A ladder links to its wall as soon as the
        // wall is made, so this works before LinkCastleComponents.
        for (Component* c = B().GetFirstCastleComponent(); c; c = c->m_pNextComponent)
            if (c->m_iComponentKind == Component::kLadder && c->GetContainer()->FindLink(wall->GetContainer()))
                return c;
        return nullptr;
    }

    std::unique_ptr<cServerBattle> m_pBattle;
};

bool Same(const cVector2f& a, const cVector2f& b) { return a.x == b.x && a.y == b.y; }

// The strength one footman adds to a round.
float FootmanStrength()
{
    // The sum is done in fixed point and turned into a float only at the end, dividing before
    // multiplying. The tests compare it with the container's own strength almost exactly, so
    // another order could round differently and fail them.
    const cUnitStats& s = gGame.m_pUnitTypes->FindUnitType("Footmen")->m_Stats;
    return s.m_MeleeAttack.OverInt(s.m_iMeleeInterval).MulInt(100).MulInt(10).ToFloat();
}
}  // namespace

TEST_F(BattleContainerTest, ANewContainerWaitsSevenTicksAndHasNoRoundPending)
{
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    const cServerBattleContainer& c = *wall->GetContainer();
    EXPECT_EQ(c.m_iGroundReleasePeriod, 7) << "500 ms at 15 ticks a second, truncated";
    EXPECT_EQ(c.m_iGroundReleaseCountdown, 7);
    EXPECT_EQ(c.m_iLinkReleasePeriod, 7);
    EXPECT_EQ(c.m_iLinkReleaseCountdown, 7);
    // A cooldown of -1 means that no round is pending.
    EXPECT_EQ(c.GetStrikeCooldown(), -1);
    // Without an owner the container keeps the default frontage of 2; a wall raises it to 5.
    EXPECT_EQ(cServerBattleContainer(nullptr).m_iMeleeFrontage, 2);
    EXPECT_EQ(c.m_iMeleeFrontage, 5) << "a wall's frontage";
    // Climbing takes 3 ticks a foot and the gap between climbers is 1.2 ticks a foot, so 25 feet
    // give 75 and 30. Heights under 10 count as 10: the 8 foot ladder gets 30 and 12, not 24 and
    // 9.
    const struct
    {
        int32_t height, climb, separation;
    } ladders[] = {{10, 30, 12}, {15, 45, 18}, {25, 75, 30}, {8, 30, 12}};
    for (const auto& l : ladders)
    {
        EXPECT_EQ(LadderClimbTicks(l.height), l.climb) << l.height;
        EXPECT_EQ(LadderSeparationTicks(l.height), l.separation) << l.height;
    }
}

TEST_F(BattleContainerTest, AnEleventhAttackerInOneTickAddsNoStrength)
{
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    cServerBattleContainer* c = wall->GetContainer();
    Company(kDefender, 11, 200, 200);
    const std::vector<cServerBattleUnit*> units = Occupants(c);
    ASSERT_EQ(units.size(), 11u);
    for (size_t i = 0; i < units.size(); ++i)
    {
        // The cap of ten applies only to the count and the strength. The eleventh man still gets
        // his melee contact, so he stays in the fight without making the round stronger.
        c->AddMeleeAttacker(units[i]);
        EXPECT_TRUE(units[i]->GetUnitData()->HasMeleeContact()) << "every attacker fights across the link";
        if (i == 0)
        {
            EXPECT_FLOAT_EQ(c->GetPendingStrength(), FootmanStrength());
        }
    }
    EXPECT_EQ(c->GetPendingAttackers(), 10);
    EXPECT_FLOAT_EQ(c->GetPendingStrength(), 10 * FootmanStrength());
    c->Tick();
    EXPECT_EQ(c->GetPendingAttackers(), 0) << "a tick starts the count anew";
    EXPECT_EQ(c->GetPendingStrength(), 0.0f);
}

TEST_F(BattleContainerTest, AMeleeRoundStrikesElevenTicksAfterTheFirstAttackerThenEveryEleven)
{
    Component* a = Make(Component::kWall, 200, 200, 6, 24);
    // The walls are 6 wide and their centers 6 apart, so they touch at x = 203. That is what lets
    // LinkCastleComponents join them; without the link no round could cross.
    Component* b = Make(Component::kWall, 206, 200, 6, 24);
    B().LinkCastleComponents();
    ASSERT_NE(a->GetContainer()->FindLink(b->GetContainer()), nullptr);
    cServerBattleCompany* attackers = Company(kBesieger, 3, 200, 200);
    cServerBattleCompany* defenders = Company(kDefender, 3, 206, 200);
    ASSERT_TRUE(attackers->AreAllUnitsInContainer(a->GetContainer()));
    ASSERT_TRUE(defenders->AreAllUnitsInContainer(b->GetContainer()));
    std::vector<int32_t> rounds;
    float before = 0.0f;
    // The attackers have to register again before each tick, because a tick clears the pending
    // count. The loss adds up over the rounds, so a round shows as the tick at which the total
    // grows.
    for (int32_t tick = 0; tick <= 33; ++tick)
    {
        for (cServerBattleUnit* u : Units(attackers))
            a->GetContainer()->AddMeleeAttacker(u);
        a->GetContainer()->Tick();
        float lost = 0.0f;
        Struck(b->GetContainer(), &lost);
        if (lost > before)
            rounds.push_back(tick);
        before = lost;
        if (tick == 0)
        {
            for (cServerBattleUnit* u : Units(attackers))
            {
                // All attackers aim at the first occupant, although the blows of a round are
                // shared out over several.
                EXPECT_EQ(u->GetUnitData()->m_pAttackTarget, b->GetContainer()->GetFirstOccupant())
                    << "the attackers go for the enemy across the link";
            }
        }
    }
    EXPECT_EQ(rounds, (std::vector<int32_t>{11, 22, 33}));
    // Each blow: the attackers' strength over the defender's defense.
    float lost = 0.0f;
    EXPECT_EQ(Struck(b->GetContainer(), &lost), 3);
    // A blow carries the strength of one footman, not the sum of the three. The frontage of 5 lets
    // all three strike, so three rounds make nine blows of strength / 100, divided by 0.75 for
    // wall against wall.
    EXPECT_NEAR(lost, 3 * 3 * FootmanStrength() / 100.0f / 0.75f, 0.05f)
        << "three rounds of three blows, against a wall the defensive multiplier";

    // Nobody registering: no round goes on.
    const int32_t cooldown = a->GetContainer()->GetStrikeCooldown();
    // The last tick of the loop has cleared the count, so this one finds no attacker. The cooldown
    // must then stand still instead of running on toward another round.
    a->GetContainer()->Tick();
    EXPECT_EQ(a->GetContainer()->GetStrikeCooldown(), cooldown);
}

TEST_F(BattleContainerTest, FrontageTwoWithFiveAttackersStrikesTwoAndSendsThreeOnToTheNextEnemyLink)
{
    Component* a = Make(Component::kWall, 200, 200, 6, 24);
    Component* b = Make(Component::kWall, 206, 200, 6, 24);
    Component* c = Make(Component::kWall, 194, 200, 6, 24);
    // This wall touches the first one along y (24 deep, centers 24 apart), so it is linked as
    // well. Its besiegers show that the round passes over containers held by its own side.
    Component* own = Make(Component::kWall, 200, 224, 6, 24);
    B().LinkCastleComponents();
    cServerBattleContainer* from = a->GetContainer();
    // This replaces the wall's frontage of 5, so that one link cannot take all five attackers.
    from->m_iMeleeFrontage = 2;
    cServerBattleCompany* attackers = Company(kBesieger, 5, 200, 200);
    Company(kDefender, 4, 206, 200);
    Company(kDefender, 4, 194, 200);
    Company(kBesieger, 4, 200, 224);
    // The enemy links in the order the round walks them.
    std::vector<cServerBattleContainer*> enemies;
    // The test reads the order of the links instead of assuming it, since the first enemy link is
    // served first. Of five attackers two strike there, two of the remaining three strike at the
    // second, and the last one finds no link left.
    for (const cServerBattleContainer::sLink& l : from->GetLinks())
        if (l.other == b->GetContainer() || l.other == c->GetContainer())
            enemies.push_back(l.other);
    ASSERT_EQ(enemies.size(), 2u);
    for (int32_t tick = 0; tick <= 11; ++tick)
    {
        for (cServerBattleUnit* u : Units(attackers))
            from->AddMeleeAttacker(u);
        from->Tick();
    }
    EXPECT_EQ(Struck(enemies[0]), 2) << "two of the first enemy link's four";
    EXPECT_EQ(Struck(enemies[1]), 2) << "the three left over strike two more";
    EXPECT_EQ(Struck(own->GetContainer()), 0) << "friends across a link are not struck";

    // Fewer occupants than blows: the blows go round again.
    cServerBattleContainer* one = Make(Component::kWall, 260, 260, 6, 24)->GetContainer();
    Company(kDefender, 1, 260, 260);
    int32_t left = 3;
    from->m_iMeleeFrontage = 3;
    // StrikeLinked is called directly here and does not need a link between the two walls. It
    // lowers left by the blows it deals, from 3 to 0, and returns their number. All three land on
    // the only occupant: 3 * 10 / 0.75 = 40.
    EXPECT_EQ(from->StrikeLinked(one, 1000.0f, left), 3);
    EXPECT_EQ(left, 0);
    float lost = 0.0f;
    Struck(one, &lost);
    EXPECT_NEAR(lost, 30.0f / 0.75f, 0.05f);
}

TEST_F(BattleContainerTest, TheOwnersKindsRaiseOrLowerTheBlows)
{
    // A siege tower: a unit with a container of its own.
    cUnitType towerType = *Type("BATTERING_RAM_UNIT");
    towerType.m_Stats.m_iBasicType = BASIC_TOWER;
    const float at[2] = {150, 260};
    cServerBattleCompany* towers = B().CreateCustomCompany(1, kBesieger, at, cFixed(), &towerType, nullptr,
                                                           cUnitStatsAdjustment{}, 0, 1);
    ASSERT_NE(towers, nullptr);
    cServerBattleContainer* tower = towers->GetFirstUnit()->GetContainer();
    ASSERT_NE(tower, nullptr);
    Component* wall = Make(Component::kWall, 200, 200, 6, 24, 20);
    cServerBattleContainer* ladder = LadderOf(wall)->GetContainer();
    cServerBattleContainer* keep = Make(Component::kTower, 250, 120, 24, 24)->GetContainer();
    cServerBattleContainer* wall2 = Make(Component::kWall, 120, 120, 6, 24)->GetContainer();
    // The factor depends on the kinds of both owners and on the direction. A blow of 1000 counts
    // as 10 before it, so wall against ladder gives 20, ladder against wall 5, wall against tower
    // 7.5 and siege tower against wall about 6.67.
    const struct
    {
        const char* what;
        cServerBattleContainer* from;
        cServerBattleContainer* to;
        float factor;
    } cases[] = {
        {"wall against wall", wall->GetContainer(), wall2, 1.0f / 0.75f},
        {"wall against ladder", wall->GetContainer(), ladder, 2.0f},
        {"ladder against wall", ladder, wall->GetContainer(), 0.5f},
        {"wall against tower", wall->GetContainer(), keep, 0.75f},
        {"tower against wall", keep, wall->GetContainer(), 1.0f / 0.75f},
        {"wall against siege tower", wall->GetContainer(), tower, 1.5f},
        {"siege tower against wall", tower, wall->GetContainer(), 1.0f / 1.5f},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        // One fresh victim of defense 100 in the target.
        while (cServerBattleUnit* u = k.to->GetFirstOccupant())
            k.to->RemoveOccupant(u);
        // The victim starts on open ground and is put in with AddOccupant, which passes by the
        // rules of EnterContainer. The striking container may well be empty: StrikeLinked takes
        // the strength and the number of blows from its arguments.
        cServerBattleCompany* victim = Company(kDefender, 1, 280, 280);
        k.to->AddOccupant(victim->GetFirstUnit());
        int32_t left = 1;
        EXPECT_EQ(k.from->StrikeLinked(k.to, 1000.0f, left), 1);
        float lost = 0.0f;
        Struck(k.to, &lost);
        EXPECT_NEAR(lost, 10.0f * k.factor, 0.05f);
    }
}

TEST_F(BattleContainerTest, ATwentyFiveFootLadderSpacesItsClimbersAndTakesFiveSecondsToClimb)
{
    // The ladder reaches 5 feet above its wall: a wall of 20 gets one of 25.
    Component* wall = Make(Component::kWall, 200, 200, 6, 24, 20);
    Component* ladder = LadderOf(wall);
    ASSERT_NE(ladder, nullptr);
    ASSERT_EQ(ladder->m_iHeight, 25);
    cServerBattleContainer* rungs = ladder->GetContainer();
    cServerBattleCompany* climbers = Company(kBesieger, 2, 150, 150);
    const std::vector<cServerBattleUnit*> u = Units(climbers);
    ASSERT_TRUE(u[0]->EnterContainer(rungs));
    EXPECT_EQ(u[0]->m_pContainerLink, rungs);
    EXPECT_TRUE(Same(u[0]->GetData()->GetPosition(), ladder->GetPosition())) << "on the ladder itself";
    EXPECT_EQ(u[0]->GetData()->m_Facing, ladder->GetFacing() + cFixed::FromRaw(0x8000)) << "facing the wall";

    // The second gets on 2000 ms (30 ticks) after the first; the first steps
    // onto the wall after 5000 ms (75 ticks) of climbing.
    int32_t secondOn = -1, firstOff = -1;
    // The order within a tick matters. The climbers advance first, then the second man tries to
    // get on, then the first tries to step off. The limit of 120 ticks ends the loop if nobody
    // ever gets off, and firstOff then stays -1.
    for (int32_t tick = 1; tick <= 120 && firstOff == -1; ++tick)
    {
        // Only units on the ladder are ticked. The second man gets on after the units of tick 30
        // have been ticked, so his climb starts with tick 31 and has reached 75 - 30 = 45 when the
        // first steps off.
        for (cServerBattleUnit* x : u)
            if (x->m_pContainerLink)
                x->Tick();
        if (secondOn == -1 && u[1]->EnterContainer(rungs))
            secondOn = tick;
        if (u[0]->MoveToLinkedContainer(wall->GetContainer()))
            firstOff = tick;
    }
    EXPECT_EQ(secondOn, 30);
    EXPECT_EQ(firstOff, 75);
    EXPECT_EQ(u[0]->m_pContainerLink, wall->GetContainer());
    EXPECT_EQ(u[1]->GetUnitData()->m_iLadderProgress, 45) << "the second climbs on behind";
    // At 45 of the 75 ticks he is not at the top yet, so the step onto the wall is refused.
    EXPECT_FALSE(u[1]->MoveToLinkedContainer(wall->GetContainer()));
}

TEST_F(BattleContainerTest, WhoMayEnterAContainerFromTheGround)
{
    Component* wall = Make(Component::kWall, 200, 200, 6, 24, 10, 0x01);
    Component* closed = Make(Component::kWall, 250, 250, 6, 24);
    Component* tower = Make(Component::kTower, 150, 120, 24, 24);
    // These two hold the wall for the defender. The wall has a door, so the enemy is turned away
    // because of its occupants, not for want of a way in.
    Company(kDefender, 2, 200, 200);
    cServerBattleUnit* enemy = Company(kBesieger, 1, 120, 260)->GetFirstUnit();
    cServerBattleUnit* friendly = Company(kDefender, 1, 130, 260)->GetFirstUnit();
    const float at[2] = {140, 260};
    cServerBattleUnit* rider = B().CreateCustomCompany(1, kDefender, at, cFixed(), Type("Light Cavalry"), nullptr,
                                                       cUnitStatsAdjustment{}, 0, 1)
                                   ->GetFirstUnit();
    EXPECT_FALSE(enemy->EnterContainer(wall->GetContainer())) << "held by the other player";
    EXPECT_FALSE(rider->EnterContainer(wall->GetContainer())) << "no horses on walls";
    EXPECT_FALSE(friendly->EnterContainer(closed->GetContainer())) << "no open door";
    ASSERT_TRUE(friendly->EnterContainer(wall->GetContainer()));
    const cBattleGrid::sWorldRect r = wall->GetInteriorRect();
    const cVector2f p = friendly->GetData()->GetPosition();
    // The corners of the interior rect are not assumed to be sorted, hence the min and max.
    const auto within = [](float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    EXPECT_TRUE(within(p.x, r.minX, r.maxX) && within(p.y, r.minY, r.maxY)) << "inside the wall";
    // The goal is moved to the place where he was put, so he does not keep one from before he
    // entered.
    EXPECT_EQ(friendly->GetUnitData()->m_GoalPosition[0], p.x);
    // Unlike the closed wall, a tower lets him in without an open door. The call names the main
    // container, but the unit ends up in the lobby.
    EXPECT_TRUE(enemy->EnterContainer(tower->GetContainer())) << "a tower takes him into its lobby";
    EXPECT_EQ(enemy->m_pContainerLink, tower->GetLobbyContainer());
}

TEST_F(BattleContainerTest, ALobbyWhoseTowerTheEnemyHoldsKeepsItsOccupants)
{
    const struct
    {
        const char* what;
        int32_t holder;  // -1: the tower stands empty
        bool moves;
    } cases[] = {
        {"empty tower", -1, true},
        {"own men in the tower", kDefender, true},
        {"the enemy in the tower", kBesieger, false},
    };
    // The towers are 24 deep and 60 apart, so the cases do not overlap or touch one another.
    float y = 110;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        Component* tower = Make(Component::kTower, 150, y, 24, 24);
        if (k.holder != -1)
            Company(k.holder, 1, 150, y);
        cServerBattleContainer* main = tower->GetContainer();
        cServerBattleContainer* lobby = tower->GetLobbyContainer();
        ASSERT_TRUE(lobby->IsLobby());
        // The holder was placed at the tower's position and is in the main container already, so
        // the later count is taken relative to this one.
        const int32_t inMain = main->CountOccupants();
        cServerBattleCompany* comers = Company(kDefender, 2, 260, y);
        // Entering the main container leads into the lobby, even when the enemy holds the tower.
        // Only the step from the lobby into the tower depends on the holder.
        for (cServerBattleUnit* u : Units(comers))
            ASSERT_TRUE(u->EnterContainer(main));
        EXPECT_EQ(lobby->CountOccupants(), 2);
        // A single tick brings both men over, without the countdown that spaces units along a
        // link. With an enemy inside, nobody moves.
        tower->Tick();
        EXPECT_EQ(lobby->CountOccupants(), k.moves ? 0 : 2);
        EXPECT_EQ(main->CountOccupants(), inMain + (k.moves ? 2 : 0));
        for (cServerBattleUnit* u : Units(comers))
            EXPECT_EQ(u->m_pContainerLink, k.moves ? main : lobby);
        y += 60;
    }
}

TEST_F(BattleContainerTest, TheKnightLeavesFirstWhenHeLeadsFromTheFrontAndLastOtherwise)
{
    for (const bool front : {true, false})
    {
        SCOPED_TRACE(front ? "from the front" : "from behind");
        // The two cases use walls far apart, so that the company of the first is not in the way of
        // the second.
        const float x = front ? 120.0f : 250.0f;
        Component* wall = Make(Component::kWall, x, 200, 6, 24, 10, 0x01);
        cServerBattleContainer* c = wall->GetContainer();
        cServerBattleCompany* company = Company(kDefender, 2, x, 200, "Knight");
        company->m_bKnightLeadsFromFront = front;
        cServerBattleUnit* knight = company->GetKnight();
        ASSERT_NE(knight, nullptr);
        ASSERT_EQ(c->CountOccupants(), 3);
        cServerBattleUnit* soldier = nullptr;
        for (cServerBattleUnit* u : Units(company))
            if (u != knight)
                soldier = u;
        EXPECT_FALSE(soldier->LeaveContainer(0)) << "the ground release countdown runs first";
        // This runs the countdown of 7 out, so the refusals below have to come from the door, the
        // knight or the doorway.
        for (int32_t i = 0; i < 7; ++i)
            c->Tick();
        EXPECT_FALSE(soldier->LeaveContainer(-1)) << "no door";
        // The one who may go first depends on the flag: the knight when he leads from the front,
        // else a soldier. The other is held back until it is his turn.
        cServerBattleUnit* first = front ? knight : soldier;
        cServerBattleUnit* held = front ? soldier : knight;
        EXPECT_TRUE(held->MustWaitForKnight());
        EXPECT_FALSE(held->LeaveContainer(0));
        ASSERT_TRUE(first->LeaveContainer(0));
        EXPECT_EQ(first->m_pContainerLink, nullptr);
        EXPECT_EQ(c->m_pUnitInDoorway, first);
        float outer[2];
        c->GetDoorOuterPoint(0, outer);
        EXPECT_TRUE(Same(first->GetData()->GetPosition(), cVector2f(outer[0], outer[1]))) << "out at the door";
        // With two soldiers, the departure of one is not enough to free a knight who leaves last.
        if (!front)
        {
            // The other soldier is still inside: the knight waits for him too.
            for (cServerBattleUnit* u : Units(company))
                if (u != knight && u != first)
                {
                    EXPECT_TRUE(knight->MustWaitForKnight());
                }
            continue;
        }
        EXPECT_FALSE(held->MustWaitForKnight());
        // No tick passes between these attempts. What holds the second unit back is
        // m_pUnitInDoorway, and he gets out once the first has moved 20 away from the door's outer
        // point.
        EXPECT_FALSE(held->LeaveContainer(0)) << "the doorway is not clear yet";
        first->GetData()->SetPosition(cVector2f(outer[0] + 20.0f, outer[1]));
        EXPECT_TRUE(held->LeaveContainer(0));
    }
}

TEST_F(BattleContainerTest, AlongLinksOneAtATimeAndOntoTheWallsEdge)
{
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    // The tower reaches from x = 203 to 227 and the wall from 197 to 203, so they touch and are
    // linked. The shared edge is also where the unit is expected to stand after the step.
    Component* tower = Make(Component::kTower, 215, 200, 24, 24);
    B().LinkCastleComponents();
    ASSERT_NE(tower->GetContainer()->FindLink(wall->GetContainer()), nullptr);
    cServerBattleCompany* company = Company(kDefender, 2, 215, 200);
    ASSERT_TRUE(company->AreAllUnitsInContainer(tower->GetContainer()));
    cServerBattleContainer* from = tower->GetContainer();
    const std::vector<cServerBattleUnit*> u = Units(company);
    EXPECT_FALSE(u[0]->MoveToLinkedContainer(wall->GetContainer())) << "the link release countdown runs first";
    for (int32_t i = 0; i < 7; ++i)
        from->Tick();
    ASSERT_TRUE(u[0]->MoveToLinkedContainer(wall->GetContainer()));
    // A successful step starts the link countdown again, which is why the next man is refused in
    // the same tick.
    EXPECT_EQ(from->m_iLinkReleaseCountdown, 7);
    EXPECT_FALSE(u[1]->MoveToLinkedContainer(wall->GetContainer())) << "one at a time";
    // The tower lies farther off along x: the unit stands on the wall's edge
    // toward it, facing from the tower onto the wall.
    EXPECT_TRUE(Same(u[0]->GetData()->GetPosition(), cVector2f(203.0f, 200.0f)));
    EXPECT_EQ(u[0]->GetData()->m_Facing, cFixed::FromRaw(0x8000));
    // The goal is cleared to 0 here, whereas entering from the ground sets it to the unit's own
    // position.
    EXPECT_EQ(u[0]->GetUnitData()->m_GoalPosition[0], 0.0f);

    // An enemy-held wall takes no one.
    Company(kBesieger, 1, 200, 200);
    // The countdown must run out first, or the refusal below would prove nothing about the wall's
    // holder.
    for (int32_t i = 0; i < 7; ++i)
        from->Tick();
    EXPECT_EQ(wall->GetContainer()->GetOccupantPlayer(), kBesieger);
    EXPECT_FALSE(u[1]->MoveToLinkedContainer(wall->GetContainer()));
}

TEST_F(BattleContainerTest, LinksAndDoorsMakePathsBePlannedAgain)
{
    Component* a = Make(Component::kWall, 200, 200, 6, 24);
    Component* b = Make(Component::kWall, 260, 260, 6, 24, 10, 0x01);
    cBattleGrid& grid = *B().GetBattleGrid();
    int32_t revision = grid.GetRevision();
    // Checks whether the grid's revision has grown since the last call and takes the new value as
    // the base, so that a call covers only the step right before it. A higher revision is what
    // makes paths be planned again.
    const auto raised = [&] {
        const bool r = grid.GetRevision() > revision;
        revision = grid.GetRevision();
        return r;
    };
    a->GetContainer()->LinkBoth(b->GetContainer());
    EXPECT_TRUE(raised());
    a->GetContainer()->Unlink(b->GetContainer());
    EXPECT_TRUE(raised());
    EXPECT_EQ(a->GetContainer()->FindLink(b->GetContainer()), nullptr);
    b->GetContainer()->SetDoorsOpen(false);
    EXPECT_TRUE(raised());
    // Setting the state the doors already have must not raise the revision, or paths would be
    // planned again for nothing.
    b->GetContainer()->SetDoorsOpen(false);
    EXPECT_FALSE(raised()) << "unchanged";
    b->GetContainer()->SetDoorsUsable(false);
    EXPECT_TRUE(raised());

    // A raised ladder is what the wall reports.
    Component* ladder = LadderOf(a);
    ASSERT_NE(ladder, nullptr);
    // The ladder links to the wall by itself, but the search below starts from the wall's links,
    // so the link back is added here. It reports the ladder only once m_bRaised is set.
    a->GetContainer()->AddLink(ladder->GetContainer());
    EXPECT_EQ(a->GetContainer()->FindRaisedLadderContainer(), nullptr);
    static_cast<cServerBattleCastleComponentLadder*>(ladder)->m_bRaised = true;
    EXPECT_EQ(a->GetContainer()->FindRaisedLadderContainer(), ladder->GetContainer());
}

TEST_F(BattleContainerTest, TheBattlesTickFightsAcrossTheLinks)
{
    Component* a = Make(Component::kWall, 200, 200, 6, 24);
    Component* b = Make(Component::kWall, 206, 200, 6, 24);
    B().LinkCastleComponents();
    Company(kBesieger, 3, 200, 200);
    Company(kDefender, 3, 206, 200);
    // Nobody is registered by hand here: the units have to find the enemy across the link during
    // the battle's own tick. Ticks 0 to 12 cover the 11 ticks that a round needs after the first
    // attacker.
    for (int32_t tick = 0; tick < 13; ++tick)
    {
        GetServerGame().m_iTick = tick;
        B().Tick();
    }
    EXPECT_GT(Struck(b->GetContainer()), 0) << "the attackers' round";
    EXPECT_GT(Struck(a->GetContainer()), 0) << "and the defenders'";
}

TEST_F(BattleContainerTest, AFallenDefenderLeavesHisContainerAndTheRoundGoesOnToTheNext)
{
    Component* a = Make(Component::kWall, 200, 200, 6, 24);
    Component* b = Make(Component::kWall, 206, 200, 6, 24);
    B().LinkCastleComponents();
    Company(kBesieger, 2, 200, 200);
    cServerBattleCompany* defenders = Company(kDefender, 2, 206, 200);
    cServerBattleContainer* target = b->GetContainer();
    const std::vector<cServerBattleUnit*> d = Occupants(target);
    ASSERT_EQ(d.size(), 2u);
    // With one hit point left the first blow is sure to kill him. He leaves the container in the
    // middle of the strike, so the walk over the occupants must go on to the next man without
    // losing its place.
    d[0]->GetData()->m_HitPoints = cFixed::FromInt(1);
    int32_t left = 2;
    EXPECT_EQ(a->GetContainer()->StrikeLinked(target, 1000.0f, left), 2);
    EXPECT_FALSE(d[0]->IsAlive());
    EXPECT_EQ(d[0]->m_pContainerLink, nullptr) << "the fallen leave the container";
    EXPECT_EQ(Occupants(target), (std::vector<cServerBattleUnit*>{d[1]}));
    EXPECT_EQ(defenders->m_iUnitCount, 1);
    EXPECT_LT(d[1]->GetData()->m_HitPoints, d[1]->GetData()->m_MaxHitPoints) << "the second blow found the next";
}

TEST_F(BattleContainerTest, AStrikeAcrossALinkDividesByTheDefenseAZeroDefenseCountingAsOne)
{
    Component* a = Make(Component::kWall, 200, 200, 6, 24);
    Component* b = Make(Component::kWall, 206, 200, 6, 24);
    B().LinkCastleComponents();
    Company(kBesieger, 1, 200, 200);
    Company(kDefender, 1, 206, 200);
    const std::vector<cServerBattleUnit*> d = Occupants(b->GetContainer());
    ASSERT_EQ(d.size(), 1u);
    cServerBattleGameObjectData& data = *d[0]->GetData();
    // The divisor is the defense but at least 1: a defense of 0.5 gives 400 and not 800, and one
    // of 4 gives 100. The 400 comes from 300 / 0.75.
    const struct
    {
        float defense, divisor;
    } kCases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {4.0f, 4.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.defense);
        data.m_Defense = cFixed::FromFloat(c.defense);
        // 5000 hit points are well above the largest blow of 400, so the same man lives through
        // all the cases.
        data.m_HitPoints = data.m_MaxHitPoints = cFixed::FromInt(5000);
        // StrikeLinked uses left up, so it is set anew for each case.
        int32_t left = 1;
        EXPECT_EQ(a->GetContainer()->StrikeLinked(b->GetContainer(), 300.0f, left), 1);
        // A wall striking a wall: the blow over 0.75.
        EXPECT_NEAR((cFixed::FromInt(5000) - data.m_HitPoints).ToFloat(), 400.0f / c.divisor, 0.05f);
    }
}

TEST_F(BattleContainerTest, DamageTakesHitPointsAndKillsWithTheCauseOfItsKind)
{
    // Pairs of damage kind and the death cause expected for it. Kinds outside the known ones, such
    // as -1, give cause 10.
    const int32_t causes[][2] = {{0, 2}, {1, 6}, {2, 0}, {3, 7}, {4, 1}, {5, 2}, {6, 8}, {7, 10}, {-1, 10}};
    for (const auto& k : causes)
        EXPECT_EQ(cServerBattleGameObjectData::DeathCauseOfDamage(k[0]), k[1]) << "kind " << k[0];

    cServerBattleCompany* company = Company(kDefender, 3, 150, 150);
    const std::vector<cServerBattleUnit*> u = Units(company);
    cServerBattleGameObjectData& d0 = *u[0]->GetData();
    const cFixed full = d0.m_HitPoints;
    EXPECT_FALSE(d0.TakeDamage(nullptr, cFixed::FromInt(10), 3));
    EXPECT_EQ(d0.m_HitPoints, full - cFixed::FromInt(10));
    // TakeDamage returns true only for the damage that kills. This hit is 10 more than what is
    // left, and the hit points stop at 0 instead of going negative.
    EXPECT_TRUE(d0.TakeDamage(nullptr, full, 3));
    EXPECT_EQ(d0.m_HitPoints, cFixed());
    EXPECT_FALSE(u[0]->IsAlive());
    EXPECT_EQ(d0.m_iDeathCause, 7);
    // Kind 2 would give cause 0, so the 7 that remains shows that a later hit does not overwrite
    // the cause of death.
    EXPECT_FALSE(d0.TakeDamage(nullptr, full, 2)) << "the dead take nothing more";
    EXPECT_EQ(d0.m_iDeathCause, 7);

    cServerBattleGameObjectData& d1 = *u[1]->GetData();
    d1.m_iStateFlags |= cServerBattleGameObjectData::STATE_INVULNERABLE;
    EXPECT_FALSE(d1.TakeDamage(nullptr, full, 3));
    EXPECT_EQ(d1.m_HitPoints, d1.m_MaxHitPoints) << "the invulnerable get their hit points back";
    EXPECT_TRUE(u[1]->IsAlive());
    EXPECT_EQ(company->m_iUnitCount, 2);
}

namespace
{
// The fire tables of the shipped tuning script, set for one test.
struct ShippedFire
{
    // The lists are indexed by burn level, 0 to 5. They are written into the global tuning, and
    // the destructor puts the defaults back, so a test must keep its ShippedFire alive while it
    // burns things.
    ShippedFire()
    {
        cBattleBurnTuning& t = g_BattleBurnTuning;
        t.m_BurnDamagePerRound = {0, 2, 4, 6, 8, 10};
        t.m_BurnUpgradeCheck = {0, 3, 3, 3, 3, 3};
        t.m_BurnSpreadRating = {0, 40, 60, 80, 100, 120};
        t.m_BurnDefenseModifier = {0, -5, -10, -10, -15, -15};
        t.m_MaxBurnRatio = {50, 100, 150, 200, 300, 400};
    }
    ~ShippedFire() { g_BattleBurnTuning = cBattleBurnTuning(); }
};
}  // namespace

TEST_F(BattleContainerTest, AFireAttacksStrengthAgainstTheBurnDefenseSetsTheLevel)
{
    const ShippedFire fire;
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    // The ratio is attack * 100 / (defense + the modifier of the present level), and the new level
    // is the index of the highest m_MaxBurnRatio entry below it. 40 against 30 gives 133, above
    // 100 but not 150: level 1. 10 against 30 - 15 gives 66, so level 4 drops to 0. 40 against 100
    // - 10 gives 44, not above 50, and the level stays. With 5 - 15 no defense is left, and the
    // attack of 120 is the ratio.
    const struct
    {
        const char* what;
        int32_t defense, level, attack, expected;
    } cases[] = {
        {"what cannot burn never does", -1, 0, 1000, 0},
        {"a flame arrow on a wooden wall (133)", 30, 0, 40, 1},
        {"not above the first ratio: the level stays", 100, 2, 40, 2},
        {"a weak attack on a fire lowers it (10 against 30 - 15)", 30, 4, 10, 0},
        {"a siege stone (266)", 30, 0, 80, 3},
        {"past the last ratio", 10, 0, 100, 5},
        {"no defense left: the attack itself is the ratio", 5, 5, 120, 1},
    };
    for (const auto& k : cases)
    {
        // Both values are set for each case, because the present level picks the modifier and is
        // also what remains when the attack is too weak.
        wall->m_iBurnDefense = k.defense;
        wall->m_iBurnLevel = k.level;
        wall->ApplyBurnAttack(k.attack);
        EXPECT_EQ(wall->m_iBurnLevel, k.expected) << k.what;
    }
}

TEST_F(BattleContainerTest, ABurningWallSetsFireToItsLinkedPiecesAndTheSoldiersOnIt)
{
    const ShippedFire fire;
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    Component* tower = Make(Component::kTower, 215, 200, 24, 24);
    B().LinkCastleComponents();
    ASSERT_NE(wall->GetContainer()->FindLink(tower->GetContainer()), nullptr);
    cServerBattleCompany* company = Company(kDefender, 2, 200, 200);
    ASSERT_TRUE(company->AreAllUnitsInContainer(wall->GetContainer()));
    wall->m_iBurnDefense = 30;
    tower->m_iBurnDefense = 30;
    for (cServerBattleUnit* u : Units(company))
        u->m_iBurnDefense = 40;

    // 200 against 30 gives a ratio of 666, and against the soldiers' 40 it gives 500. Both are
    // above 400, so wall and soldiers go to level 5.
    wall->ApplyBurnAttack(200);
    EXPECT_EQ(wall->m_iBurnLevel, 5);
    for (cServerBattleUnit* u : Units(company))
        EXPECT_EQ(u->m_iBurnLevel, 5) << "the attack reaches the soldiers inside";
    EXPECT_EQ(tower->m_iBurnLevel, 0) << "the attack itself does not spread";

    const cFixed before = wall->GetData()->m_HitPoints;
    wall->DoBurnTick();
    wall->DoBurnTick();
    // Level 5 costs 10 hit points a round, so two rounds take 20.
    EXPECT_EQ(wall->GetData()->m_HitPoints, before - cFixed::FromInt(20));
    EXPECT_EQ(tower->m_iBurnLevel, 0) << "two rounds: not weighed yet";
    wall->DoBurnTick();
    EXPECT_EQ(wall->m_iBurnRounds, 0);
    // Level 5 weighs its fire every third round and then sets the counter back to 0. It spreads
    // with a rating of 120, and against the tower's 30 that is a ratio of exactly 400. This is not
    // above the last entry, so the tower gets level 4 and not 5.
    EXPECT_EQ(tower->m_iBurnLevel, 4) << "the third round spreads the fire along the link (ratio 400)";
}

TEST_F(BattleContainerTest, ADestroyedPieceBurnsOnOneLevelLessEveryRound)
{
    const ShippedFire fire;
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    wall->m_iBurnDefense = 30;
    wall->m_iBurnLevel = 4;
    // The next round would be the third, when a standing piece weighs its fire. The round takes 8
    // hit points and destroys the wall, so the level falls to 3 at once instead.
    wall->m_iBurnRounds = 2;
    wall->GetData()->m_HitPoints = cFixed::FromInt(1);
    ASSERT_TRUE(wall->IsAlive());
    int32_t levels[5];
    for (int32_t& level : levels)
    {
        wall->DoBurnTick();
        level = wall->m_iBurnLevel;
    }
    EXPECT_FALSE(wall->IsAlive());
    EXPECT_EQ(levels[0], 3);
    EXPECT_EQ(levels[1], 2);
    EXPECT_EQ(levels[3], 0);
    // The level stops at 0 and does not go below it in later rounds.
    EXPECT_EQ(levels[4], 0);
}

TEST_F(BattleContainerTest, AFlameArrowBurnsAWoodenWallDownInAboutAMinute)
{
    const ShippedFire fire;
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    wall->GetData()->m_HitPoints = wall->GetData()->m_MaxHitPoints = cFixed::FromInt(200);
    wall->m_iBurnDefense = g_BattleForcesTuning.m_iWoodWallBurnDefense;
    wall->ApplyBurnAttack(g_BattleBurnTuning.m_iDefaultBurnAttack);
    int32_t seconds = 0;
    // One burn round counts as 2 seconds. The limit of 600 ends the loop if the wall never burns
    // down, and the upper bound below then fails.
    while (wall->IsAlive() && seconds < 600)
    {
        wall->DoBurnTick();
        seconds += 2;
    }
    // Even at level 5, 200 hit points at 10 a round last 20 rounds, or 40 seconds. Level 2 alone,
    // with 4 a round, would need 100 seconds, so the fire has to grow past it to stay within 80.
    EXPECT_GE(seconds, 40);
    EXPECT_LE(seconds, 80);
}

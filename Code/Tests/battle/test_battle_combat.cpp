// Blows: what a blow is worth by the armor, charge and first-strike terms,
// when the first blow falls, who keeps a melee target, and the ram's blows
// at a gate.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BattleOnGrid.h"
#include "battle/cBattleCombatTuning.h"
#include "battle/cBattleGrid.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"

namespace
{
using Data = cServerBattleUnitData;

// Sets up one battle, two players and unit types built by hand. The tests call single steps of a
// unit's AI directly and set flags, countdowns and targets themselves, so no battle tick has to
// run.
class BattleCombatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetPlayerList().Clear();
        // Companies are made for players 0 and 1, so both must be in the list.
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        BuildTrigTables();
        BuildAtanTable();
        m_pBattle = MakeBattleOnGrid(0, 1);
        g_UnitAITuning = cUnitAITuning{};
        // Works on the values just assigned, so it has to follow the reset to the defaults.
        g_UnitAITuning.TakeReachSquares();
        g_BattleCombatTuning = cBattleCombatTuning{};
    }
    void TearDown() override
    {
        EndBattleOnGrid(m_pBattle);
        GetPlayerList().Clear();
        // The tuning is global and some tests change it, so the defaults are put back for whatever
        // runs next.
        g_BattleCombatTuning = cBattleCombatTuning{};
    }
    cUnitType* Type(int32_t basicType = BASIC_HEAVY_INFANTRY)
    {
        // Each type is allocated on its own, so the pointer handed out stays good while the vector
        // grows. Tests may go on changing the type through it.
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_Stats.m_iBasicType = basicType;
        t.m_Stats.m_iRange = 0;
        return &t;
    }
    // A company of the type whose units stand at the points facing +x; the
    // first one leads.
    cServerBattleCompany* Company(int32_t player, const cUnitType* type, std::vector<cVector2f> at)
    {
        cServerBattleCompany* c = CompanyAtPoints(*m_pBattle, player, type, at, 1000);
        // The defense is copied into each unit here. A test that wants another value must set it
        // on the type before making the company.
        for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            u->GetData()->m_Defense = type->m_Stats.m_Defense;
        return c;
    }
    static cServerBattleUnitAI* AI(cServerBattleUnit* u) { return u->GetUnitAI(); }
    // A ram company at (100, 100) ordered against a gate at (x, 100) of the
    // hit points and defense, its ram advancing; the ram.
    cServerBattleUnit* RamAtGate(const cUnitType* type, float x, int32_t hitPoints, int32_t defense,
                                 cServerBattleCastleComponent*& gate)
    {
        cServerBattleCompany* rams = Company(0, type, {{100, 100}});
        const float at[2] = {x, 100}, size[2] = {6, 12};
        // The gate belongs to player 1, the ram's enemy, and faces +x. The last false keeps it off
        // the grid, so no cell is blocked or raised.
        gate = m_pBattle->CreateStandardCastleComponent(at, cFixed(), 1, size, cServerBattleCastleComponent::kGate,
                                                        false, -1, 0, cFixed::FromInt(hitPoints),
                                                        cFixed::FromInt(defense), 20, 10, false, false);
        // Order and state are set by hand, as if the company had already been sent against the
        // gate.
        rams->m_pOrderObject = gate;
        rams->m_iState = cServerBattleCompany::STATE_ATTACKING_OBJECT;
        cServerBattleUnit* ram = rams->GetFirstUnit();
        ram->GetUnitData()->SetFlagA(Data::FLAGA_RAM_ADVANCING, true);
        // A countdown of 1 runs out in the next call, so the first MeleeEngage strikes at once.
        ram->GetUnitData()->m_iStrikeCountdown = 1;
        return ram;
    }
    // The company charges the other: its leader runs, the bonus time is on.
    static void Charge(cServerBattleCompany* c, cServerBattleCompany* at)
    {
        // The charge terms are tested with all three in place: a running leader, the other company
        // as target and time left on the bonus timer.
        c->GetLeader()->GetUnitData()->SetFlagA(Data::FLAGA_RUNNING, true);
        c->m_pTargetCompany = at;
        c->m_iChargeBonusTimer = 5;
    }

    std::unique_ptr<cServerBattle> m_pBattle;
    // Owns the types for as long as the fixture lives, since companies are only handed plain
    // pointers to them.
    std::vector<std::unique_ptr<cUnitType>> m_Types;
};
}  // namespace

TEST_F(BattleCombatTest, ArmorAndTheChargeMultiplyTheBlowsValues)
{
    struct sCase
    {
        const char* what;
        bool heavy, masterpiece, piercing, mounted, firstStrike, charging;
        int32_t firstStrikeVsCavalry;
        // Armor: heavy gives 2 and masterpiece 2.5; piercing takes away the first and halves the
        // second to 1.25. Attack: the charge's 5 and the first strike's 3 are added to 8, not
        // multiplied to 15.
        float defenseFactor, attackFactor;
    };
    const sCase cases[] = {
        {"plain", false, false, false, false, false, false, 0, 1.0f, 1.0f},
        {"heavy armor doubles the defense", true, false, false, false, false, false, 0, 2.0f, 1.0f},
        {"unless the attacker pierces armor", true, false, true, false, false, false, 0, 1.0f, 1.0f},
        {"masterpiece armor", false, true, false, false, false, false, 0, 2.5f, 1.0f},
        {"masterpiece armor against piercing", true, true, true, false, false, false, 0, 1.25f, 1.0f},
        {"a charging company on foot", false, false, false, false, false, true, 0, 1.0f, 3.0f},
        {"a charging mounted company", false, false, false, true, false, true, 0, 1.0f, 5.0f},
        {"mounted, with first strike against horse at 3", false, false, false, true, true, true, 3, 1.0f, 8.0f},
        {"first strike against horse without a charge", false, false, false, true, true, false, 3, 1.0f, 3.0f},
    };
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Set for every case, so that the 3 of one case cannot carry over into the next.
        g_BattleCombatTuning.m_iFirstStrikeMultiplierVsCavalry = k.firstStrikeVsCavalry;
        cUnitType* attackerType = Type();
        attackerType->m_Stats.m_bArmorPiercing = k.piercing;
        attackerType->m_Stats.m_bMounted = k.mounted;
        attackerType->m_Stats.m_bFirstStrike = k.firstStrike;
        cUnitType* defenderType = Type();
        defenderType->m_Stats.m_bHeavyArmor = k.heavy;
        defenderType->m_Stats.m_bMasterpieceArmor = k.masterpiece;
        // The defender is mounted along with the attacker, which is what brings in the first
        // strike against horse.
        defenderType->m_Stats.m_bMounted = k.mounted;
        // The attacker at (100, 100) strikes the defender's front (it faces -x).
        cServerBattleCompany* attackers = Company(0, attackerType, {{100, 100}});
        cServerBattleCompany* defenders = Company(1, defenderType, {{103, 100}});
        cServerBattleUnit* defender = defenders->GetFirstUnit();
        // A half turn makes him face the attacker, which keeps blows from the side or rear out of
        // the factors.
        defender->GetData()->m_Facing = kFixedHalfTurn;
        if (k.charging)
            Charge(attackers, defenders);
        cServerBattleUnit* attacker = attackers->GetFirstUnit();
        // Starting from 100 lets each factor be read straight off the result. Both calls change
        // the value they are given.
        cFixed attack = cFixed::FromInt(100), defense = cFixed::FromInt(100);
        AI(attacker)->MeleeOffense(attack, defender);
        AI(defender)->MeleeDefense(defense, attacker);
        EXPECT_NEAR(defense.ToFloat(), 100.0f * k.defenseFactor, 0.01f);
        EXPECT_NEAR(attack.ToFloat(), 100.0f * k.attackFactor, 0.01f);
        // The next case uses the same points, so this pair must be gone first.
        m_pBattle->DeleteAllCompanies();
    }
}

TEST_F(BattleCombatTest, TheFirstBlowWaitsWhileTheUnitTurnsAndAChargeIntoAHedgehogWaitsItsInterval)
{
    cUnitType* type = Type();
    type->m_Stats.m_iMeleeInterval = 20;
    // A half turn is 0x8000, and at 0x1000 a tick it takes eight ticks.
    type->m_Stats.m_TurnRate = cFixed::FromRaw(0x1000);
    // The attacker faces away from its target: it turns for eight ticks, the
    // last of which counts down too. It strikes the defender's front.
    cServerBattleCompany* attackers = Company(0, type, {{100, 100}});
    cServerBattleCompany* defenders = Company(1, type, {{103, 100}});
    cServerBattleUnit* attacker = attackers->GetFirstUnit();
    cServerBattleUnit* defender = defenders->GetFirstUnit();
    attacker->GetData()->m_Facing = kFixedHalfTurn;
    defender->GetData()->m_Facing = kFixedHalfTurn;
    Data* data = attacker->GetUnitData();
    data->SetMeleeTarget(defender);
    const cFixed full = defender->GetData()->m_HitPoints;
    int32_t ticks = 0;
    // The limit of 100 ends the loop if no blow ever falls, and the check on the ticks then fails
    // instead of hanging.
    while (defender->GetData()->m_HitPoints == full && ticks < 100)
    {
        AI(attacker)->MeleeStrike();
        ++ticks;
    }
    EXPECT_EQ(ticks, 7 + 20) << "seven ticks turning, then the melee interval";
    EXPECT_EQ(defender->GetData()->m_HitPoints, full - cFixed::FromInt(100)) << "100 against 100";
    // The blow itself starts the next interval.
    EXPECT_EQ(data->m_iStrikeCountdown, 20);

    // A charging company meets a set-up hedgehog: no blow at contact.
    cServerBattleCompany* chargers = Company(0, type, {{200, 100}});
    cServerBattleCompany* pikes = Company(1, type, {{203, 100}});
    Charge(chargers, pikes);
    pikes->GetFirstUnit()->GetUnitData()->m_iSetupState = Data::SETUP_HEDGEHOG_SET;
    cServerBattleUnit* charger = chargers->GetFirstUnit();
    charger->GetData()->m_Facing = kFixedHalfTurn;
    charger->GetUnitData()->SetMeleeTarget(pikes->GetFirstUnit());
    AI(charger)->MeleeStrike();
    EXPECT_EQ(charger->GetUnitData()->m_iStrikeCountdown, 20);
    // Charger and pikes share this type and it is read at the time of the blow, so the change
    // takes effect without making new companies.
    type->m_Stats.m_bCounterStrike = 1;
    // The call before may have turned him part of the way. Facing him away again gives both calls
    // the same start.
    charger->GetData()->m_Facing = kFixedHalfTurn;
    AI(charger)->MeleeStrike();
    EXPECT_EQ(charger->GetUnitData()->m_iStrikeCountdown, 0) << "counter strike: at once";
}

TEST_F(BattleCombatTest, TheSecondRankGivesUpItsAttackTargetTheKnightNever)
{
    cUnitType* type = Type();
    cServerBattleCompany* own = Company(0, type, {{100, 100}, {90, 100}});
    cServerBattleCompany* enemy = Company(1, type, {{160, 100}});
    cServerBattleUnit* second = own->GetFirstUnit()->m_pNextInCompany;
    // A slot on the stack stands in for one of a real formation. Only its front rank flag is set
    // here.
    cFormationSlot slot;
    slot.m_bFrontRank = false;
    second->GetUnitData()->m_pFormationSlot = &slot;
    second->GetUnitData()->m_pAttackTarget = enemy->GetFirstUnit();
    EXPECT_FALSE(AI(second)->MeleeEngage({90, 100}));
    EXPECT_EQ(second->GetUnitData()->m_pAttackTarget, nullptr);

    // The same unit in the same rear slot, now the company's knight. That alone must make the
    // difference.
    own->m_pKnight = second;
    second->GetUnitData()->m_pAttackTarget = enemy->GetFirstUnit();
    AI(second)->MeleeEngage({150, 100});
    EXPECT_EQ(second->GetUnitData()->m_pAttackTarget, enemy->GetFirstUnit());
    // The slot dies with this function, so the unit must let go of it before TearDown ends the
    // battle.
    second->GetUnitData()->m_pFormationSlot = nullptr;
}

TEST_F(BattleCombatTest, ARamBattersItsGateBacksOffAndStopsItsCompanyWhenTheGateIsDown)
{
    cUnitType* type = Type(BASIC_RAM);
    // Set against the gate's defense of 100 this is a ratio of 3, and a blow takes 100 times the
    // ratio.
    type->m_Stats.m_MeleeAttack = cFixed::FromInt(300);
    type->m_Stats.m_iMeleeInterval = 10;
    type->m_Stats.m_iReach = 10;
    cServerBattleCastleComponent* gate = nullptr;
    // Fills in gate as well: it stands at x 110 with 1000 hit points and defense 100.
    cServerBattleUnit* ram = RamAtGate(type, 110, 1000, 100, gate);
    ASSERT_NE(gate, nullptr);
    cServerBattleCompany* rams = ram->GetCompany();
    Data* data = ram->GetUnitData();
    EXPECT_TRUE(AI(ram)->MeleeEngage({100, 100}));
    EXPECT_EQ(data->GetMeleeTarget(), ram) << "the ram is its own melee target";
    EXPECT_EQ(gate->GetData()->m_HitPoints, cFixed::FromInt(1000 - 300)) << "300 against 100: ratio 3";
    EXPECT_FALSE(data->m_uFlagsA & Data::FLAGA_RAM_ADVANCING);
    EXPECT_TRUE(data->m_uFlagsA & Data::FLAGA_RAM_BACKING_OFF);
    // The gate at 110 faces +x, so the ram's goal lies 21 beyond it at 131. From there it must
    // face -x, back toward the gate.
    EXPECT_NEAR(data->m_GoalPosition[0], 110.0f + 21.0f, 0.01f) << "backed off along the gate's facing";
    EXPECT_EQ(data->m_GoalFacing, kFixedHalfTurn);

    // Back at its place the ram advances again.
    gate->GetData()->m_HitPoints = cFixed::FromInt(100);
    // The way back is not walked: the flags and the countdown are set as they would stand once the
    // ram may strike again.
    data->SetFlagA(Data::FLAGA_RAM_BACKING_OFF, false);
    data->SetFlagA(Data::FLAGA_RAM_ADVANCING, true);
    data->m_iStrikeCountdown = 1;
    EXPECT_TRUE(AI(ram)->MeleeEngage({100, 100}));
    EXPECT_LT(gate->GetData()->m_HitPoints, cFixed::FromInt(1));
    EXPECT_NE(rams->m_iState, cServerBattleCompany::STATE_ATTACKING_OBJECT) << "the gate is down: the company stops";
}

// The shipped battering ram batters with its melee attack: a wooden gate of
// 500 hit points and defense 120 falls to its second blow (300 against 120,
// 250 a blow).
TEST_F(BattleCombatTest, TheShippedRamBattersAWoodenGateDownInTwoBlows)
{
    LoadShippedUnitTypes();
    // This type belongs to the loaded database, not to m_Types, so its values are the shipped ones
    // and nothing is set by hand.
    const cUnitType* type = gGame.m_pUnitTypes->FindUnitType("BATTERING_RAM_UNIT");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->m_Stats.m_MeleeAttack, cFixed::FromInt(300));
    cServerBattleCastleComponent* gate = nullptr;
    cServerBattleUnit* ram = RamAtGate(type, 104, 500, 120, gate);
    ASSERT_NE(gate, nullptr);
    cServerBattleCompany* rams = ram->GetCompany();
    Data* data = ram->GetUnitData();
    // Hit points left after each blow: 300 / 120 = 2.5, so a blow takes 250 and 500 goes to 250
    // and then 0.
    for (const int32_t left : {250, 0})
    {
        // A blow leaves the ram backing off, so it has to be set advancing again in each round or
        // the second blow would not fall.
        data->SetFlagA(Data::FLAGA_RAM_BACKING_OFF, false);
        data->SetFlagA(Data::FLAGA_RAM_ADVANCING, true);
        data->m_iStrikeCountdown = 1;
        EXPECT_TRUE(AI(ram)->MeleeEngage({100, 100}));
        EXPECT_EQ(gate->GetData()->m_HitPoints, cFixed::FromInt(left));
    }
    EXPECT_NE(rams->m_iState, cServerBattleCompany::STATE_ATTACKING_OBJECT) << "the gate is down";
}

TEST_F(BattleCombatTest, AShooterAboveItsTargetReachesFartherAndWeakMissilesDoNothing)
{
    cUnitType* archers = Type(BASIC_MISSILE);
    // Type() leaves the range at 0, so a shooter has to be given one.
    archers->m_Stats.m_iRange = 100;
    cBattleGrid* grid = m_pBattle->GetBattleGrid();
    ASSERT_NE(grid, nullptr);
    // The archer stands 26 feet from its target: within the first band
    // (range / 4 = 25 on the flat) only when it stands higher.
    const struct
    {
        const char* what;
        int32_t above;
        // Inside the first band the attack counts 1.25 times. At 26 feet the target is just
        // outside it on level ground, where the band ends at 25.
        float factor;
    } cases[] = {{"level", 0, 1.0f}, {"12 above: e = 1.1, the first band ends at 27", 12, 1.25f},
                 {"12 below: e = 0.9", -12, 1.0f}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        cServerBattleCompany* shooters = Company(0, archers, {{100, 100}});
        cServerBattleCompany* targets = Company(1, Type(), {{126, 100}});
        cServerBattleUnit* archer = shooters->GetFirstUnit();
        targets->GetFirstUnit()->GetData()->m_Facing = kFixedHalfTurn;
        const cBattleGrid::sCell cell{cBattleGrid::CellOf(100), cBattleGrid::CellOf(100)};
        // AddCellHeight adds to what is there. The base of 100 under both men leaves room for the
        // archer to stand 12 lower.
        grid->AddCellHeight(cell, {cell.x + 1, cell.y + 1}, 100 + k.above);
        const cBattleGrid::sCell their{cBattleGrid::CellOf(126), cBattleGrid::CellOf(100)};
        grid->AddCellHeight(their, {their.x + 1, their.y + 1}, 100);
        archer->GetUnitData()->SetRangedTarget(targets->GetFirstUnit());
        cFixed attack = cFixed::FromInt(100);
        AI(archer)->RangedOffense(attack);
        EXPECT_NEAR(attack.ToFloat(), 100.0f * k.factor, 0.01f);
        // Takes off exactly what was added, so the next case starts from the same ground.
        grid->AddCellHeight(cell, {cell.x + 1, cell.y + 1}, -(100 + k.above));
        grid->AddCellHeight(their, {their.x + 1, their.y + 1}, -100);
        m_pBattle->DeleteAllCompanies();
    }

    // At the defaults a missile's ratio below 1 does nothing (it counts in
    // whole numbers and the lower bound's whole part is 0); a blow's does.
    cBattleCombatTuning& t = g_BattleCombatTuning;
    // Holds the tuning by reference and reads the minimum ratio on each call, so the change to 1.7
    // further down counts for the last check.
    const auto missile = [&t](int32_t a) {
        return t.MissileDamage(cFixed::FromInt(a), cFixed::FromInt(100), t.m_fMinCombatRatio).ToFloat();
    };
    EXPECT_EQ(missile(90), 0.0f);
    // A ratio of 1.5 counts as 1 and gives 100.
    EXPECT_EQ(missile(150), 100.0f);
    // A ratio of 7 is cut to 5.
    EXPECT_EQ(missile(700), 500.0f);
    EXPECT_NEAR(t.CombatDamage(cFixed::FromInt(90), cFixed::FromInt(100), t.m_fMinCombatRatio).ToFloat(), 90.0f, 0.01f);
    // The whole part of 1.7 is 1, which lifts the ratio of 0.9 to 1.
    t.m_fMinCombatRatio = 1.7f;
    EXPECT_EQ(missile(90), 100.0f) << "a lower bound of 1";
}

TEST_F(BattleCombatTest, AStoneThatMissesBy005LandsSixFeetOffAndKillsWhoeverStandsThere)
{
    cUnitType* catapult = Type(BASIC_CATAPULT);
    catapult->m_Stats.m_iRange = 300;
    cServerBattleCompany* engines = Company(0, catapult, {{50, 50}});
    // The man at 170 is the control: a stone landing 6 feet off 150 reaches x 156 at most, still
    // 14 feet short of him.
    cServerBattleCompany* targets = Company(1, Type(), {{150, 150}, {152, 150}, {150, 153}, {170, 150}});
    cServerBattleCompany* friends = Company(0, Type(), {{151, 151}});
    targets->UpdateBounds();
    // The bounds are widened by hand. The impact lies between 144 and 156 on both axes, so it
    // falls inside both boxes whichever way the stone drifts.
    friends->m_fMinX = friends->m_fMinY = 140;
    friends->m_fMaxX = friends->m_fMaxY = 160;
    targets->m_fMinX = targets->m_fMinY = 140;
    targets->m_fMaxX = targets->m_fMaxY = 180;
    cServerBattleUnit* engine = engines->GetFirstUnit();
    Data* data = engine->GetUnitData();
    data->SetRangedTarget(targets->GetFirstUnit());
    AI(engine)->ScatterShot(1.0f);
    const float dx = data->m_ImpactPoint[0] - 150.0f, dy = data->m_ImpactPoint[1] - 150.0f;
    // The direction of the miss is not fixed, so only the distance is checked, as a square: 6 * 6
    // = 36.
    EXPECT_NEAR(dx * dx + dy * dy, 36.0f, 0.05f) << "6 feet off the target";
    // Everyone within 6 feet of the impact, of either side, is queued with
    // his own hit points.
    int32_t expected = 0;
    for (cServerBattleCompany* c : {targets, friends})
        for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            const cVector2f p = u->GetData()->GetPosition();
            const float ex = p.x - data->m_ImpactPoint[0], ey = p.y - data->m_ImpactPoint[1];
            // Counted from where the stone really landed, since the number of men in reach depends
            // on the direction of the miss.
            expected += ex * ex + ey * ey <= 36.0f;
        }
    // Keeps the comparison below from passing with nobody hit at all.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(data->m_iHitCount, expected);
    for (int32_t i = 0; i < data->m_iHitCount; ++i)
        EXPECT_EQ(data->m_HitDamage[i], data->m_pHitVictims[i]->GetData()->m_HitPoints);
}

TEST_F(BattleCombatTest, ABallistaBoltWithSpreadOneFliesAlongItsFacingAndZeroIsDrawnAgain)
{
    cUnitType* ballista = Type(BASIC_BALLISTA);
    ballista->m_Stats.m_iRange = 200;
    cServerBattleCompany* engines = Company(0, ballista, {{50, 100}});
    // The engine at (50, 100) faces +x, so the first man is on its line and the second 30 feet to
    // the side.
    cServerBattleCompany* ahead = Company(1, Type(), {{120, 100}, {120, 130}});
    ahead->m_fMinX = 110, ahead->m_fMaxX = 130, ahead->m_fMinY = 90, ahead->m_fMaxY = 140;
    cServerBattleUnit* engine = engines->GetFirstUnit();
    Data* data = engine->GetUnitData();
    data->SetRangedTarget(ahead->GetFirstUnit());
    AI(engine)->BallistaBolt(1);
    EXPECT_EQ(data->m_BoltDirection, cFixed()) << "spread 1: straight along the facing";
    ASSERT_EQ(data->m_iHitCount, 1) << "only the man on the line";
    EXPECT_EQ(data->m_pHitVictims[0], ahead->GetFirstUnit());

    // In a fight, a spread of 0 is drawn again within [-21, 21].
    engines->m_iState = cServerBattleCompany::STATE_ATTACKING_COMPANY;
    engines->m_pTargetCompany = ahead;
    // Clears the first bolt's victim, so that the second shot starts with an empty list.
    data->ClearHits();
    // 0 is the value that makes SiegeFire draw a new spread, and a reload countdown of 0 makes the
    // engine ready to fire.
    data->m_iSiegeAimCount = 0;
    data->m_iReloadCountdown = 0;
    EXPECT_TRUE(AI(engine)->SiegeFire());
    // The spread is drawn at random, so only its limits can be checked.
    EXPECT_GE(data->m_iSiegeAimCount, -21);
    EXPECT_LE(data->m_iSiegeAimCount, 21);
}

TEST_F(BattleCombatTest, PlainArrowsDoNothingToACastlePiece)
{
    cUnitType* archers = Type(BASIC_MISSILE);
    archers->m_Stats.m_iRange = 100;
    cServerBattleCompany* shooters = Company(0, archers, {{100, 100}});
    const float at[2] = {130, 100}, size[2] = {6, 12};
    cServerBattleCastleComponent* wall = m_pBattle->CreateStandardCastleComponent(
        at, cFixed(), 1, size, cServerBattleCastleComponent::kWall, false, -1, 0, cFixed::FromInt(1000),
        cFixed::FromInt(100), 20, 10, false, false);
    cServerBattleUnit* archer = shooters->GetFirstUnit();
    Data* data = archer->GetUnitData();
    data->SetRangedTarget(wall);
    // With 1 left on the countdown the shot falls in this very call.
    data->m_iReloadCountdown = 1;
    ASSERT_TRUE(AI(archer)->RangedAttack());
    // The hit is still queued, only with a damage of 0.
    ASSERT_EQ(data->m_iHitCount, 1);
    EXPECT_EQ(data->m_HitDamage[0], cFixed());
    EXPECT_EQ(data->m_iFlameValue, 0);
    // Changes the type the archer already has, so the same man shoots again with flame arrows.
    archers->m_Stats.m_bFlameArrows = 1;
    // Removes the first arrow's hit before the second is shot.
    data->ClearHits();
    data->m_iReloadCountdown = 1;
    ASSERT_TRUE(AI(archer)->RangedAttack());
    EXPECT_EQ(data->m_iFlameValue, 40) << "a flame arrow sets it burning instead";
}

TEST_F(BattleCombatTest, AKillingBlowAwardsTheKillersCompany)
{
    cUnitType* type = Type();
    // Against a defense of 100 this is a ratio of 5, so the blow takes 500, well over the knight's
    // 200 hit points.
    type->m_Stats.m_MeleeAttack = cFixed::FromInt(500);
    cServerBattleCompany* killers = Company(0, type, {{100, 100}});
    cServerBattleCompany* knights = Company(1, Type(), {{103, 100}});
    // The company's one man is made its knight, both now and at the start, so that his death
    // counts as a knight's.
    knights->m_pKnight = knights->m_pStartKnight = knights->GetFirstUnit();
    // Both values start at 50, so the gain of 10 can be read from the current morale.
    killers->m_fMorale = killers->m_fPermanentMorale = 50.0f;
    cServerBattleUnit* killer = killers->GetFirstUnit();
    cServerBattleUnit* knight = knights->GetFirstUnit();
    knight->GetData()->m_Facing = kFixedHalfTurn;
    knight->GetData()->SetHitPoints(cFixed::FromInt(200));
    killer->GetUnitData()->SetMeleeTarget(knight);
    killer->GetUnitData()->m_iStrikeCountdown = 1;
    // Blow, death and award all happen within this one call; no battle tick is needed between
    // them.
    AI(killer)->MeleeStrike();
    EXPECT_FALSE(knight->IsAlive());
    EXPECT_FLOAT_EQ(killers->m_fMorale, 60.0f) << "the enemy knight's death";
}

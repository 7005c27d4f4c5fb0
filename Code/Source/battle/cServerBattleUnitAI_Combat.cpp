// The blows of units in melee contact: whether a unit keeps or changes its
// melee target, when its blow falls and what it is worth by the ratio rule
// with the charge, formation, armor and direction terms, and the ram's blows
// at its gate.
#include "battle/cServerBattleUnitAI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/cBattleBurnTuning.h"
#include "battle/cBattleCombatTuning.h"
#include "battle/cBattleGrid.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
using Data = cServerBattleUnitData;

const cUnitStats kNoStats;

// The unit's own type record (a plain record for what is no unit).
const cUnitStats& OwnStats(const cServerBattleGameObject* object)
{
    // A unit's own type and its company's type are looked up separately, and the terms differ in
    // which they use: armor goes by the unit's own record, while the charge and first or counter
    // strike multipliers of MeleeOffense go by the company's. Swapping the two helpers changes
    // damage wherever a member's type differs from its company's.
    const cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    return unit && unit->GetUnitType() ? unit->GetUnitType()->m_Stats : kNoStats;
}

// The type record of the object's company.
const cUnitStats& CompanyStats(const cServerBattleCompany* company)
{
    return company && company->m_pUnitType ? company->m_pUnitType->m_Stats : kNoStats;
}

const Data* UnitDataOf(const cServerBattleGameObject* object)
{
    const cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    return unit ? unit->GetUnitData() : nullptr;
}

// False for whatever is no unit, so a gate or wall as target never counts as set up and gets none
// of the stakes or hedgehog treatment.
bool IsSetUp(const cServerBattleGameObject* object, int32_t state)
{
    const Data* data = UnitDataOf(object);
    return data && data->m_iSetupState == state;
}

// A charge belongs to the whole company: it counts as charging while its leader runs, whatever the
// single soldier does. A null company does not charge, which lets callers pass the result of
// CompanyOf for castle pieces unchecked.
bool Charging(const cServerBattleCompany* company) { return company && company->IsLeaderRunning(); }

// No company reads as no formation, so the comparisons against an enemy's phalanx or shield wall
// simply fail for a target without one.
int32_t FormationOf(const cServerBattleCompany* company)
{
    return company ? company->m_iFormationKind : FORMATION_NONE;
}

bool UnderFire(const cServerBattleGameObject* object)
{
    const cServerBattleGameObjectData* data = object ? object->GetData() : nullptr;
    return data && data->m_iRangedAttackers > 0;
}

// From where the object strikes at the point's side: 0 front, 1 flank, 2 rear
// (what is no unit has only a front).
int32_t DirectionOf(const cServerBattleGameObject* object, const cVector2f& point)
{
    // The first argument is the one being struck and the point is where the striker stands.
    // Swapping them would test the striker's own flank instead of the victim's.
    const cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    return unit ? unit->GetAttackDirection(point) : 0;
}

cFixed Plus(cFixed value, int32_t whole) { return value + cFixed::FromInt(whole); }

cFixed AngleFromTo(const cVector2f& from, const cVector2f& to) { return cVector2f(to.x - from.x, to.y - from.y).Angle(); }

// The defender's armor term: masterpiece armor (half of it against armor
// piercing), else heavy armor unless the attacker pierces it; 0 for none.
cFixed ArmorMultiplier(const cUnitStats& defender, const cUnitStats& attacker)
{
    // Masterpiece armor is tested first and returns, so a unit with both kinds gets only the
    // masterpiece term. With a masterpiece bonus of 3, an ordinary attacker meets 3 and an armor
    // piercing one 1.5, while heavy armor alone drops to 0 against piercing. Callers must treat 0
    // as "no multiplier" and skip the multiplication, or the defense would be wiped out.
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    if (defender.m_bMasterpieceArmor)
    {
        const cFixed bonus = cFixed::FromFloat(t.m_fMasterpieceArmorBonus);
        return attacker.m_bArmorPiercing ? bonus.OverInt(2) : bonus;
    }
    if (defender.m_bHeavyArmor && !attacker.m_bArmorPiercing)
        return cFixed::FromInt(t.m_iHeavyArmorBonus);
    return cFixed();
}

// The countdown runs down; true when the blow falls (it reached 0 or was
// there already).
bool CountdownFalls(int32_t& countdown) { return countdown-- <= 1; }
}  // namespace

// Compares squares, so the caller passes the distance already squared, and the border itself
// counts as in range. A null object is out of range. No size of the object is added here: a caller
// that wants the contact distance of bodies has to put the radius into the distance first.
bool cServerBattleUnitAI::IsObjectInRange(const cVector2f& point, const cServerBattleGameObject* object,
                                          float squaredDistance)
{
    return object && DistanceSquared(point, PositionOf(object)) <= squaredDistance;
}

// Two pointers carry the state from tick to tick: m_pAttackTarget is the enemy the unit goes for,
// the melee target the one it is in contact with and strikes. The steps run from the tightest
// contact outward. True means the tick was spent on the fight; false lets the think go on,
// possibly with a new m_pAttackTarget.
bool cServerBattleUnitAI::MeleeEngage(const cVector2f& goal)
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!unit || !data || !company || !unit->GetUnitType())
        return false;
    const cUnitStats& own = unit->GetUnitType()->m_Stats;
    // 1.
    if (company->m_iState == cServerBattleCompany::STATE_ROUTING ||
        company->m_iState == cServerBattleCompany::STATE_RESTING)
    {
        // Both pointers are cleared, so a company that recovers from its rout starts without old
        // opponents and has to find new ones.
        data->SetMeleeTarget(nullptr);
        data->m_pAttackTarget = nullptr;
        return false;
    }
    // 2. Of the engines only a ram strikes, at its company's object.
    if (own.m_iBasicType >= BASIC_CAULDRON)
    {
        // The ram's reach is its radius plus its weapon reach, measured to the gate's position.
        // With a radius of 10 and a reach of 5 it strikes from 15 away, compared as 225.
        // FLAGA_RAM_ADVANCING is required too, because RamStrike clears it after a blow and the
        // ram must not strike again while it backs off.
        const float reach = own.m_fRadius + float(own.m_iReach);
        if (own.m_iBasicType == BASIC_RAM && company->m_pOrderObject && (data->m_uFlagsA & Data::FLAGA_RAM_ADVANCING) &&
            IsObjectInRange(data->GetPosition(), company->m_pOrderObject, reach * reach))
        {
            // The ram enters itself as melee target just to be marked as engaged: RamStrike takes
            // its victim from the company's m_pOrderObject and never reads this pointer.
            if (!data->GetMeleeTarget())
                data->SetMeleeTarget(unit);
            RamStrike();
            return true;
        }
        data->SetMeleeTarget(nullptr);
        return false;
    }
    const float reach = float(own.m_iReach);
    // 3. The melee target: kept while in reach and the best at hand.
    if (cServerBattleGameObject* target = data->GetMeleeTarget(); target && !target->IsAlive())
        data->SetMeleeTarget(nullptr);
    // A target stays only if it passes two tests: it lies within one and a half times the reach
    // around the goal, which keeps the unit from being drawn away from its place, and it is in
    // bodily contact. Failing the first also drops m_pAttackTarget; failing the second drops only
    // the melee target, so the unit can close in again below.
    if (cServerBattleGameObject* target = data->GetMeleeTarget())
    {
        if (!IsInReach(target, goal, 1.5f))
        {
            data->m_pAttackTarget = nullptr;
            data->SetMeleeTarget(nullptr);
        }
        else
        {
            // Contact adds the target's radius and one foot of slack to the weapon reach. For a
            // radius of 2 and a reach of 3 that is 6, compared as 36.
            const float contact = OwnStats(target).m_fRadius + reach + 1.0f;
            if (DistanceSquared(data->GetPosition(), PositionOf(target)) <= contact * contact)
            {
                // Another enemy at hand replaces the current one only with a strictly higher
                // priority, so a tie keeps the target and the running countdown. For example, a
                // target busy with somebody else (0) is given up for one that fights this unit
                // (2), but not for another with 0.
                const cServerBattleUnit* other = FindTargetWithin(reach);
                if (!other || other == target || TargetPriority(target) >= TargetPriority(other))
                {
                    MeleeStrike();
                    return true;
                }
            }
            data->SetMeleeTarget(nullptr);
        }
    }
    else if (data->m_pAttackTarget && !IsInReach(data->m_pAttackTarget, goal, 1.5f))
        data->m_pAttackTarget = nullptr;
    // 4. An enemy within reach becomes the melee target.
    if (cServerBattleUnit* near = FindTargetWithin(reach); near && IsInReach(near, goal, 1.5f))
    {
        // A fresh contact costs this tick: the target and a full interval are set and the blow
        // comes later through MeleeStrike. If the unit still has to turn, MeleeStrike replaces the
        // interval by the wait that the charge and formation rules give.
        data->SetMeleeTarget(near);
        data->m_pAttackTarget = near;
        data->m_iStrikeCountdown = own.m_iMeleeInterval;
        return true;
    }
    // 5. Only the front rank and the knight go for an enemy; archers never.
    if (!data->m_pAttackTarget)
        return false;
    // The knight is exempt from the slot test. Everyone else needs a formation slot in the front
    // rank and a type with a range below 1; a unit without a slot drops its target. Men behind the
    // front rank still fight whoever comes within reach, since step 4 has already run by now.
    if (unit != company->GetKnight() &&
        (!data->m_pFormationSlot || !data->m_pFormationSlot->m_bFrontRank || own.m_iRange >= 1))
    {
        data->m_pAttackTarget = nullptr;
        return false;
    }
    // 6.
    cServerBattleUnit* best = FindMeleeTarget(goal);
    // The pointer was non-null at the test above and has not been cleared since, so it can be used
    // unchecked. An approach target is held to the plain reach (1.0), stricter than the 1.5 for
    // one already in melee. When it fails, best takes over even if it is null, which ends the
    // approach.
    cServerBattleGameObject* current = data->m_pAttackTarget;
    if (!current->IsAlive() || !IsInReach(current, goal, 1.0f))
        data->m_pAttackTarget = best;
    else if (best && best != current && TargetPriority(best) > TargetPriority(current))
        data->m_pAttackTarget = best;
    return false;
}

// Called by MeleeEngage each tick that contact holds. While the unit is turning, the countdown is
// set anew every tick; once it faces the target, the countdown runs and the blow falls. The last
// wait chosen while turning therefore decides when the first blow comes, and later blows follow at
// the full interval.
void cServerBattleUnitAI::MeleeStrike()
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    cServerBattleGameObject* target = data ? data->GetMeleeTarget() : nullptr;
    if (!unit || !target || !unit->GetUnitType())
        return;
    const cUnitStats& own = unit->GetUnitType()->m_Stats;
    const cVector2f at = data->GetPosition(), to = PositionOf(target);
    // 1.
    data->m_GoalFacing = AngleFromTo(at, to);
    if (!TurnTowards(data->m_GoalFacing))
    {
        // 2. The first blow's wait, set while the unit turns to the enemy.
        const cServerBattleCompany* enemy = CompanyUnits::CompanyOf(target);
        // A countdown of 0 makes the blow fall on the first tick the unit faces its enemy;
        // interval makes it wait. A phalanx met from the front or a set hedgehog strikes at once
        // against a charge. A charging unit also strikes at once, unless it runs into a set
        // hedgehog or the front of a phalanx; with counter strike it does so even then.
        const int32_t interval = own.m_iMeleeInterval;
        int32_t& countdown = data->m_iStrikeCountdown;
        if (FormationOf(company) == FORMATION_PHALANX && unit->GetAttackDirection(to) == 0)
            countdown = Charging(enemy) ? 0 : interval;
        else if (data->m_iSetupState == Data::SETUP_HEDGEHOG_SET)
            countdown = Charging(enemy) ? 0 : interval;
        else if (!Charging(company))
            countdown = interval;
        else if (own.m_bCounterStrike)
            countdown = 0;
        else if (IsSetUp(target, Data::SETUP_HEDGEHOG_SET) ||
                 (FormationOf(enemy) == FORMATION_PHALANX && DirectionOf(target, at) == 0))
            countdown = interval;
        else
            countdown = 0;
        return;
    }
    // 3.
    if (!CountdownFalls(data->m_iStrikeCountdown))
        return;
    // 4. The blow.
    cServerBattleGameObjectData* victim = target->GetData();
    if (!victim)
        return;
    // Works on a copy, so the terms of this one blow never reach the victim's stored defense. A
    // target that is no unit has no AI and goes into the ratio with its plain defense.
    cFixed defense = victim->m_Defense;
    if (const cServerBattleUnit* defender = target->AsUnit(); defender && defender->GetUnitAI())
        defender->GetUnitAI()->MeleeDefense(defense, unit);
    // MeleeDefense has to run before MeleeOffense: set stakes end the attacker's charge in there,
    // and MeleeOffense then asks whether the company is still charging.
    cFixed attack = own.m_MeleeAttack;
    MeleeOffense(attack, target);
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    victim->TakeDamage(unit, t.CombatDamage(attack, defense, t.m_fMinCombatRatio), 2);
    data->m_iStrikeCountdown = own.m_iMeleeInterval;
}

// The order of the terms matters: multipliers first, then the flat bonuses, so that a flat bonus
// is not multiplied. The function changes only the value passed in and leaves it untouched when
// the unit or its data is missing.
void cServerBattleUnitAI::MeleeOffense(cFixed& attack, const cServerBattleGameObject* target) const
{
    const cServerBattleUnit* unit = GetUnit();
    const Data* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    if (!unit || !data)
        return;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    const cServerBattleCompany* enemy = CompanyUnits::CompanyOf(target);
    const cUnitStats& ours = CompanyStats(company);
    const cUnitStats& theirs = CompanyStats(enemy);
    // The charge counts only against the company that was charged, only while the bonus timer is
    // not 0, and never against men behind set stakes. Running into some third company on the way
    // earns none of the charge bonuses.
    const bool charge = Charging(company) && enemy && company->m_pTargetCompany == enemy &&
                        company->m_iChargeBonusTimer != 0 && !IsSetUp(target, Data::SETUP_STAKES_SET);
    const bool enemyCharging = Charging(enemy);
    // 1.
    int32_t multiplier = 0;
    if (charge)
        multiplier += ours.m_bMounted ? t.m_iChargeMultiplierBonusCavalry : t.m_iChargeMultiplierBonusInfantry;
    // Multipliers are added up before they are applied once: a charge worth 2 and a counter strike
    // worth 3 give five times the attack, not six. A sum of 0 means no term applied, and the
    // attack is then left alone instead of being multiplied by 0.
    if (ours.m_bCounterStrike && theirs.m_bFirstStrike)
        multiplier += t.m_iCounterStrikeMultiplierVsPikes;
    if (ours.m_bFirstStrike && theirs.m_bMounted)
        multiplier += t.m_iFirstStrikeMultiplierVsCavalry;
    if (enemyCharging && (FormationOf(company) == FORMATION_PHALANX || data->m_iSetupState == Data::SETUP_HEDGEHOG_SET))
        multiplier += theirs.m_bMounted ? t.m_iSetPikesMultiplierVsCavalryCharge : t.m_iSetPikesMultiplierVsInfantryCharge;
    if (multiplier != 0)
        attack = attack.MulInt(multiplier);
    // 2.
    if (charge)
        attack = Plus(attack, t.m_iChargeAdditiveBonus);
    // This is the side of the target that the attacker stands at, and the phalanx term further
    // down reuses it: that bonus is given only for a blow at the target's front.
    const int32_t direction = DirectionOf(target, data->GetPosition());
    if (direction == 1)
        attack = Plus(attack, t.m_iAttackingFromFlankBonus);
    else if (direction == 2)
        attack = Plus(attack, t.m_iAttackingFromRearBonus);
    // 3. The first that fits.
    const int32_t formation = FormationOf(company);
    if (formation == FORMATION_LINE)
        attack = Plus(attack, t.m_iOffenseBonusLine);
    else if (data->m_iSetupState == Data::SETUP_HEDGEHOG_SET)
        attack = Plus(attack, (enemyCharging ? t.m_iOffenseBonusHedgehogExtraVsCharge : 0) + t.m_iOffenseBonusHedgehog);
    else if (data->m_iSetupState == Data::SETUP_STAKES_SET)
        attack = Plus(attack, (enemyCharging ? t.m_iOffenseBonusStakesExtraVsCharge : 0) + t.m_iOffenseBonusStakesMelee);
    else if (formation == FORMATION_PHALANX)
    {
        if (direction == 0)
            attack = Plus(attack, t.m_iOffenseBonusPhalanx);
    }
    else if (formation == FORMATION_SHIELDWALL)
        attack = Plus(attack, t.m_iOffenseBonusShieldWall);
    else if (data->m_iSetupState == Data::SETUP_MANTLETS_SET)
        attack = Plus(attack, t.m_iOffenseBonusMantletsMelee);
    // 4.
    if (UnderFire(unit))
        attack = Plus(attack, t.m_iOffenseBonusUnderFire);
}

// Called on the defender's AI, so "own" is the one being struck and "enemy" the attacker's
// company. It is const for this unit, yet it can change the attacker's company by ending its
// charge. It must run once per blow, and no damage preview should call it.
void cServerBattleUnitAI::MeleeDefense(cFixed& defense, const cServerBattleGameObject* attacker) const
{
    const cServerBattleUnit* unit = GetUnit();
    const Data* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    if (!unit || !data)
        return;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    const cUnitStats& own = OwnStats(unit);
    const cUnitStats& theirs = OwnStats(attacker);
    cServerBattleCompany* enemy = CompanyUnits::CompanyOf(attacker);
    // Read before the charge is broken below, so the later terms still see the company as it came
    // in.
    const bool enemyCharging = Charging(enemy);
    // 1.
    cFixed multiplier = ArmorMultiplier(own, theirs);
    if (FormationOf(enemy) == FORMATION_SHIELDWALL && Charging(company))
        multiplier += cFixed::FromInt(own.m_bMounted ? t.m_iShieldWallMultiplierVsCavalryCharge
                                                     : t.m_iShieldWallMultiplierVsInfantryCharge);
    // The multiplier starts at 0 rather than 1; multiplying without this test would take away all
    // defense of an unarmored unit.
    if (multiplier != cFixed())
        defense = defense.Mul(multiplier);
    // 2. Stakes break a charge.
    if (enemyCharging && data->m_iSetupState == Data::SETUP_STAKES_SET)
        enemy->SetCharge(false);
    // 3. The first that fits.
    const int32_t formation = FormationOf(company);
    // A null attacker is never in front, which withholds the frontal bonuses. For phalanx and
    // shield wall the branch is still taken, so neither picks up a later term instead when struck
    // from the side or rear.
    const bool front = attacker && unit->GetAttackDirection(PositionOf(attacker)) == 0;
    if (formation == FORMATION_BOX)
        defense = Plus(defense, t.m_iDefenseBonusBox);
    else if (data->m_iSetupState == Data::SETUP_HEDGEHOG_SET)
        defense = Plus(defense, t.m_iDefenseBonusHedgehog);
    else if (formation == FORMATION_PHALANX)
    {
        if (front)
            defense = Plus(defense, t.m_iDefenseBonusPhalanx);
    }
    else if (data->m_iSetupState == Data::SETUP_STAKES_SET)
        defense = Plus(defense, t.m_iDefenseBonusStakesMelee);
    else if (data->m_iSetupState == Data::SETUP_MANTLETS_SET)
        defense = Plus(defense, t.m_iDefenseBonusMantletsMelee);
    else if (formation == FORMATION_SHIELDWALL)
    {
        if (front)
            defense = Plus(defense, (enemyCharging ? t.m_iDefenseBonusShieldWallExtraVsCharge : 0) +
                                        t.m_iDefenseBonusShieldWall);
    }
    else if (formation == FORMATION_SKIRMISH)
        defense = Plus(defense, t.m_iDefenseBonusSkirmish);
    // 4.
    if (Charging(company))
        defense = Plus(defense, t.m_iDefenseBonusCharge);
    if (UnderFire(unit))
        defense = Plus(defense, t.m_iDefenseBonusUnderFire);
    // Has to stay last: it turns the summed defense into the value the damage rule takes, so a
    // bonus added after it would act on another scale. Callers must not apply it a second time.
    defense = cBattleCombatTuning::StrikeDefense(defense);
}

// One tick of the ram at the gate, reached only while it is advancing and in range. The damage
// uses the plain attack and the gate's plain defense, without any of the charge, formation or
// direction terms.
void cServerBattleUnitAI::RamStrike()
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    cServerBattleGameObject* gate = company ? company->m_pOrderObject : nullptr;
    cServerBattleGameObjectData* gateData = gate ? gate->GetData() : nullptr;
    if (!unit || !data || !gateData || !unit->GetUnitType())
        return;
    const cUnitStats& own = unit->GetUnitType()->m_Stats;
    // 1.
    data->m_GoalFacing = AngleFromTo(data->GetPosition(), PositionOf(gate));
    if (!TurnTowards(data->m_GoalFacing))
    {
        // Any tick spent turning restarts the full interval, so the blow falls only after the ram
        // has faced the gate for that whole time without a break.
        data->m_iStrikeCountdown = own.m_iMeleeInterval;
        return;
    }
    // 2.
    if (!CountdownFalls(data->m_iStrikeCountdown))
        return;
    // 3.
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    gateData->TakeDamage(unit, t.CombatDamage(own.m_MeleeAttack, gateData->m_Defense, t.m_fMinCombatRatio), 5);
    // 4. The gate is down, or the ram backs off for its next run.
    if (gateData->m_HitPoints < cFixed::FromInt(1))
    {
        company->Stop();
        return;
    }
    // With 1 the countdown falls on the very next call, so after its run-up the ram strikes on the
    // first tick it is in range and already facing the gate. If it has to turn first, the full
    // interval applies again.
    data->m_iStrikeCountdown = 1;
    data->SetFlagA(Data::FLAGA_RAM_ADVANCING, false);
    data->SetFlagA(Data::FLAGA_RAM_BACKING_OFF, true);
    // The step back is laid along the gate's own facing, not along the ram's, so each run starts
    // straight in front of the gate. For a gate at (100, 50) with facing 0 and a distance of 20
    // the goal is (120, 50), and the goal facing is turned by half a circle to look back at the
    // gate.
    cVector2f back(float(t.m_iRamBackUpDistance), 0.0f);
    back.Rotate(gateData->m_Facing);
    const cVector2f at = PositionOf(gate);
    data->m_GoalPosition[0] = at.x + back.x;
    data->m_GoalPosition[1] = at.y + back.y;
    data->m_GoalFacing = gateData->m_Facing + kFixedHalfTurn;
}

// ---- missiles ---------------------------------------------------------------

namespace
{
// Resting counts as fleeing too: both RangedAttack and SiegeFire drop their target in either
// state, so a company that pauses during a rout does not shoot.
bool Fleeing(const cServerBattleCompany* company)
{
    return company && (company->m_iState == cServerBattleCompany::STATE_ROUTING ||
                       company->m_iState == cServerBattleCompany::STATE_RESTING);
}

// The owner of the container the unit stands in (null outside one).
cServerBattleGameObject* HolderOf(const cServerBattleUnit* unit)
{
    return unit && unit->m_pContainerLink ? unit->m_pContainerLink->GetOwner() : nullptr;
}

int32_t ComponentKindOf(const cServerBattleGameObject* object)
{
    const cServerBattleCastleComponent* c = object ? object->AsCastleComponent() : nullptr;
    // -1 stands for "no castle component", which covers a null holder and a holder that is a unit,
    // so callers can compare the kind directly.
    return c ? c->m_iComponentKind : -1;
}

int32_t GroundHeight(const cServerBattleUnit* unit, const cVector2f& point)
{
    // Points outside the grid, and units without a battle, read as height 0 instead of failing.
    // Missing ground thus compares like level ground at 0.
    const cBattleGrid* grid = unit && unit->m_pBattle ? unit->m_pBattle->GetBattleGrid() : nullptr;
    const int32_t x = cBattleGrid::CellOf(point.x), y = cBattleGrid::CellOf(point.y);
    return grid && grid->ContainsCell(x, y) ? grid->GetCellHeight(x, y) : 0;
}

// Does not check for null: the unit and its type must have been tested by the caller, as
// RangedOffense does on entry.
int32_t RangeOf(const cServerBattleUnit* unit) { return unit->GetUnitType()->m_Stats.m_iRange; }
}  // namespace

// Each tick does one thing: choose a target, change it, turn, wait or shoot. Choosing and turning
// restart the reload, so a man never shoots on the tick he picks his target. True ends the think,
// which also keeps a man with a target from walking; false means there is nothing to shoot at or
// shooting is not allowed now.
bool cServerBattleUnitAI::RangedAttack()
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!unit || !data || !company || !unit->GetUnitType())
        return false;
    const cUnitStats& own = unit->GetUnitType()->m_Stats;
    // 1.
    if (Fleeing(company))
    {
        data->SetRangedTarget(nullptr);
        return false;
    }
    // Men who are to shoot from behind stakes or mantlets hold their fire until these are set. The
    // target is kept, unlike in the cases around it, so shooting can go on with it afterwards.
    if ((company->m_iFormationKind == FORMATION_STAKES && data->m_iSetupState != Data::SETUP_STAKES_SET) ||
        (company->m_iFormationKind == FORMATION_MANTLET && data->m_iSetupState != Data::SETUP_MANTLETS_SET))
        return false;
    const cServerBattleGameObject* holder = HolderOf(unit);
    // A holder that is itself a unit is a siege tower carrying the man; nobody shoots out of one
    // on the move.
    if (holder && holder->AsUnit())
    {
        data->SetRangedTarget(nullptr);
        return false;
    }
    // Inside a castle piece the range is measured from the piece's position, so all its men have
    // the same targets in range wherever they stand. Turning and the distance bands still use the
    // man's own position.
    const cVector2f shooter = holder ? PositionOf(holder) : data->GetPosition();
    const float range = float(own.m_iRange), rangeSq = range * range;
    const bool attacksObject = company->m_iState == cServerBattleCompany::STATE_ATTACKING_OBJECT;
    const bool attacksCompany = company->m_iState == cServerBattleCompany::STATE_ATTACKING_COMPANY;
    cServerBattleGameObject* order = company->m_pOrderObject;
    const cServerBattleCompany* targetCompany = company->m_pTargetCompany;
    cServerBattleUnit* lead = attacksCompany && targetCompany ? targetCompany->GetLeadUnit() : nullptr;
    const auto inRangeWithLine = [&](const cServerBattleGameObject* o) {
        return o && o->IsAlive() && IsObjectInRange(shooter, o, rangeSq) && HasLineOfFireToObject(o);
    };
    // 2. The current target: given up for the company's own, kept while in
    // range.
    if (cServerBattleGameObject* current = data->GetRangedTarget())
    {
        // The ordered object takes over only if it can be hit now and its priority is not lower. A
        // man whose current target fights him (2) keeps shooting at it rather than turning to a
        // gate (0). The same rule applies to the enemy company's lead unit, and inRangeWithLine
        // rules out null before TargetPriority is asked.
        const bool forObject = attacksObject && order != current && inRangeWithLine(order) &&
                               TargetPriority(order) >= TargetPriority(current);
        const bool forCompany = attacksCompany && targetCompany && CompanyUnits::CompanyOf(current) != targetCompany &&
                                inRangeWithLine(lead) && TargetPriority(lead) >= TargetPriority(current);
        if (forObject || forCompany || !current->IsAlive() || !IsObjectInRange(shooter, current, rangeSq))
            data->SetRangedTarget(nullptr);
    }
    // The search for a better enemy is skipped while the company attacks an object and the man
    // shoots at something else, since the object is then the only rightful replacement. In the
    // other cases a strictly higher priority is needed, so equal targets do not make him switch
    // and lose his reload each tick.
    if (cServerBattleGameObject* current = data->GetRangedTarget())
    {
        // 3. A better enemy at hand.
        if (!(attacksObject && order != current))
            if (cServerBattleUnit* other = FindRangedTarget(shooter, range);
                other && other != current && TargetPriority(other) > TargetPriority(current))
            {
                data->SetRangedTarget(other);
                data->m_iReloadCountdown = own.m_iRangedInterval;
                return true;
            }
        // 4. Turned to it, the reload and the last flight run out.
        if (!TurnTowards(AngleFromTo(data->GetPosition(), PositionOf(current))))
        {
            data->m_iReloadCountdown = own.m_iRangedInterval;
            return true;
        }
        // The reload runs only while the man faces his target, and it may go below 0 while the
        // last missile is still in the air. Both countdowns must be over, because the unit data
        // holds one flight at a time: its hits, flame value and impact point would be overwritten.
        --data->m_iReloadCountdown;
        if (data->m_iReloadCountdown > 0 || data->m_iFlightCountdown > 0)
            return true;
        // 5. The shot.
        const cBattleCombatTuning& t = g_BattleCombatTuning;
        const bool flame = CompanyStats(company).m_bFlameArrows != 0;
        cFixed damage;
        // Fire is meant for structures and engines: the value stays for a target that is no unit,
        // and is set to 0 for a unit unless its company is of class BASIC_TOWER or above.
        int32_t flameValue = flame ? g_BattleBurnTuning.m_iDefaultBurnAttack : 0;
        if (const cServerBattleUnit* victim = current->AsUnit(); victim && current->GetData())
        {
            // Both terms are asked of the shooter's AI and read the target through
            // GetRangedTarget, so the ranged target has to be current at this point. This differs
            // from melee, where the defense is asked of the victim's AI.
            cFixed defense = current->GetData()->m_Defense;
            RangedDefense(defense);
            cFixed attack = own.m_RangedAttack;
            RangedOffense(attack);
            const int32_t cls = OwnStats(victim).m_iBasicType;
            const int32_t kind = ComponentKindOf(HolderOf(victim));
            const bool inStrongPoint = kind == cServerBattleCastleComponent::kTower ||
                                       kind == cServerBattleCastleComponent::kKeep ||
                                       kind == cServerBattleCastleComponent::kGatehouse;
            // The lower bound of the damage ratio. In a tower, keep or gatehouse, men and the
            // classes from BASIC_TOWER up have their own bounds; elsewhere men get the general
            // one. Whatever is left, such as a cauldron, gets 0, so a strong defense can cut the
            // damage without a floor. A wall does not count as a strong point here.
            float lower = 0.0f;
            if (inStrongPoint)
                lower = cls < BASIC_CAULDRON ? t.m_fMinCombatRatioVsFootUnitInGateOrTowerOrKeep
                        : cls >= BASIC_TOWER ? t.m_fMinCombatRatioVsSiegeUnitInGateOrTowerOrKeep
                                             : 0.0f;
            else if (cls < BASIC_CAULDRON)
                lower = t.m_fMinCombatRatio;
            damage = t.MissileDamage(attack, defense, lower);
            const int32_t victimClass = CompanyStats(CompanyUnits::CompanyOf(victim)).m_iBasicType;
            if (!(victimClass >= BASIC_TOWER && flame))
                flameValue = 0;
        }
        data->m_iFlameValue = flameValue;
        // 6.
        data->QueueHit(current, damage);
        data->StartFlight();
        return true;
    }
    // 7. A new target: the company's own, else the best at hand.
    cServerBattleGameObject* pick = nullptr;
    // The company's own target needs both range and a clear line here, while a target already
    // chosen is kept on range alone.
    if (attacksObject && inRangeWithLine(order))
        pick = order;
    else if (attacksCompany && inRangeWithLine(lead))
        pick = lead;
    if (!pick)
        pick = FindRangedTarget(shooter, range);
    if (pick && pick->IsAlive())
    {
        data->SetRangedTarget(pick);
        data->m_iReloadCountdown = own.m_iRangedInterval;
        return true;
    }
    // Stops the whole company from the think of a single man, but only if its target is really
    // gone. A man who merely finds nothing in range returns false and leaves the order standing.
    if (attacksCompany && (!targetCompany || targetCompany->m_iUnitCount <= 0))
        company->Stop();
    else if (attacksObject && (!order || !order->IsAlive()))
        company->Stop();
    return false;
}

// The distance factor is applied first and the flat bonuses after it, so distance does not scale
// them down.
void cServerBattleUnitAI::RangedOffense(cFixed& attack) const
{
    const cServerBattleUnit* unit = GetUnit();
    const Data* data = GetUnitData();
    const cServerBattleGameObject* target = data ? data->GetRangedTarget() : nullptr;
    if (!unit || !target || !unit->GetUnitType())
        return;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    // 1. Height: a shooter above its target reaches farther.
    const cVector2f at = data->GetPosition(), to = PositionOf(target);
    const float d = std::sqrt(DistanceSquared(at, to));
    // Every 6 units of height are worth 5 percent, limited to 0.7 and 1.3, which is reached at a
    // difference of 36. Height stretches only the bands, not the maximum range.
    const float e = std::clamp(1.0f + float(GroundHeight(unit, at) - GroundHeight(unit, to)) / 6.0f * 0.05f, 0.7f, 1.3f);
    // 2. The band of the distance.
    const int32_t range = RangeOf(unit);
    // Range 100 from 12 units above: e is 1.1, a quarter of the range 25, and 27.5 is cut to g =
    // 27. The attack counts 1.25 below 27, 1.0 below 54, 0.75 below 81, 0.5 below 100 and 0 from
    // there on. For a range under 4 the quarter is 0, so only the 0.5 band remains.
    const float g = float(int32_t(e * float(range / 4)));
    const float factor = d < g ? 1.25f : d < 2.0f * g ? 1.0f : d < 3.0f * g ? 0.75f : d < float(range) ? 0.5f : 0.0f;
    attack = attack.Mul(cFixed::FromFloat(factor));
    // 3.
    if (data->m_iSetupState == Data::SETUP_STAKES_SET)
        attack = Plus(attack, t.m_iOffenseBonusStakesRanged);
    else if (data->m_iSetupState == Data::SETUP_MANTLETS_SET)
        attack = Plus(attack, t.m_iOffenseBonusMantletsRanged);
    const int32_t direction = DirectionOf(target, at);
    if (direction == 1)
        attack = Plus(attack, t.m_iAttackingFromFlankBonus);
    else if (direction == 2)
        attack = Plus(attack, t.m_iAttackingFromRearBonus);
}

// Runs on the shooter's AI, so "own" is the shooter's type and "theirs" the victim's. It leaves
// the defense unchanged if the ranged target is no unit, and in that case StrikeDefense is not
// applied either.
void cServerBattleUnitAI::RangedDefense(cFixed& defense) const
{
    const cServerBattleUnit* unit = GetUnit();
    const Data* data = GetUnitData();
    const cServerBattleGameObject* target = data ? data->GetRangedTarget() : nullptr;
    const cServerBattleUnit* victim = target ? target->AsUnit() : nullptr;
    if (!unit || !victim)
        return;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    const cUnitStats& theirs = OwnStats(victim);
    const cUnitStats& own = OwnStats(unit);
    const cServerBattleCompany* company = CompanyUnits::CompanyOf(victim);
    const Data* victimData = victim->GetUnitData();
    // 1.
    cFixed multiplier = ArmorMultiplier(theirs, own);
    // Ranged defense adds to the armor term before the one multiplication: with 2 and 2 the
    // defense is multiplied by 4. The shelter factor below is applied separately, on top of this
    // product.
    if (theirs.m_bRangedDefense)
        multiplier += cFixed::FromInt(t.m_iRangedDefenseBonus);
    if (multiplier > cFixed())
        defense = defense.Mul(multiplier);
    // 2. Walls and strong points shelter their men.
    if (const cServerBattleGameObject* holder = HolderOf(victim))
    {
        const bool man = theirs.m_iBasicType < BASIC_CAULDRON;
        float times = 1.0f;
        if (holder->AsUnit())
            times = t.m_fRangedDefensiveFootUnitInGateOrTowerOrKeepVsGround;
        else if (ComponentKindOf(holder) == cServerBattleCastleComponent::kWall)
            times = t.m_fRangedDefensiveWallVsGround;
        else if (man)
            times = t.m_fRangedDefensiveSiegeUnitInGateOrTowerOrKeepVsGround;
        else if (theirs.m_iBasicType >= BASIC_TOWER)
            times = t.m_fRangedDefensiveFootUnitInGateOrTowerOrKeepVsGround;
        defense = defense.MulInt(cBattleCombatTuning::WholePart(times));
    }
    // 3. The first that fits.
    const int32_t formation = FormationOf(company);
    // Only the shield and mantlet parts depend on the shooter being in front. The loose or dense
    // formation part next to them counts from every side, so a shield wall shot from the rear
    // still gets its dense term.
    const bool front = victim->GetAttackDirection(data->GetPosition()) == 0;
    const int32_t setup = victimData ? victimData->m_iSetupState : Data::SETUP_NONE;
    if (formation == FORMATION_BOX)
        defense = Plus(defense, t.m_iDefenseBonusBox);
    else if (formation == FORMATION_SKIRMISH)
        defense = Plus(defense, t.m_iDefenseBonusSkirmish + t.m_iLooseFormationDefenseBonus);
    else if (formation == FORMATION_PHALANX)
        defense = Plus(defense, t.m_iDefenseBonusPhalanx + t.m_iDenseFormationDefenseBonus);
    else if (setup == Data::SETUP_STAKES_SET)
        defense = Plus(defense, t.m_iLooseFormationDefenseBonus);
    else if (formation == FORMATION_SHIELDWALL)
        defense = Plus(defense, (front ? t.m_iDefenseBonusShieldWall : 0) + t.m_iDenseFormationDefenseBonus);
    else if (setup == Data::SETUP_MANTLETS_SET)
        defense = Plus(defense, (front ? t.m_iDefenseBonusMantletsRanged : 0) + t.m_iLooseFormationDefenseBonus);
    // 4.
    if (Charging(company))
        defense = Plus(defense, t.m_iDefenseBonusCharge);
    defense = cBattleCombatTuning::StrikeDefense(defense);
}

// ---- siege engines ------------------------------------------------------------

bool cServerBattleUnitAI::SiegeFire()
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!unit || !data || !company || !unit->GetUnitType() || !unit->m_pBattle)
        return false;
    const cUnitStats& own = unit->GetUnitType()->m_Stats;
    RandomGenerator& random = unit->m_pBattle->m_Random;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    // 1.
    if (Fleeing(company))
    {
        data->SetRangedTarget(nullptr);
        // This counter has two meanings: for stone throwers it is the number of shots at a
        // standing target, from 0 to 9, and for a ballista the last spread, which may be negative.
        // Both start again from 0, so every loss or change of target has to reset it.
        data->m_iSiegeAimCount = 0;
        return false;
    }
    const cVector2f at = data->GetPosition();
    const float range = float(own.m_iRange), rangeSq = range * range;
    const bool attacksObject = company->m_iState == cServerBattleCompany::STATE_ATTACKING_OBJECT;
    const bool attacksCompany = company->m_iState == cServerBattleCompany::STATE_ATTACKING_COMPANY;
    cServerBattleGameObject* order = company->m_pOrderObject;
    // 2. The current target.
    if (cServerBattleGameObject* current = data->GetRangedTarget())
    {
        if ((attacksObject && order && order->IsAlive() && order != current) || !current->IsAlive() ||
            !IsObjectInRange(at, current, rangeSq))
        {
            data->SetRangedTarget(nullptr);
            data->m_iSiegeAimCount = 0;
        }
    }
    if (cServerBattleGameObject* current = data->GetRangedTarget())
    {
        if (!TurnTowards(AngleFromTo(at, PositionOf(current))))
        {
            // Having to turn means the aim is lost: the accuracy gained so far and the reload both
            // start over.
            data->m_iSiegeAimCount = 0;
            data->m_iReloadCountdown = own.m_iRangedInterval;
            return true;
        }
        --data->m_iReloadCountdown;
        if (data->m_iReloadCountdown > 0 || data->m_iFlightCountdown > 0)
            return true;
        const int32_t cls = own.m_iBasicType;
        if (cls >= BASIC_CATAPULT && cls <= BASIC_TREBUCHET)
        {
            // 3. Stones: the longer the target stands, the surer the aim.
            const double r = random.Unit(0.999f);
            float gain = 0.0f;
            const cServerBattleGameObjectData* targetData = current->GetData();
            if (targetData && !targetData->HasMoved())
            {
                // The gain is taken before the count goes up: the first stone at a standing target
                // gets 0, the second 0.1, the tenth and later ones 0.9. A target that moved sets
                // it back to 0.
                gain = 0.1f * float(data->m_iSiegeAimCount);
                data->m_iSiegeAimCount = std::min(data->m_iSiegeAimCount + 1, 9);
            }
            else
                data->m_iSiegeAimCount = 0;
            const cVector2f to = PositionOf(current);
            const float d = std::sqrt(DistanceSquared(at, to));
            // The range is split into fifths. With range 300, f is 60: below 60 the base is 0,
            // then short holds to 120, medium to 180, long to 240 and extreme to 300. A base of 0
            // does not rule out a hit, because the gain is added to it.
            const float f = float(own.m_iRange / 5);
            const float base = d < f || d >= range ? 0.0f
                               : d < 2.0f * f      ? t.m_fAccuracyCatapultShortRange
                               : d < 3.0f * f      ? t.m_fAccuracyCatapultMediumRange
                               : d < 4.0f * f      ? t.m_fAccuracyCatapultLongRange
                                                   : t.m_fAccuracyCatapultExtremeRange;
            // Capped at 0.9, so even a fully aimed engine can still miss.
            const float accuracy = std::min(base + gain, 0.9f);
            if (cFixed::FromFloat(float(r)) < cFixed::FromFloat(accuracy))
            {
                data->m_ImpactPoint[0] = to.x;
                data->m_ImpactPoint[1] = to.y;
                cFixed damage;
                // Against a company a hit takes all the hit points the target has. Against an
                // object the stone does its attack divided by defense, times the base damage.
                if (attacksCompany && targetData)
                    damage = targetData->m_HitPoints;
                else if (targetData)
                {
                    const cFixed defense = cBattleCombatTuning::StrikeDefense(targetData->m_Defense);
                    damage = own.m_RangedAttack.Div(defense).MulInt(t.m_iBaseDamage);
                }
                data->QueueHit(current, damage);
            }
            else
            {
                // The worse the roll, the wider the miss, in steps of 0.15. With accuracy 0.4 and
                // a roll of 0.75 the excess is 0.35, or 2.33 steps, so n is 3 and the stone lands
                // 18 feet off. Should the fixed-point comparison call a roll just below the
                // accuracy a miss, the small negative value still gives 1.
                const float miss = (float(r) - accuracy) / 0.15f;
                const float n = miss == 0.0f ? 0.0f : miss < 1.0f ? 1.0f : std::ceil(miss);
                ScatterShot(n);
            }
            data->m_iFlameValue = g_BattleBurnTuning.m_iSiegeBurnAttack;
            data->StartFlight();
            return true;
        }
        if (cls == BASIC_BALLISTA && attacksCompany)
        {
            // 4. Bolts: the spread narrows shot by shot.
            int32_t u = data->m_iSiegeAimCount;
            if (u == 0)
                u = random.Range(-21, 21);
            else if (u != -1 && u != 1)
            {
                // The next spread is drawn from a range one smaller on each side than the last:
                // after 8 or -8 from -7 to 7. At 1 or -1 it is kept, because BallistaBolt then
                // turns the bolt by 0 degrees.
                const int32_t a = std::abs(u);
                u = random.Range(1 - a, a - 1);
            }
            BallistaBolt(u);
            data->m_iFlameValue = 0;
            data->m_iSiegeAimCount = u;
            data->StartFlight();
            return true;
        }
        data->StartFlight();
        return true;
    }
    // 5. A new target.
    cServerBattleGameObject* pick = nullptr;
    // A ballista is left out, since its bolts are shot only at companies. For other engines the
    // object must be in range and in the line of fire.
    if (attacksObject && own.m_iBasicType != BASIC_BALLISTA && order && order->IsAlive() &&
        IsObjectInRange(at, order, rangeSq) && HasLineOfFireToObject(order))
        pick = order;
    else if (attacksCompany && company->m_pTargetCompany)
    {
        cServerBattleUnit* lead = company->m_pTargetCompany->GetLeadUnit();
        if (lead && lead->IsAlive() && IsObjectInRange(at, lead, rangeSq))
        {
            float eye[3];
            data->GetEyePoint(eye);
            // A trebuchet throws over what stands between, so it alone needs no line of fire to
            // the company.
            if (own.m_iBasicType == BASIC_TREBUCHET || company->m_pTargetCompany->HasLineOfFireTo(eye))
                pick = lead;
        }
    }
    if (pick)
    {
        data->SetRangedTarget(pick);
        data->m_iSiegeAimCount = 0;
        data->m_iReloadCountdown = own.m_iRangedInterval;
        return true;
    }
    // Without the test for arrival, the company would be stopped on its first tick out of range,
    // long before it got to where it can shoot.
    if (company->m_bArrived)
        company->Stop();
    return false;
}

void cServerBattleUnitAI::ScatterShot(float n)
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    const cServerBattleGameObject* target = data ? data->GetRangedTarget() : nullptr;
    if (!unit || !target || !unit->m_pBattle || !unit->GetUnitType())
        return;
    cServerBattle& battle = *unit->m_pBattle;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    const int32_t degrees = battle.m_Random.Next(360);
    cVector2f off(6.0f * n, 0.0f);
    // Angles count 65536 raw units to the full circle, so 90 degrees become 16384. BallistaBolt
    // uses the same conversion.
    off.Rotate(cFixed::FromRaw(int32_t(int64_t(degrees) * 65536 / 360)));
    const cVector2f to = PositionOf(target);
    const cVector2f impact(to.x + off.x, to.y + off.y);
    data->m_ImpactPoint[0] = impact.x;
    data->m_ImpactPoint[1] = impact.y;
    // Companies are taken without regard to side, the engine's own included. The bounds are a
    // quick test that spares walking through the men of every company on the map.
    for (const auto& c : battle.GetCompanies())
    {
        if (!(c->m_fMinX < impact.x && impact.x < c->m_fMaxX && c->m_fMinY < impact.y && impact.y < c->m_fMaxY))
            continue;
        for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            if (const cServerBattleGameObjectData* d = u->GetData();
                d && DistanceSquared(d->GetPosition(), impact) <= 36.0f && !data->QueueHit(u, d->m_HitPoints))
                return;
    }
    // Reached only while hits are free: a failed QueueHit above has already left the function.
    // Castle pieces are hit by their footprint, not by distance to a centre, and take worked-out
    // damage instead of losing all hit points.
    for (cServerBattleCastleComponent* c = battle.GetFirstCastleComponent(); c && data->m_iHitCount < Data::kMaxHits;
         c = c->m_pNextComponent)
    {
        const cBattleGrid::sWorldRect r = c->GetFootprintRect();
        const cServerBattleGameObjectData* d = c->GetData();
        if (!d || !(r.minX < impact.x && impact.x < r.maxX && r.minY < impact.y && impact.y < r.maxY))
            continue;
        const cFixed defense = cBattleCombatTuning::StrikeDefense(d->m_Defense);
        data->QueueHit(c, unit->GetUnitType()->m_Stats.m_RangedAttack.Div(defense).MulInt(t.m_iBaseDamage));
    }
}

void cServerBattleUnitAI::BallistaBolt(int32_t u)
{
    cServerBattleUnit* unit = GetUnit();
    Data* data = GetUnitData();
    cServerBattleCompany* own = GetCompany();
    if (!unit || !data || !unit->m_pBattle || !unit->GetUnitType())
        return;
    const cUnitStats& stats = unit->GetUnitType()->m_Stats;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    // 1.
    const int32_t k = u >= 1 ? u - 1 : u + 1;
    data->m_BoltDirection = data->m_Facing + cFixed::FromRaw(int32_t(int64_t(k) * 65536 / 360));
    const cVector2f at = data->GetPosition();
    float eye[3];
    data->GetEyePoint(eye);
    // The difference is cut to 16 bits and read as signed, which gives the shorter way round the
    // circle. Between 65000 and 500 it is 1036, not 64500; without this, targets near angle 0
    // would be missed.
    const auto angleOff = [](cFixed a, cFixed b) {
        const int32_t d = int16_t(uint16_t(uint32_t(a.raw - b.raw) & 0xFFFFu));
        return std::abs(d);
    };
    const cServerBattleGameObject* aimed = data->GetRangedTarget();
    const cFixed aimedDefense =
        cBattleCombatTuning::StrikeDefense(aimed && aimed->GetData() ? aimed->GetData()->m_Defense : cFixed());
    // 2. The companies the bolt crosses.
    for (const auto& c : unit->m_pBattle->GetCompanies())
    {
        if (c.get() == own || !c->GetFirstUnit())
            continue;
        // The order matters: entries 0 and 1 are one pair of opposite corners, 2 and 3 the other.
        // Seen face-on, neither diagonal alone covers the full width of the box, but the two
        // together do.
        const cVector2f corners[4] = {{c->m_fMinX, c->m_fMinY}, {c->m_fMaxX, c->m_fMaxY},
                                      {c->m_fMaxX, c->m_fMinY}, {c->m_fMinX, c->m_fMaxY}};
        bool crossed = false;
        for (int32_t diagonal = 0; diagonal < 2 && !crossed; ++diagonal)
        {
            const cFixed a = AngleFromTo(at, corners[2 * diagonal]), b = AngleFromTo(at, corners[2 * diagonal + 1]);
            const int32_t span = angleOff(a, b);
            // The bolt passes between two corners when its angle to each is no larger than the
            // angle between them; outside, the angle to the farther corner exceeds it.
            crossed = angleOff(data->m_BoltDirection, a) <= span && angleOff(data->m_BoltDirection, b) <= span;
        }
        if (!crossed || !c->HasLineOfFireTo(eye))
            continue;
        // 3. Who stands on its line.
        for (cServerBattleUnit* v = c->GetFirstUnit(); v; v = v->m_pNextInCompany)
        {
            if (data->m_iHitCount >= Data::kMaxHits)
                return;
            const cServerBattleGameObjectData* d = v->GetData();
            if (!d)
                continue;
            // Each hit already queued shortens the bolt's range by 10: with range 300 and three
            // hits, it reaches no farther than 270. A distance of 0 is skipped because the next
            // step divides by it.
            const float s = std::sqrt(DistanceSquared(at, d->GetPosition()));
            if (s <= 0.0f || s > float(stats.m_iRange) - 10.0f * float(data->m_iHitCount))
                continue;
            // A man is hit if the bolt passes within about 4 feet of him, turned here into an
            // angle that shrinks with distance: about 1040 raw units at 40 feet, but only 417 at
            // 100.
            const float limit = std::atan(4.0f / s) / (2.0f * 3.14159265f) * 65536.0f;
            if (float(angleOff(data->m_BoltDirection, AngleFromTo(at, d->GetPosition()))) > limit)
                continue;
            const int32_t cls = OwnStats(v).m_iBasicType;
            cFixed damage = d->m_HitPoints;
            // Ordinary men and cauldrons lose all their hit points. The knight and the classes
            // from BASIC_TOWER up take worked-out damage instead, doubled for a knight below that
            // class.
            if (v == c->GetKnight() || cls >= BASIC_TOWER)
            {
                damage = stats.m_RangedAttack.TimesInt(t.m_iBaseDamage).Div(aimedDefense);
                if (cls < BASIC_TOWER)
                    damage = damage.MulInt(2);
            }
            data->QueueHit(v, damage);
        }
    }
    // 4. A bolt that hits nothing flies its range.
    if (data->m_iHitCount == 0)
    {
        // Gives the flight an end point when nobody was hit: range 300 from (0, 0) in direction 0
        // ends at (300, 0).
        cVector2f far(float(stats.m_iRange), 0.0f);
        far.Rotate(data->m_BoltDirection);
        data->m_ImpactPoint[0] = at.x + far.x;
        data->m_ImpactPoint[1] = at.y + far.y;
    }
}

// The blows of units in melee contact: whether a unit keeps or changes its
// melee target, when its blow falls and what it is worth by the ratio rule
// with the charge, formation, armor and direction terms, and the ram's blows
// at its gate.
#include "battle/cServerBattleUnitAI.h"

#include "battle/cBattleCombatTuning.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattleCompany.h"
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

bool IsSetUp(const cServerBattleGameObject* object, int32_t state)
{
    const Data* data = UnitDataOf(object);
    return data && data->m_iSetupState == state;
}

bool Charging(const cServerBattleCompany* company) { return company && company->IsLeaderRunning(); }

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
    const cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    return unit ? unit->GetAttackDirection(point) : 0;
}

cFixed Plus(cFixed value, int32_t whole) { return value + cFixed::FromInt(whole); }

cFixed AngleFromTo(const cVector2f& from, const cVector2f& to) { return cVector2f(to.x - from.x, to.y - from.y).Angle(); }

// The countdown runs down; true when the blow falls (it reached 0 or was
// there already).
bool CountdownFalls(int32_t& countdown) { return countdown-- <= 1; }
}  // namespace

bool cServerBattleUnitAI::IsObjectInRange(const cVector2f& point, const cServerBattleGameObject* object,
                                          float squaredDistance)
{
    return object && DistanceSquared(point, PositionOf(object)) <= squaredDistance;
}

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
        data->SetMeleeTarget(nullptr);
        data->m_pAttackTarget = nullptr;
        return false;
    }
    // 2. Of the engines only a ram strikes, at its company's object.
    if (own.m_iBasicType >= BASIC_CAULDRON)
    {
        const float reach = own.m_fRadius + float(own.m_iReach);
        if (own.m_iBasicType == BASIC_RAM && company->m_pOrderObject && (data->m_uFlagsA & Data::FLAGA_RAM_ADVANCING) &&
            IsObjectInRange(data->GetPosition(), company->m_pOrderObject, reach * reach))
        {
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
    if (cServerBattleGameObject* target = data->GetMeleeTarget())
    {
        if (!IsInReach(target, goal, 1.5f))
        {
            data->m_pAttackTarget = nullptr;
            data->SetMeleeTarget(nullptr);
        }
        else
        {
            const float contact = OwnStats(target).m_fRadius + reach + 1.0f;
            if (DistanceSquared(data->GetPosition(), PositionOf(target)) <= contact * contact)
            {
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
        data->SetMeleeTarget(near);
        data->m_pAttackTarget = near;
        data->m_iStrikeCountdown = own.m_iMeleeInterval;
        return true;
    }
    // 5. Only the front rank and the knight go for an enemy; archers never.
    if (!data->m_pAttackTarget)
        return false;
    if (unit != company->GetKnight() &&
        (!data->m_pFormationSlot || !data->m_pFormationSlot->m_bFrontRank || own.m_iRange >= 1))
    {
        data->m_pAttackTarget = nullptr;
        return false;
    }
    // 6.
    cServerBattleUnit* best = FindMeleeTarget(goal);
    cServerBattleGameObject* current = data->m_pAttackTarget;
    if (!current->IsAlive() || !IsInReach(current, goal, 1.0f))
        data->m_pAttackTarget = best;
    else if (best && best != current && TargetPriority(best) > TargetPriority(current))
        data->m_pAttackTarget = best;
    return false;
}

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
    cFixed defense = victim->m_Defense;
    if (const cServerBattleUnit* defender = target->AsUnit(); defender && defender->GetUnitAI())
        defender->GetUnitAI()->MeleeDefense(defense, unit);
    cFixed attack = own.m_MeleeAttack;
    MeleeOffense(attack, target);
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    victim->TakeDamage(unit, t.CombatDamage(attack, defense, t.m_fMinCombatRatio), 2);
    data->m_iStrikeCountdown = own.m_iMeleeInterval;
}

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
    const bool charge = Charging(company) && enemy && company->m_pTargetCompany == enemy &&
                        company->m_iChargeBonusTimer != 0 && !IsSetUp(target, Data::SETUP_STAKES_SET);
    const bool enemyCharging = Charging(enemy);
    // 1.
    int32_t multiplier = 0;
    if (charge)
        multiplier += ours.m_bMounted ? t.m_iChargeMultiplierBonusCavalry : t.m_iChargeMultiplierBonusInfantry;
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
    const bool enemyCharging = Charging(enemy);
    // 1.
    cFixed multiplier;
    if (own.m_bMasterpieceArmor)
    {
        const cFixed bonus = cFixed::FromFloat(t.m_fMasterpieceArmorBonus);
        multiplier += theirs.m_bArmorPiercing ? bonus.OverInt(2) : bonus;
    }
    else if (own.m_bHeavyArmor && !theirs.m_bArmorPiercing)
        multiplier += cFixed::FromInt(t.m_iHeavyArmorBonus);
    if (FormationOf(enemy) == FORMATION_SHIELDWALL && Charging(company))
        multiplier += cFixed::FromInt(own.m_bMounted ? t.m_iShieldWallMultiplierVsCavalryCharge
                                                     : t.m_iShieldWallMultiplierVsInfantryCharge);
    if (multiplier != cFixed())
        defense = defense.Mul(multiplier);
    // 2. Stakes break a charge.
    if (enemyCharging && data->m_iSetupState == Data::SETUP_STAKES_SET)
        enemy->SetCharge(false);
    // 3. The first that fits.
    const int32_t formation = FormationOf(company);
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
    if (defense < cFixed::FromInt(1))
        defense = cFixed::FromInt(1);
}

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
    data->m_iStrikeCountdown = 1;
    data->SetFlagA(Data::FLAGA_RAM_ADVANCING, false);
    data->SetFlagA(Data::FLAGA_RAM_BACKING_OFF, true);
    cVector2f back(float(t.m_iRamBackUpDistance), 0.0f);
    back.Rotate(gateData->m_Facing);
    const cVector2f at = PositionOf(gate);
    data->m_GoalPosition[0] = at.x + back.x;
    data->m_GoalPosition[1] = at.y + back.y;
    data->m_GoalFacing = gateData->m_Facing + kFixedHalfTurn;
}

// The forces of a battle put on the field: companies of soldiers with their
// knight, each soldier and knight a unit of the battle.
#include <algorithm>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleForces.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cLogFile.h"
#include "shell/util_Game.h"

namespace
{
bool ForcesDebugOn() { return (gGame.m_uFlags & GAME_FLAG_DEBUG_COMBAT) != 0; }

// Relies on the order of the basic types: everything below the cauldron counts as men, and
// whatever is neither cauldron nor tower above that counts as a siege weapon. With the default
// tuning this gives 40 for men, 20 for a cauldron, 40 for a tower and 30 for other engines.
// Knights do not pass through here.
int32_t SoldierBurnDefense(int32_t basicType)
{
    const cBattleForcesTuning& t = g_BattleForcesTuning;
    return basicType < BASIC_CAULDRON ? t.m_iSoldierBurnDefense
           : basicType == BASIC_CAULDRON ? t.m_iBoilingOilBurnDefense
           : basicType == BASIC_TOWER    ? t.m_iSiegeTowerBurnDefense
                                         : t.m_iSiegeWeaponBurnDefense;
}
}  // namespace

// The unit's company, battle, type, data, AI and place; in the battle's lists
// and its company's.
static cServerBattleUnit* SetUpBattleUnit(cServerBattle& battle, cServerBattleUnit* unit, cServerBattleCompany* company,
                                    const float position[2], cFixed facing, const cUnitType* type)
{
    // The steps build on each other: the data must exist before the type's values are written into
    // it, and the AI is made for a unit that already has its company, battle, type and data. Only
    // the finished unit goes into the lists.
    unit->m_pServerCompany = company;
    unit->m_pBattle = &battle;
    unit->SetUnitType(type);
    auto* data = new cServerBattleUnitData;
    unit->SetData(data);
    // Without a type the data keeps its default values.
    if (type)
        type->m_Stats.ApplyToUnitData(*data);
    unit->QueueAI(MakeUnitAI(unit, false));
    data->SetPosition(cVector2f(position[0], position[1]));
    // The goal is the unit's own place and facing, so it starts with nowhere to go.
    data->m_GoalPosition[0] = position[0];
    data->m_GoalPosition[1] = position[1];
    data->m_Facing = data->m_GoalFacing = facing;
    battle.AddObjectToMasterList(unit);
    if (company)
        company->AddUnit(unit);
    battle.AddUnit(unit);
    return unit;
}

// Makes a soldier or an engine. A missing type counts as basic type 0. The company may be null,
// and the unit then belongs only to the battle.
cServerBattleUnit* cServerBattle::CreateCustomUnit(cServerBattleCompany* company, const float position[2],
                                                   cFixed facing, const cUnitType* type)
{
    const int32_t basic = type ? type->m_Stats.m_iBasicType : 0;
    const bool siegeTower = basic == BASIC_TOWER;
    // Only a siege tower needs the class with a container of its own; the code below depends on
    // this choice when it asks for the container.
    cServerBattleUnit* unit = siegeTower ? new cServerBattleUnitWithContainer : new cServerBattleUnit;
    // Soldiers, engines and knights draw their numbers from the same counter, so ids do not repeat
    // between them.
    unit->m_iObjectID = m_iNextObjectID++;
    if (ForcesDebugOn())
        LogPrintf(u"Combat_debug.txt", u"a",
                  siegeTower ? u"cServerBattle::CreateCustomUnit : iServerBattleID = %d iObjectID = %d (BasicType = %d "
                               u"w/ SiegeTower) \n"
                             : u"cServerBattle::CreateCustomUnit : iServerBattleID = %d iObjectID = %d (BasicType = %d)\n",
                  m_iBattleID, unit->m_iObjectID, basic);
    unit->m_iBurnDefense = SoldierBurnDefense(basic);
    SetUpBattleUnit(*this, unit, company, position, facing, type);
    if (siegeTower)
    {
        // One door at the tower's back.
        cServerBattleContainer* container = unit->GetContainer();
        container->m_iMeleeFrontage = g_BattleForcesTuning.m_iSiegeTowerMeleeFrontage;
        // The points are in the tower's frame with x along its facing, so negative x lies behind
        // it. A tower at (100, 50) facing along +x has the outer point at (76, 50) and the inner
        // one at (94, 50).
        container->AddDoor(-24.0f, 0.0f, -6.0f, 0.0f, 10.0f);
        // The door is made usable but not opened; EnterContainer lets soldiers into a siege tower
        // without open doors.
        container->SetDoorsUsable(true);
    }
    return unit;
}

// Differs from CreateCustomUnit in the burn defense, which comes from the knight's own setting,
// and in making the unit the company's knight.
cServerBattleUnit* cServerBattle::CreateCustomKnightUnit(cServerBattleCompany* company, const float position[2],
                                                         cFixed facing, const cUnitType* type)
{
    auto* knight = new cServerBattleUnit;
    knight->m_iObjectID = m_iNextObjectID++;
    if (ForcesDebugOn())
        LogPrintf(u"Combat_debug.txt", u"a",
                  u"cServerBattle::CreateCustomKnightUnit : iServerBattleID = %d iObjectID = %d (BasicType = %d)\n",
                  m_iBattleID, knight->m_iObjectID, type ? type->m_Stats.m_iBasicType : 0);
    knight->m_iBurnDefense = g_BattleForcesTuning.m_iKnightBurnDefense;
    // Set before SetUpBattleUnit, so the company already knows its knight when AddUnit is called
    // for him.
    if (company)
        company->m_pKnight = company->m_pStartKnight = knight;
    return SetUpBattleUnit(*this, knight, company, position, facing, type);
}

// Builds a whole company at one spot, forms it up and, if it stands on a component with a
// container, puts it inside. The result is null only without a soldier type, and then nothing has
// been created.
cServerBattleCompany* cServerBattle::CreateCustomCompany(int32_t soldiers, int32_t player, const float position[2],
                                                         cFixed facing, const cUnitType* soldierType,
                                                         const cUnitType* leaderType,
                                                         const cUnitStatsAdjustment& adjustment, int32_t morale,
                                                         int32_t formation)
{
    if (!soldierType)
        return nullptr;
    const int32_t basic = soldierType->m_Stats.m_iBasicType;
    const bool mounted = soldierType->m_Stats.m_bMounted != 0;
    // 1. Foot soldiers on a component with a container stand in it.
    const float probe[3] = {position[0], position[1], 0.0f};
    // The search uses the position as given, before it is pulled inside the margin. Mounted
    // companies skip it and stay on the ground.
    cServerBattleCastleComponent* component = mounted ? nullptr : FindContainerComponentAt(1.0f, probe);
    // 2. Kept inside the battlefield.
    const float margin = basic == BASIC_CAULDRON ? 10.0f : 100.0f;
    // With a margin of 100 on a field 1000 wide, 40 becomes 100 and 970 becomes 900. The field
    // must measure at least twice the margin each way, since std::clamp needs its lower bound not
    // above the upper one.
    const float at[2] = {std::clamp(position[0], margin, m_BattleRect[2] - margin),
                         std::clamp(position[1], margin, m_BattleRect[3] - margin)};
    // 3.
    cServerBattleCompany* company = AddCompany(player);
    company->m_fxFacing = company->m_fxOrderFacing = facing;
    company->m_fFacing = facing.ToFloat();
    company->m_Position[0] = at[0];
    company->m_Position[1] = at[1];
    // 4. The company's own copy of the types' values.
    const std::unique_ptr<cUnitStats> stats = soldierType->MakeAdjustedCopy(adjustment);
    company->m_pUnitType = soldierType;
    company->m_pKnightUnitType = leaderType;
    company->m_iBasicType = basic;
    // 5. Morale: men by the given value or their level, engines full.
    if (basic < BASIC_CAULDRON)
    {
        // A given morale of 120 counts as 100. With 0 or less the level decides: level 3 gives 5 *
        // 3 + 45 = 60.
        const float m = morale > 0 ? float(std::min(morale, 100)) : float(5 * stats->m_iLevel + 45);
        company->m_fMorale = company->m_fPermanentMorale = company->m_fMoraleCeiling = m;
        // At the default total of 75, a company of 50 loses 1.5 per man. The test keeps an empty
        // company from dividing by zero.
        company->m_fMoralePerCasualty =
            soldiers > 0 ? g_BattleForcesTuning.m_fMoraleTotalLostFor100PercentCasualties / float(soldiers) : 0.0f;
    }
    else
    {
        company->m_fMorale = company->m_fPermanentMorale = company->m_fMoraleCeiling = 100.0f;
        company->m_fMoralePerCasualty = 0.0f;
    }
    // 6. The soldiers, then the knight of men (engines have none).
    for (int32_t i = 0; i < soldiers; ++i)
        CreateCustomUnit(company, at, facing, soldierType);
    if (leaderType && basic < BASIC_CAULDRON)
    {
        CreateCustomKnightUnit(company, at, facing, leaderType);
        company->m_bCarriesKnight = true;
    }
    // Taken after the knight has joined, so he is part of the starting strength.
    company->m_iStartUnitCount = company->m_iUnitCount;
    // 7.
    company->SetFormation(formation);
    company->ClearPath();
    // 8. Not found where the company stands: where any of its units does.
    if (!mounted)
        for (cServerBattleUnit* u = company->GetFirstUnit(); !component && u; u = u->m_pNextInCompany)
            component = FindContainerComponentAt(1.0f, u->m_Position);
    // One component takes the whole company, even if only one of its units was found standing on
    // it. If none was, the company stays in the open.
    if (component)
        company->PlaceInContainer(component->GetContainer());
    return company;
}

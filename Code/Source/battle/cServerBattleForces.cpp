// The forces of a battle put on the field: companies of soldiers with their
// knight, each soldier and knight a unit of the battle.
#include <algorithm>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cLogFile.h"
#include "shell/util_Game.h"

namespace
{
bool ForcesDebugOn() { return (gGame.m_uFlags & GAME_FLAG_DEBUG_COMBAT) != 0; }

// The unit, its company, type and place; in the battle's lists.
cServerBattleGameObject* PlaceUnit(cServerBattle& battle, cServerBattleGameObject* unit, cServerBattleCompany* company,
                                   const float position[2], const cUnitType* type)
{
    unit->m_pServerCompany = company;
    unit->m_iPlayerId = company ? company->m_iPlayerID : -1;
    unit->m_iUnitClass = type ? type->m_Stats.m_iBasicType : 0;
    unit->m_Position[0] = position[0];
    unit->m_Position[1] = position[1];
    battle.AddObjectToMasterList(unit);
    battle.AddUnit(unit);
    return unit;
}
}  // namespace

cServerBattleGameObject* cServerBattle::CreateCustomUnit(cServerBattleCompany* company, const float position[2],
                                                         cFixed, const cUnitType* type)
{
    const int32_t basic = type ? type->m_Stats.m_iBasicType : 0;
    auto* unit = new cServerBattleGameObject;
    unit->m_iObjectID = m_iNextObjectID++;
    if (ForcesDebugOn())
        LogPrintf(u"Combat_debug.txt", u"a",
                  basic == BASIC_TOWER
                      ? u"cServerBattle::CreateCustomUnit : iServerBattleID = %d iObjectID = %d (BasicType = %d w/ "
                        u"SiegeTower) \n"
                      : u"cServerBattle::CreateCustomUnit : iServerBattleID = %d iObjectID = %d (BasicType = %d)\n",
                  m_iBattleID, unit->m_iObjectID, basic);
    return PlaceUnit(*this, unit, company, position, type);
}

cServerBattleGameObject* cServerBattle::CreateCustomKnightUnit(cServerBattleCompany* company, const float position[2],
                                                               cFixed, const cUnitType* type)
{
    auto* knight = new cServerBattleGameObject;
    knight->m_iObjectID = m_iNextObjectID++;
    if (ForcesDebugOn())
        LogPrintf(u"Combat_debug.txt", u"a",
                  u"cServerBattle::CreateCustomKnightUnit : iServerBattleID = %d iObjectID = %d (BasicType = %d)\n",
                  m_iBattleID, knight->m_iObjectID, type ? type->m_Stats.m_iBasicType : 0);
    return PlaceUnit(*this, knight, company, position, type);
}

cServerBattleCompany* cServerBattle::CreateCustomCompany(int32_t soldiers, int32_t player, const float position[2],
                                                         cFixed facing, const cUnitType* soldierType,
                                                         const cUnitType* leaderType,
                                                         const cUnitStatsAdjustment& adjustment, int32_t morale,
                                                         int32_t)
{
    if (!soldierType)
        return nullptr;
    const int32_t basic = soldierType->m_Stats.m_iBasicType;
    const bool mounted = soldierType->m_Stats.m_bMounted != 0;
    // 1. Foot soldiers on a component with a container stand in it.
    const float probe[3] = {position[0], position[1], 0.0f};
    cServerBattleCastleComponent* component = mounted ? nullptr : FindContainerComponentAt(1.0f, probe);
    // 2. Kept inside the battlefield.
    const float margin = basic == BASIC_CAULDRON ? 10.0f : 100.0f;
    const float at[2] = {std::clamp(position[0], margin, m_BattleRect[2] - margin),
                         std::clamp(position[1], margin, m_BattleRect[3] - margin)};
    // 3.
    cServerBattleCompany* company = AddCompany(player);
    company->m_fFacing = facing.ToFloat();
    company->m_Position[0] = at[0];
    company->m_Position[1] = at[1];
    // 4. The company's own copy of the types' values.
    const std::unique_ptr<cUnitStats> stats = soldierType->MakeAdjustedCopy(adjustment);
    company->m_pUnitType = soldierType;
    company->m_pKnightUnitType = leaderType;
    company->m_iBasicType = basic;
    // 5. Morale.
    if (basic < BASIC_CAULDRON)
        company->m_fMorale = morale > 0 ? float(std::min(morale, 100)) : float(5 * stats->m_iLevel + 45);
    else
        company->m_fMorale = 100.0f;
    // 6. The soldiers, then the knight of men (engines have none).
    std::vector<cServerBattleGameObject*> units;
    for (int32_t i = 0; i < soldiers; ++i)
        units.push_back(CreateCustomUnit(company, at, facing, soldierType));
    if (leaderType && basic < BASIC_CAULDRON)
    {
        units.push_back(CreateCustomKnightUnit(company, at, facing, leaderType));
        company->m_bCarriesKnight = true;
    }
    company->m_iMen = int32_t(units.size());
    // 8. Not found where the company stands: where any of its units does.
    if (!mounted)
        for (size_t i = 0; !component && i < units.size(); ++i)
            component = FindContainerComponentAt(1.0f, units[i]->m_Position);
    if (component)
        for (cServerBattleGameObject* u : units)
            component->GetContainer()->AddOccupant(u);
    return company;
}

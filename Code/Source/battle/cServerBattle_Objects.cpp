// The battle's factories of the buildings of its combat map.
#include "battle/cServerBattle.h"
#include "battle/cServerBattleBuilding.h"
#include "core/cLogFile.h"
#include "shell/util_Game.h"

// Returns a raw pointer; the function itself enters the building in no list of the battle.
cServerBattleBuilding* cServerBattle::CreateStandardBattleBuilding(const cVector2f& position, cFixed facing,
                                                                   float width, float depth, uint8_t kind, bool shown)
{
    auto* building = new cServerBattleBuilding;
    building->m_pBattle = this;
    // Only a shown building takes a number from the counter; one that is not shown keeps its
    // default object ID and leaves no gap in the numbering.
    if (shown)
    {
        building->m_iObjectID = m_iNextObjectID++;
        if (gGame.m_uFlags & GAME_FLAG_DEBUG_COMBAT)
            LogPrintf(u"Combat_debug.txt", u"a",
                      u"cServerBattle::CreateStandardBattleBuilding : iServerBattleID = %d iObjectID = %d \n",
                      m_iBattleID, building->m_iObjectID);
    }
    auto* data = new cServerBattleGameObjectData;
    data->m_Facing = facing;
    data->SetHitPoints(cFixed::FromInt(10));
    data->m_Position[0] = position.x;
    data->m_Position[1] = position.y;
    building->SetData(data);
    building->QueueAI(new cServerBattleStaticGameObjectAI);
    building->m_fWidth = width;
    building->m_fDepth = depth;
    building->m_uKind = kind;
    // Both sides must be under 36 to count as small: 35 x 35 gets the small value, 30 x 40 the
    // large one.
    building->m_iBurnDefense = width < 36.0f && depth < 36.0f ? g_BuildingBurnTuning.m_iSmallBuildingBurnDefense
                                                              : g_BuildingBurnTuning.m_iLargeBuildingBurnDefense;
    return building;
}

// Sets only the battle and the position. Object ID, facing, hit points, AI, size, kind and burn
// defense keep their defaults, so a caller that needs them fills them in.
cServerBattleBuilding* cServerBattle::CreateBareBattleBuilding(const cVector2f& position)
{
    auto* building = new cServerBattleBuilding;
    building->m_pBattle = this;
    auto* data = new cServerBattleGameObjectData;
    data->m_Position[0] = position.x;
    data->m_Position[1] = position.y;
    building->SetData(data);
    return building;
}

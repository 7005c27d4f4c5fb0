// The battle grid builders every variant of the message system shares.
#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "core/cLogFile.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kFallbackCombatMap = u"Map\\Battle\\Field01.qxb";

// A null grid from either builder is reported as a refused width, so the message pairs the width
// with the name of its source.
void LogRefusedGridWidth(const char16_t* what, int32_t width)
{
    LogPrintf(kMessagesLog, u"a", u"Battle grid: %s is %d tiles wide, not 64, 128, 256 or 512: refused\n", what,
              width);
}
}  // namespace

// The grid is built before the battle is touched, so a refused map leaves the battle's present
// grid in place.
void cMessageSystem::BuildBattleGrid(int32_t battle, cBaseMap* map)
{
    cServerBattle* pBattle = GetServerGame().GetServerBattle(battle);
    if (!pBattle || !map)
        return;
    std::unique_ptr<cBattleGrid> grid = cBattleGrid::BuildFromMap(*map);
    if (!grid)
    {
        LogRefusedGridWidth(u"the map", map->GetWidthInTiles());
        return;
    }
    pBattle->SetBattleGrid(std::move(grid));
}

// A refused width leads to a second try here: the fallback field is loaded over the same record
// and the grid is built from that. SetBattleGrid is reached only when one of the two builds
// succeeds.
void cMessageSystem::BuildBattleGridFromCombatMap(int32_t battle, cServerCombatMap* map)
{
    cServerBattle* pBattle = GetServerGame().GetServerBattle(battle);
    if (!pBattle || !map)
        return;
    std::unique_ptr<cBattleGrid> grid = cBattleGrid::BuildFromCombatMap(*map);
    if (!grid)
    {
        LogRefusedGridWidth(map->m_pszFileName.empty() ? u"the combat map" : map->m_pszFileName.c_str(), map->GetWidth());
        // The combat goes on over the bundled field, read into its own record.
        const cCastleLayout* layout = map->GetCastleLayout();
        cSerializeServerCombatMap load(kFallbackCombatMap);
        cChunkOwners owners;
        owners.pMapList = &gGame.GetMapList();
        owners.pServerCombatMap = map;
        load.SetOwners(owners);
        // The combat entry of the map list is tested first, so without it the load is not
        // attempted.
        if (!owners.pMapList->GetMap(COMBAT) || !load.Load())
        {
            LogPrintf(kMessagesLog, u"a", u"Battle grid: %s cannot be read\n", kFallbackCombatMap);
            return;
        }
        // The layout taken before the load goes back first, so the second build sees the combat's
        // own castle whatever the load left there.
        map->SetCastleLayout(layout);
        grid = cBattleGrid::BuildFromCombatMap(*map);
        if (!grid)
            return;
    }
    pBattle->SetBattleGrid(std::move(grid));
}

/*
 * Marks a map building on the grid of its battle and holds the burn defenses that scripts can set.
 * StampOnGrid turns position, width and depth into a world rectangle, then branches on the kind: a
 * solid building blocks its cells or leaves them slow, a passage opens them and walls two sides.
 */
#include "battle/cServerBattleBuilding.h"

#include <algorithm>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "core/TuningCommands.h"

cBuildingBurnTuning g_BuildingBurnTuning;

const GSOperatorEntry g_BattleBuildingFunctions[] = {
    {"SetSmallBuildingBurnDefenseValue",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BuildingBurnTuning.m_iSmallBuildingBurnDefense); }},
    {"SetLargeBuildingBurnDefenseValue",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BuildingBurnTuning.m_iLargeBuildingBurnDefense); }},
    {nullptr, nullptr},
};

void cServerBattleBuilding::StampOnGrid(bool on)
{
    cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr;
    if (!grid || !m_pData)
        return;
    const float x = m_pData->m_Position[0], y = m_pData->m_Position[1];
    cBattleGrid::sWorldRect r;
    // Only the low edges are held at 0: a building at x 10 with width 30 covers 0 to 25.
    r.minX = std::max(0.0f, x - m_fWidth * 0.5f);
    r.minY = std::max(0.0f, y - m_fDepth * 0.5f);
    r.maxX = x + m_fWidth * 0.5f;
    r.maxY = y + m_fDepth * 0.5f;
    if (m_uKind == 0)
    {
        if (on)
            grid->StampWorldRect(r, BATTLE_CELL_BLOCKED, 0, false, 0);
        else
            grid->StampWorldRect(r, BATTLE_CELL_PENALTY_HIGH, BATTLE_CELL_BLOCKED, false, 0);
        return;
    }
    // A passage: open through the middle, walled along its two sides.
    constexpr float kStrip = 6.0f;
    constexpr uint32_t kWall = BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED;
    grid->StampWorldRect(r, 0, kWall, true, 0);
    const int32_t facing = m_pData->GetFacing().raw & 0xFFFF;
    cBattleGrid::sWorldRect a = r, b = r;
    // Facing counts in turns, 0x8000 being half a turn. These two put the strips beyond the y
    // edges, any other facing beyond the x edges.
    if (facing == 0 || facing == 0x8000)
    {
        a.minY = r.minY - kStrip, a.maxY = r.minY;
        b.minY = r.maxY, b.maxY = r.maxY + kStrip;
    }
    else
    {
        a.minX = r.minX - kStrip, a.maxX = r.minX;
        b.minX = r.maxX, b.maxX = r.maxX + kStrip;
    }
    grid->StampWorldRect(a, kWall, 0, true, 0);
    grid->StampWorldRect(b, kWall, 0, true, 0);
}

// The charge: armed by the order, primed until the leader sets off, then run
// until contact (which gives the bonus for a while), the destination, the
// type's charge distance or an obstacle just ahead; after it, and after any
// run without a charge, the company cannot charge again for a while.
#include <cmath>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleCompany_ChargeTuning.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector2f.h"
#include "resource/cServerGame.h"

using namespace CompanyUnits;

namespace
{
bool LeaderMoved(const cServerBattleUnit* leader)
{
    const cServerBattleGameObjectData* data = leader ? leader->GetData() : nullptr;
    return data && data->HasMoved();
}

int32_t ChargeTicks(int32_t seconds) { return cServerGame::kTicksPerSecond * seconds; }

// One of the two cells ahead of the leader, 6 and 12 feet along its facing,
// stops the run; a point off the grid reads the grid's border.
bool ObstacleAhead(const cBattleGrid& grid, const float at[2], cFixed facing)
{
    cVector2f step(cBattleGrid::kCellSize, 0.0f);
    step.Rotate(facing);
    for (int32_t i = 1; i <= 2; ++i)
    {
        const float x = at[0] + step.x * float(i), y = at[1] + step.y * float(i);
        const cBattleCell& cell = grid.GetCellOrBorder(int32_t(std::floor(x / cBattleGrid::kCellSize)),
                                                       int32_t(std::floor(y / cBattleGrid::kCellSize)), 1);
        if (cell.Has(BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED))
            return true;
    }
    return false;
}
}  // namespace

void cServerBattleCompany::SetCharge(bool b)
{
    m_bChargeArmed = b;
    m_bCharging = b && !LeaderMoved(GetLeadUnit());
}

void cServerBattleCompany::TickCharge()
{
    if (!m_pLeader)
        return;
    const bool moved = LeaderMoved(m_pLeader);
    if (moved)
        m_bCharging = false;
    const bool runs = IsRunning(m_pLeader) && m_iState != STATE_ROUTING && m_iState != STATE_RESTING;
    const int32_t cooldown = ChargeTicks(g_CompanyChargeTuning.m_iResetSeconds);
    if (m_iChargeCooldown > 0)
    {
        // Running without a charge starts the wait again.
        if (runs && !m_bChargeArmed)
            m_iChargeCooldown = cooldown;
        else
            --m_iChargeCooldown;
        if (!moved)
        {
            m_bChargeArmed = false;
            m_fChargeRun = 0.0f;
        }
        return;
    }
    if (m_iChargeBonusTimer > 0)
    {
        if (--m_iChargeBonusTimer < 1)
        {
            m_bChargeArmed = m_bCharging = false;
            m_fChargeRun = 0.0f;
        }
        return;
    }
    if (!runs)
        return;
    float at[2];
    UnitPosition(m_pLeader, at);
    m_fChargeRun += std::hypot(at[0] - m_vChargeLastPos[0], at[1] - m_vChargeLastPos[1]);
    m_vChargeLastPos[0] = at[0];
    m_vChargeLastPos[1] = at[1];
    if (!m_bChargeArmed)
    {
        m_iChargeCooldown = cooldown;
        m_fChargeRun = 0.0f;
        return;
    }
    if (m_bEngaged)
    {
        m_iChargeBonusTimer = ChargeTicks(g_CompanyChargeTuning.m_iOffenseBonusSeconds);
        return;
    }
    if (m_pPath->HasDestination())
    {
        const float* to = m_pPath->GetDestination();
        const float dx = to[0] - at[0], dy = to[1] - at[1];
        if (dx * dx + dy * dy < 0.004f)
        {
            m_iChargeCooldown = cooldown;
            m_bChargeArmed = m_bCharging = false;
            m_fChargeRun = 0.0f;
            return;
        }
    }
    if (m_pUnitType && m_fChargeRun >= m_pUnitType->m_Stats.m_fChargeDistance)
    {
        m_iChargeCooldown = cooldown;
        m_bChargeArmed = false;
        m_fChargeRun = 0.0f;
        return;
    }
    const cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr;
    if (grid && ObstacleAhead(*grid, at, UnitFacing(m_pLeader)))
    {
        m_bChargeArmed = m_bCharging = false;
        m_iChargeCooldown = cooldown;
    }
}

// Small helpers the battalions and their tactics share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/cBattleSideController.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector2f.h"

namespace battalion
{
inline bool IsFinalState(int32_t state)
{
    return state == cServerBattleCompany::STATE_WITHDRAWN || state == cServerBattleCompany::STATE_SURRENDERED;
}

inline bool IsRoutingOrResting(int32_t state)
{
    return state == cServerBattleCompany::STATE_ROUTING || state == cServerBattleCompany::STATE_RESTING;
}

inline bool IsFootType(int32_t type) { return type >= BASIC_LIGHT_INFANTRY && type <= BASIC_MISSILE; }
inline bool IsEngineType(int32_t type) { return type >= BASIC_CATAPULT; }

// The AI's measure of distance: the larger axis difference plus 0.3 times the
// smaller one.
inline float ScoreDistance(float ax, float ay, float bx, float by)
{
    const float dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    return std::max(dx, dy) + 0.3f * std::min(dx, dy);
}

inline float DistanceSq(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// The battle grid of the company's battle, once it is ready; null otherwise.
inline const cBattleGrid* ReadyGrid(const cServerBattleCompany* company)
{
    const cBattleGrid* grid = company && company->GetBattle() ? company->GetBattle()->GetBattleGrid() : nullptr;
    return grid && grid->IsReady() ? grid : nullptr;
}
} // namespace battalion

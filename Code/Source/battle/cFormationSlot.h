// One place of a company's formation: where it lies relative to the anchor in
// the formation's frame (x forward, y sideways), the slot it keeps behind and
// the unit that stands in it. Its index among the formation's slots is the
// unit's rank within the company.
#pragma once

#include <cstdint>

#include "core/cFixed.h"

class cServerBattleUnit;

struct cFormationSlot
{
    bool m_bFrontRank = false;
    cFormationSlot* m_pFollowedSlot = nullptr;
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    cFixed m_FacingOffset;
    cServerBattleUnit* m_pUnit = nullptr;
    // Its index among the formation's slots.
    int32_t m_iIndex = 0;
};

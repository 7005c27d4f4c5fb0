// One place of a company's formation: where it lies relative to the anchor in
// the formation's frame (x forward, y sideways), the slot it keeps behind and
// the unit that stands in it. Its index among the formation's slots is the
// unit's rank within the company.
#pragma once

#include <cstdint>

#include "core/cFixed.h"
#include "core/cVector2f.h"

class cCompanyFormation;
class cServerBattleUnit;

struct cFormationSlot
{
    // Where a unit in this slot stands and faces for an anchor and a facing.
    struct sPose
    {
        cVector2f m_Position;
        cFixed m_Facing;
    };

    // The offset turned by the facing and added to the anchor; the facing
    // plus the slot's facing offset, within one turn.
    sPose GetWorldPose(const cVector2f& anchor, cFixed facing) const;
    // The slot holds the unit and, when it is one, the unit knows its slot.
    // The unit's former slot is not cleared.
    void SetUnit(cServerBattleUnit* unit);

    bool m_bFrontRank = false;
    cFormationSlot* m_pFollowedSlot = nullptr;
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    cFixed m_FacingOffset;
    cServerBattleUnit* m_pUnit = nullptr;
    cCompanyFormation* m_pFormation = nullptr;
    // Its index among the formation's slots.
    int32_t m_iIndex = 0;
};

// Armies for tests that only need an army of an owner standing on a tile: a
// listed army of the real army list with that ID, owner and tile.
#pragma once

#include <cstdint>

#include "resource/cServerResourceArmy.h"

inline cServerResourceArmy& AddTestArmy(cServerArmyList& list, int32_t id, int32_t owner, int32_t x, int32_t y)
{
    const float origin[3] = {0, 0, 0};
    cServerResourceArmy* army = list.CreateArmy(id, origin);
    cServerResourceArmyData& d = army->GetArmyData();
    d.m_iOwnerPlayerId = owner;
    d.m_iTileX = x, d.m_iTileY = y;
    list.mAddArmy2List(army);
    return *army;
}

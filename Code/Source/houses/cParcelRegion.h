// A parcel region record. Only what the mouse cursor reads is here so far:
// whether it is in use, its player mask and its castle site.
#pragma once

#include <cstdint>

class cParcelRegion
{
public:
    // The record is in use and its castle site tile is set.
    bool HasCastleSite() const { return m_bInUse && m_iCastleSiteX >= 0 && m_iCastleSiteY >= 0; }
    bool HasPlayer(int32_t playerId) const
    {
        return playerId >= 0 && playerId < 32 && (m_uPlayerMask & (1u << playerId)) != 0;
    }

    bool m_bInUse = false;
    uint32_t m_uPlayerMask = 0;  // one bit per player ID
    int32_t m_iCastleSiteX = -1, m_iCastleSiteY = -1;
};

// The state record of a ship on the kingdom map. Only what the armies read of
// it is here so far: its flags (0x100 an army on board), owner, home port and
// destination parcels and the army on board.
#pragma once

#include <cstdint>

#include "resource/cServerResourceObjectData.h"

class cServerResourceArmyData;
class cServerResourceShip;

class cServerResourceShipData : public cServerResourceMobileObjectData
{
public:
    enum : uint32_t
    {
        FLAG_ARMY_ABOARD = 0x100,
    };
    explicit cServerResourceShipData(cServerResourceShip* owner = nullptr) : m_pShip(owner) {}
    cServerResourceArmyData* GetArmyAboard() const { return m_pArmy; }
    // The army boards the ship bound for the destination parcel: it is on
    // board (flag 0x100, the army's 0x4000) and the destination is set.
    void TakeArmyAboardFor(cServerResourceArmyData& army, int32_t destinationParcelID);
    // The army boards the ship, which is to sail to the tile.
    void TakeArmyAboard(cServerResourceArmyData& army, int32_t x, int32_t y);
    // The ship is to sail to the tile (its voyage is the ship's own AI's).
    void SailTo(int32_t x, int32_t y)
    {
        m_iSailToColumn = x;
        m_iSailToRow = y;
    }
    void SetDestinationParcel(int32_t parcelID) { m_iDestinationParcelID = parcelID; }
    // The army leaves the ship: no army on board, flag 0x100 cleared.
    void ClearArmyAboard()
    {
        m_pArmy = nullptr;
        m_uFlags &= ~uint32_t(FLAG_ARMY_ABOARD);
    }

    cServerResourceShip* m_pShip;
    uint32_t m_uFlags = 0;
    int32_t m_iOwnerPlayerId = -1;
    int32_t m_iParcelID = -1;
    int32_t m_iDestinationParcelID = -1;
    int32_t m_iSailToColumn = -1, m_iSailToRow = -1;  // the tile it sails to, -1 none
    cServerResourceArmyData* m_pArmy = nullptr;
};

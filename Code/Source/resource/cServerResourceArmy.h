// The resource level's army stand-ins: an army's server object (cServerResourceArmy)
// and the army list (cServerArmyList) owned by the resource level and reached
// through g_pServerArmyList. Only what the kingdom map's clicks and searches and
// the mouse cursor read, and the per-tick passes of the resource-level update.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cServerResourceArmyData;

class cServerResourceArmy
{
public:
    enum : uint32_t
    {
        STATE_IN_COMBAT = 0x1,
        STATE_NOT_IN_FIELD = 0x1c,  // garrisoned, in a building or aboard
        STATE_NO_SELECT = 0x80000,
    };
    int32_t GetId() const { return m_iId; }
    int32_t GetOwnerPlayerID() const { return m_iOwner; }
    bool CanTakeOrders() const { return (m_uState & STATE_NOT_IN_FIELD) == 0; }

    int32_t m_iId = -1;
    int32_t m_iOwner = -1;
    int32_t m_iTile[2] = {0, 0};
    uint32_t m_uState = 0;
    bool m_bOnShip = false;
};

class cServerArmyList
{
public:
    virtual ~cServerArmyList() = default;
    // The per-tick passes: every army's tick, the parcels the armies occupy,
    // and the size limits of the armies.
    virtual void Tick() {}
    virtual void MarkOccupiedParcels() {}
    virtual void CheckArmySize() {}

    // The first army of the list standing in the field on the tile; null when none.
    cServerResourceArmy* PickFieldArmyAt(int32_t x, int32_t y, int32_t player) const;
    // An army other than iExcludeId stands on the tile.
    bool IsArmyOnTile(int32_t x, int32_t y, int32_t iExcludeId) const;
    cServerResourceArmy* GetArmy(int32_t id) const;
    cServerResourceArmy& Add(int32_t id, int32_t owner, int32_t x, int32_t y);
    void Clear() { m_Armies.clear(); }
    // Removes the army's server object; false when there is none of that ID.
    bool ServerRemoveArmyObject(int32_t id);
    const std::vector<std::unique_ptr<cServerResourceArmy>>& GetArmies() const { return m_Armies; }

private:
    std::vector<std::unique_ptr<cServerResourceArmy>> m_Armies;
};

extern cServerArmyList* g_pServerArmyList;

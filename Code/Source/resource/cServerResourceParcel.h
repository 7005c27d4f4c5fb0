// The server's parcels and armies of the resource level. Only what the kingdom
// map's clicks and searches read is here so far.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cServerResourceParcel
{
public:
    enum : int32_t
    {
        KIND_TOWN = 6,
        KIND_CITY = 7,
    };
    int32_t GetId() const { return m_iId; }
    int32_t GetOwnerPlayerID() const { return m_iOwner; }
    int32_t GetControllingPlayerID() const { return m_iController; }
    bool IsTownOrCity() const { return m_iKind == KIND_TOWN || m_iKind == KIND_CITY; }
    bool HasCastleSite() const { return m_CastleSite[0] >= 0 && m_CastleSite[1] >= 0; }
    void GetSeedColRow(int32_t& x, int32_t& y) const { x = m_Seed[0], y = m_Seed[1]; }
    void GetApproachTile(int32_t& x, int32_t& y) const { x = m_Approach[0], y = m_Approach[1]; }
    // The army whose ID the parcel keeps as the first field army in its building.
    int32_t GetFirstFieldArmyInBuilding() const { return m_iFirstFieldArmy; }

    int32_t m_iId = -1;
    int32_t m_iOwner = -1;
    int32_t m_iController = -1;
    int32_t m_iKind = 0;
    uint32_t m_uState = 0;
    int32_t m_Building[2] = {-1, -1};   // the 5 x 5 building square starts here
    int32_t m_Seed[2] = {-1, -1};
    int32_t m_Approach[2] = {-1, -1};
    int32_t m_CastleSite[2] = {-1, -1};
    int32_t m_iFirstFieldArmy = -1;
};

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
    // The first army of the list standing in the field on the tile; null when none.
    cServerResourceArmy* PickFieldArmyAt(int32_t x, int32_t y, int32_t player) const;
    // An army other than iExcludeId stands on the tile.
    bool IsArmyOnTile(int32_t x, int32_t y, int32_t iExcludeId) const;
    cServerResourceArmy* GetArmy(int32_t id) const;
    cServerResourceArmy& Add(int32_t id, int32_t owner, int32_t x, int32_t y);
    void Clear() { m_Armies.clear(); }
    const std::vector<std::unique_ptr<cServerResourceArmy>>& GetArmies() const { return m_Armies; }

private:
    std::vector<std::unique_ptr<cServerResourceArmy>> m_Armies;
};

// The server parcel table: slots 0..499.
class cServerParcelList
{
public:
    static constexpr int32_t kSlots = 500;
    cServerResourceParcel* GetParcel(int32_t id) const
    {
        return id >= 0 && id < kSlots ? m_Parcels[id].get() : nullptr;
    }
    cServerResourceParcel& Add(int32_t id);
    void Clear();
    // Parcels in ID order.
    std::vector<cServerResourceParcel*> GetAll() const;

private:
    std::unique_ptr<cServerResourceParcel> m_Parcels[kSlots];
};

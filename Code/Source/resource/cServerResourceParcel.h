// The server's parcels and armies of the resource level: the parcel table
// (cServerParcelTable, slots 0..499) and the army list (cServerArmyList), both
// owned by the resource level and reached through g_pServerParcelTable and
// g_pServerArmyList. Only what the kingdom map's clicks and searches and the
// mouse cursor read, and the per-tick passes of the resource-level update, are
// here so far; the passes do nothing yet beyond clearing the occupation flags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cKnight;
class cParcelRegion;
class cServerResourceArmyData;

class cServerResourceParcel
{
public:
    enum : int32_t
    {
        KIND_NORMAL = 0,
        KIND_ESTATE = 1,
        KIND_FIEF = 2,
        KIND_CASTLE = 3,
        KIND_FARM = 4,
        KIND_MANOR = 5,
        KIND_TOWN = 6,
        KIND_CITY = 7,
        KIND_CHURCH = 8,
        KIND_CATHEDRAL = 9,
    };
    // Bit 7 of the parcel data's flag byte: no siege cursor is offered.
    static constexpr uint8_t kNoSiegeFlag = 0x80;
    // The occupation bits of the state word, set again every tick from the armies.
    static constexpr uint32_t kOccupationFlags = 0x10 | 0x20 | 0x40;

    virtual ~cServerResourceParcel() = default;

    // The per-tick operations of every parcel: 49, 50 and 51.
    virtual void CheckLiberation() {}
    virtual void ClearOccupationFlags() { m_uState &= ~kOccupationFlags; }
    virtual void Tick(double /*dSecondsPerTick*/) {}

    int32_t GetId() const { return m_iId; }
    virtual int32_t GetOwnerPlayerID() const { return m_iOwner; }
    int32_t GetControllingPlayerID() const { return m_iController; }
    bool IsTownOrCity() const { return m_iKind == KIND_TOWN || m_iKind == KIND_CITY; }
    virtual bool IsNormalOrEstate() const { return m_iKind == KIND_NORMAL || m_iKind == KIND_ESTATE; }
    bool HasCastleSite() const { return m_CastleSite[0] >= 0 && m_CastleSite[1] >= 0; }
    void GetSeedColRow(int32_t& x, int32_t& y) const { x = m_Seed[0], y = m_Seed[1]; }
    void GetApproachTile(int32_t& x, int32_t& y) const { x = m_Approach[0], y = m_Approach[1]; }
    // The army whose ID the parcel keeps as the first field army in its building.
    int32_t GetFirstFieldArmyInBuilding() const { return m_iFirstFieldArmy; }
    // The vassal assigned to the parcel, -1 none.
    int32_t GetVassal() const { return m_iVassal; }
    // A town or city parcel whose region has a castle site.
    virtual bool IsPort() const;
    // The army may enter the parcel.
    virtual bool CanEnter(const cServerResourceArmyData&) const { return m_bEnterable; }
    // The defending strength as the server and as a multiplayer client know it.
    virtual int32_t GetDefenderValue() const { return m_iDefenderValue; }
    virtual int32_t GetDefenderValueClient() const { return m_iDefenderValue; }
    cParcelRegion* GetParcelRegion() const { return m_pParcelRegion; }
    // The castle site tile of the parcel's region, where armies land from ships;
    // (-1, -1) without a region.
    void GetCastleSiteTile(int32_t& x, int32_t& y) const;
    // The devotion the parcel gives its region (churches and cathedrals).
    virtual float GetDevotion() const { return m_fDevotion; }
    void GetTilePosition(int32_t& x, int32_t& y) const
    {
        x = m_iTileX;
        y = m_iTileY;
    }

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
    int32_t m_iVassal = -1;
    int32_t m_iRegionId = -1;
    uint8_t m_uFlagByte = 0;
    int32_t m_iDefenderValue = 0;
    bool m_bEnterable = true;
    int32_t m_iTileX = 0, m_iTileY = 0;
    cParcelRegion* m_pParcelRegion = nullptr;
    uint8_t m_bHighlight = 0;  // the highlight byte of the main building's graphic
    cKnight* m_pFiefKnight = nullptr;  // the knight of the parcel's fief holding
    // The parcel data's flag word and what the region statistics read of the
    // parcel: its devotion, a cathedral's devotion cap, the church value and a
    // farm's value.
    uint32_t m_uDataFlags = 0;
    float m_fDevotion = 0.0f;
    float m_fDevotionCap = 0.0f;
    int32_t m_iChurchValue = 0;
    int32_t m_iFarmValue = 0;
    // A city's level field, and the construction cost in crowns of a castle's
    // layout (what the end of a siege weighs).
    int32_t m_iCityLevel = 0;
    int32_t m_iCastleLayoutCost = 0;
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

// The server parcel table: slots 0..499.
class cServerParcelTable
{
public:
    static constexpr int32_t kSlots = 500;
    virtual ~cServerParcelTable() = default;
    // Every parcel's operation 50, 49 and 51, in ID order.
    virtual void ClearOccupationAll();
    virtual void CheckLiberationAll();
    virtual void TickAll(double dSecondsPerTick);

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

// The resource level's army list and parcel table; null until the server game
// creates its resource level.
extern cServerArmyList* g_pServerArmyList;
extern cServerParcelTable* g_pServerParcelTable;

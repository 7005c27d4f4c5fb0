// The per-tick systems of the resource level that the resource-level update
// runs after the armies: the ship list, the ransom negotiations, the
// cultivation of parcel land and the mercenaries. Each is reached through one
// process-wide pointer, null until its subsystem creates it; only the tick of
// each is here so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cServerResourceArmy;
class cServerResourceShip;

// The ships of the kingdom map (owned). Only what the armies ask of them is
// here so far: adding a ship and the ship that carries an army.
class cKnight;

class cServerShipList
{
public:
    virtual ~cServerShipList();
    virtual void Tick() {}
    void AddShip(std::unique_ptr<cServerResourceShip> ship);
    // A network client's mirror of a ship the server announced: a new ship of
    // the ID at the position, listed.
    cServerResourceShip* CreateAndAddShip(int32_t id, const float position[3]);
    // The ship of that ID; null when none.
    cServerResourceShip* GetShip(int32_t id) const;
    // The ship whose record holds the army on board; null when none.
    cServerResourceShip* GetShipCarryingArmy(const cServerResourceArmy* army) const;
    // When the knight's army has him alone, every ship carrying it is removed
    // (the clients are told first).
    void RemoveArmyShip(const cKnight* knight);
    // The idle ship lying at the parcel, and a new ship made at it; ships
    // sailing on their own come with the ship AI, so there is none yet.
    virtual cServerResourceShip* GetIdleShipAtParcel(int32_t /*parcelID*/) { return nullptr; }
    virtual cServerResourceShip* CreateShipAtParcel(int32_t /*parcelID*/) { return nullptr; }
    size_t GetShipCount() const { return m_Ships.size(); }
    const std::vector<std::unique_ptr<cServerResourceShip>>& GetShips() const { return m_Ships; }

private:
    std::vector<std::unique_ptr<cServerResourceShip>> m_Ships;
};

// The ransom negotiations over captured knights.
#include "resource/cServerResourceRansomSystem.h"

// A parcel's cultivation record. Only what the armies ask of it is here so far,
// with the least answers: the land usage of the kind it keeps, no cultivated
// tile found and none taken. The cultivation's own issue fills them in.
class cParcelCultivation
{
public:
    // Land usage of a parcel kind.
    enum : int32_t
    {
        CATEGORY_MILITARY = 0,
        CATEGORY_ECONOMIC = 1,
        CATEGORY_SOCIAL = 2,
        CATEGORY_FARM = 3,
        CATEGORY_NO_VASSAL = 4,
    };
    virtual ~cParcelCultivation() = default;
    int32_t GetCultivatedTileCount() const { return m_iCultivatedTiles; }
    // Fief and castle military, manor house and town economic, church and
    // cathedral social, farm and city farm land; any other kind none.
    virtual int32_t GetKindCategory() const { return KindCategory(m_iKind); }
    static int32_t KindCategory(int32_t kind)
    {
        switch (kind)
        {
        case 2: case 3: return CATEGORY_MILITARY;
        case 5: case 6: return CATEGORY_ECONOMIC;
        case 8: case 9: return CATEGORY_SOCIAL;
        case 4: case 7: return CATEGORY_FARM;
        default: return CATEGORY_NO_VASSAL;
        }
    }
    // The nearest cultivated tile of the parcel to (x, y) within rings - 1
    // tiles (at least 1), written back; false when there is none.
    virtual bool FindNearestCultivatedTile(int32_t& /*x*/, int32_t& /*y*/, int32_t /*rings*/) const { return false; }
    // Up to amount cultivated tiles around (x, y) within the radius turned to
    // rubble; the tiles taken.
    virtual int32_t Pillage(int32_t /*x*/, int32_t /*y*/, int32_t /*amount*/, int32_t /*radius*/) { return 0; }
    // A saboteur's work: half the cultivated land turned to rubble.
    virtual void Sabotage() {}

    int32_t m_iCultivatedTiles = 0;
    int32_t m_iKind = -1;
};

// A parcel's kind change waiting to be applied to its cultivation; a razed
// parcel's entry has its razed flag set.
struct cParcelKindEntry
{
    int32_t m_iParcelID = -1;
    int32_t m_iPreviousKind = -1;
    int32_t m_iKind = -1;
    int32_t m_iValue = 0;
    uint8_t m_uRazed = 0;
};

class cCultivationSystem
{
public:
    virtual ~cCultivationSystem() = default;
    // With iGrowth 0 (a client) the land does not grow.
    virtual void Tick(int32_t /*iGrowth*/) {}
    // A parcel changed kind (old kind -1 at game start) with its development value.
    virtual void SetParcelKind(int32_t /*parcel*/, int32_t /*oldKind*/, int32_t /*newKind*/, int32_t /*development*/) {}
    // Game start, after the vassals are placed.
    virtual void InitParcels() {}
    // The parcel's cultivation record, null when none.
    virtual cParcelCultivation* GetParcelCultivation(int32_t /*parcel*/) const { return nullptr; }
    // The queued kind change of the parcel, null when none (none is queued so far).
    virtual cParcelKindEntry* FindParcelEntry(int32_t /*parcel*/) { return nullptr; }
    // A foraging army takes up to amount cultivated tiles of the parcel around
    // (x, y); the tiles taken (none so far).
    virtual int32_t Forage(int32_t /*parcel*/, int32_t /*x*/, int32_t /*y*/, int32_t /*amount*/) { return 0; }
};

// The mercenaries, agents and retainers offered and hired at towns and cities.
#include "resource/cMercenarySystem.h"

extern cServerShipList* g_pServerShipList;
extern cServerResourceRansomSystem* g_pServerResourceRansomSystem;
extern cCultivationSystem* g_pCultivationSystem;
extern cMercenarySystem* g_pMercenarySystem;

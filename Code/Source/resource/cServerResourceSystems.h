// The per-tick systems of the resource level that the resource-level update
// runs after the armies: the ship list, the ransom negotiations, the
// cultivation of parcel land and the mercenaries. Each is reached through one
// process-wide pointer, null until its subsystem creates it; only the tick of
// each is here so far.
#pragma once

#include <cstdint>
#include <memory>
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

private:
    std::vector<std::unique_ptr<cServerResourceShip>> m_Ships;
};

class cServerResourceRansomSystem
{
public:
    virtual ~cServerResourceRansomSystem() = default;
    virtual void Tick() {}
};

// A parcel's cultivation record: only its cultivated tile count so far.
class cCultivationRecord
{
public:
    int32_t GetCultivatedTileCount() const { return m_iCultivatedTiles; }
    int32_t m_iCultivatedTiles = 0;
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
    virtual cCultivationRecord* GetParcelCultivation(int32_t /*parcel*/) const { return nullptr; }
};

class cMercenary;

class cMercenarySystem
{
public:
    virtual ~cMercenarySystem() = default;
    virtual void Tick() {}
    // The mercenary of that ID, null when none.
    virtual cMercenary* FindMercenaryByID(int32_t /*id*/) const { return nullptr; }
    // The mercenary's ID, -1 for null.
    static int32_t GetMercenaryID(const cMercenary* m);
};

extern cServerShipList* g_pServerShipList;
extern cServerResourceRansomSystem* g_pServerResourceRansomSystem;
extern cCultivationSystem* g_pCultivationSystem;
extern cMercenarySystem* g_pMercenarySystem;

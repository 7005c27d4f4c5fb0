// The per-tick systems of the resource level that the resource-level update
// runs after the armies: the ship list, the ransom negotiations, the
// cultivation of parcel land and the mercenaries. Each is reached through one
// process-wide pointer, null until its subsystem creates it; only the tick of
// each is here so far.
#pragma once

#include <cstdint>

class cServerShipList
{
public:
    virtual ~cServerShipList() = default;
    virtual void Tick() {}
};

class cServerResourceRansomSystem
{
public:
    virtual ~cServerResourceRansomSystem() = default;
    virtual void Tick() {}
};

class cCultivationSystem
{
public:
    virtual ~cCultivationSystem() = default;
    // With iGrowth 0 (a client) the land does not grow.
    virtual void Tick(int32_t /*iGrowth*/) {}
};

class cMercenarySystem
{
public:
    virtual ~cMercenarySystem() = default;
    virtual void Tick() {}
};

extern cServerShipList* g_pServerShipList;
extern cServerResourceRansomSystem* g_pServerResourceRansomSystem;
extern cCultivationSystem* g_pCultivationSystem;
extern cMercenarySystem* g_pMercenarySystem;

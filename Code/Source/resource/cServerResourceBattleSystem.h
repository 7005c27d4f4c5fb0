// The battle system of the resource level: the combats standing on the
// kingdom map, owned by the resource level. Only the tile query of the
// kingdom map's click handling and the per-tick step (no combats yet) are
// here so far.
#pragma once

#include <cstdint>

class cServerResourceBattleData;
class cServerResourceCombat;

class cServerResourceBattleSystem
{
public:
    virtual ~cServerResourceBattleSystem() = default;
    // The combat standing on the tile, or null (none are known so far).
    virtual cServerResourceCombat* GetCombatAtTile(int32_t, int32_t) const { return nullptr; }
    // The combat taking place at the parcel, or null (none are known so far).
    virtual cServerResourceBattleData* GetCombatAtParcel(int32_t /*parcelID*/) const { return nullptr; }
    // Every combat's tick.
    virtual void Tick() {}
};

// The resource level's battle system; null until the server game creates its resource level.
extern cServerResourceBattleSystem* g_pResourceBattleSystem;

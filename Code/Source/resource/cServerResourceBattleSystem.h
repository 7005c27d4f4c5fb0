// The battle system of the resource level: the combats standing on the
// kingdom map. Only the tile query of the kingdom map's click handling is
// here so far.
#pragma once

#include <cstdint>

class cServerResourceCombat;

class cServerResourceBattleSystem
{
public:
    virtual ~cServerResourceBattleSystem() = default;
    // The combat standing on the tile, or null (none are known so far).
    virtual cServerResourceCombat* GetCombatAtTile(int32_t, int32_t) const { return nullptr; }
};

// The resource level's battle system; null until the server game creates it.
extern cServerResourceBattleSystem* g_pResourceBattleSystem;

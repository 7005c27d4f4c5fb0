// The battle system of the resource level: the combats standing on the
// kingdom map, owned by the resource level. Only the queries of the kingdom
// map's click handling and of the army AI, the creation the army AI asks for
// and the per-tick step are here so far, and the system makes no combats yet:
// every query answers none and a creation makes nothing.
#pragma once

#include <cstdint>

class cServerBattle;
class cServerCombatMap;
class cServerResourceBattleData;
class cServerResourceBattleObject;
class cServerResourceCombat;
class cServerResourceParcel;

class cServerResourceBattleSystem
{
public:
    virtual ~cServerResourceBattleSystem() = default;
    // The combat standing on the tile, or null (none are known so far).
    virtual cServerResourceCombat* GetCombatAtTile(int32_t, int32_t) const { return nullptr; }
    // The combat taking place at the parcel, or null (none are known so far).
    virtual cServerResourceBattleData* GetCombatAtParcel(int32_t /*parcelID*/) const { return nullptr; }
    // A new combat of the kind (see CombatKindForParcel) at the world position,
    // held at the parcel (null for an open-field combat); null when none is made.
    virtual cServerResourceBattleData* CreateAndAddCombat(int32_t /*kind*/, const float /*position*/[3],
                                                          const cServerResourceParcel* /*parcel*/)
    {
        return nullptr;
    }
    // The combat of that ID, or null.
    virtual cServerResourceBattleData* GetCombat(int32_t /*id*/) const { return nullptr; }
    // The kind of a combat held at the parcel: 1 castle, 2 fief, 3 city, 0
    // (open field) for any other parcel and for none.
    static int32_t CombatKindForParcel(const cServerResourceParcel* parcel);
    // Every combat's tick.
    virtual void Tick() {}

    // ---- what the local player views (the shell's battle view)
    // The tactical battle shown (a combat's, or a battle scenario's, which has
    // no combat), its combat map and the combat entered; all null on the
    // kingdom map.
    cServerBattle* m_pStandAloneBattle = nullptr;
    cServerCombatMap* m_pCurrentCombatMap = nullptr;
    cServerResourceBattleObject* m_pCurrentCombat = nullptr;
};

// The resource level's battle system; null until the server game creates its resource level.
extern cServerResourceBattleSystem* g_pResourceBattleSystem;

// The registry of the resource-level combats: every fight on the kingdom map
// is one combat object (cServerResourceBattleObject) with its record and its
// AI. The registry hands out combat IDs, creates combats (and mirrors them on
// multiplayer clients), marks a combat's parcel as in combat (parcel flag
// 0x80) for the combat's whole life, ticks every combat's AI once per server
// tick, keeps the combat maps loaded for tactical battles, knows the combat
// and battle the local player looks at, and saves the combats in the
// "GameBattleSystem" chunk: int32 version (1), int32 next combat ID, int32
// count, then each combat's record in list order.
//
// Tick: every combat's ticked flag is cleared, then the list is walked from
// its head; a combat whose flag is clear is marked and ticked, and after each
// one a change of the list restarts the walk at the head. So every combat
// listed when the walk reaches it is ticked exactly once per server tick,
// combats created during the pass included.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

class cServerBattle;
class cServerCombatMap;
class cServerResourceBattleData;
class cServerResourceBattleObject;
class cServerResourceParcel;
class cByteReader;
class cByteWriter;

class cServerResourceBattleSystem
{
public:
    static constexpr int32_t kChunkVersion = 1;
    // A saved combat count above this is refused.
    static constexpr int32_t kMaxSavedCombats = 4096;
    // The combat map a combat falls back to.
    static constexpr const char* kDefaultCombatMap = "Map\\Battle\\Field01.qxb";

    cServerResourceBattleSystem();
    virtual ~cServerResourceBattleSystem();
    cServerResourceBattleSystem(const cServerResourceBattleSystem&) = delete;
    cServerResourceBattleSystem& operator=(const cServerResourceBattleSystem&) = delete;

    // ---- combats
    // A combat object with its record and AI; -1 takes the next combat ID. Not listed.
    std::unique_ptr<cServerResourceBattleObject> CreateCombat(int32_t kind, int32_t combatID, const float position[3],
                                                              int32_t parcelID);
    std::unique_ptr<cServerResourceBattleObject> CreateEmptyCombat();
    // The server's combat: a new ID, the parcel marked, listed, announced.
    cServerResourceBattleObject* CreateAndAddCombat(int32_t kind, const float position[3], int32_t parcelID);
    // A multiplayer client's mirror of the server's combat of that ID.
    cServerResourceBattleObject* CreateAndAddCombat(int32_t kind, int32_t combatID, const float position[3],
                                                    int32_t parcelID);
    // The army AI's form: the combat's record (null when none is made).
    virtual cServerResourceBattleData* CreateAndAddCombat(int32_t kind, const float position[3],
                                                          const cServerResourceParcel* parcel);
    void AddCombat(std::unique_ptr<cServerResourceBattleObject> combat);
    // Unlinks the combat (the caller then owns it); false when not listed.
    bool RemoveCombat(cServerResourceBattleObject* combat, std::unique_ptr<cServerResourceBattleObject>* out = nullptr);
    void DestroyAndRemoveCombat(cServerResourceBattleObject* combat);
    void MPClientDestroyAndRemoveCombat(cServerResourceBattleObject* combat);
    // The first matching combat's record, or null.
    virtual cServerResourceBattleData* GetCombat(int32_t combatID) const;
    cServerResourceBattleObject* GetCombatObject(int32_t combatID) const;
    virtual cServerResourceBattleObject* GetCombatAtTile(int32_t x, int32_t y) const;
    virtual cServerResourceBattleData* GetCombatAtParcel(int32_t parcelID) const;
    int32_t GetCombatCount() const { return int32_t(m_Combats.size()); }
    const std::list<std::unique_ptr<cServerResourceBattleObject>>& GetCombats() const { return m_Combats; }
    int32_t GetNextCombatID() const { return m_iNextCombatID; }
    // The kind of a combat held at the parcel: 1 castle, 2 fief, 3 city, 0
    // (open field) for any other parcel and for none.
    static int32_t CombatKindForParcel(const cServerResourceParcel* parcel);

    virtual void Tick();
    // The computer takes the house's side in every tactical battle it fights.
    void HandOverBattlesToComputer(int32_t player);

    // ---- combat maps
    cServerCombatMap* LoadCombatMap(const char* fileName);
    void RemoveCombatMap(cServerCombatMap* map);
    void ClearCombatMaps();
    int32_t GetCombatMapCount() const { return int32_t(m_CombatMaps.size()); }

    // ---- saving
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    void RelinkAfterLoad();
    // The current pointers null, every combat deleted, the next ID 0, the combat maps cleared.
    void Clear();

    cServerBattle* m_pStandAloneBattle = nullptr;
    cServerCombatMap* m_pCurrentCombatMap = nullptr;
    cServerResourceBattleObject* m_pCurrentCombat = nullptr;
    cServerCombatMap* m_pLoadingCombatMap = nullptr;
    cServerBattle* m_pLoadingBattle = nullptr;

private:
    int32_t m_iNextCombatID = 0;
    std::list<std::unique_ptr<cServerResourceBattleObject>> m_Combats;
    bool m_bCombatListChanged = false;
    std::list<std::unique_ptr<cServerCombatMap>> m_CombatMaps;
};

// The resource level's battle system; null until the server game creates its resource level.
extern cServerResourceBattleSystem* g_pResourceBattleSystem;

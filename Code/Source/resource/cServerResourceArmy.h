// The armies of the kingdom map: an army's server object (cServerResourceArmy,
// a handle owning its cServerResourceArmyData record and its AI) and the army
// list (cServerArmyList) that owns every army, hands out the army and ship IDs
// from one counter, runs each army's AI once per server tick, marks the
// parcels under the armies, keeps the size limits and saves the armies.
//
// The list's passes that run AIs or remove armies (Tick, CheckArmySize,
// DisbandPlayerArmies) mark or visit each army in turn and start again from
// the head whenever the list changed meanwhile, so every listed army is
// handled exactly once, also one created during the pass, and no pass follows
// a node that was removed.
//
// "GameArmyList" chunk (int32, little-endian): next army ID, army count, then
// each army's record in list order. A negative count, one above
// kMaxLoadedArmies or one the bytes left cannot hold, or a record that fails,
// fails the load; the armies read so far stay listed.
#pragma once

#include <cstdint>

#include "ai/cServerResourceArmyAI.h"
#include "core/cLogFile.h"
#include "core/cPtrList.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObject.h"

// The armies log, "armies_debug.txt", written while debug flag 0x400000 is on.
bool ArmiesLogOn();
template <class... A> void ArmiesLog(const char16_t* format, A... args)
{
    if (ArmiesLogOn())
        LogPrintf(u"armies_debug.txt", u"a", format, args...);
}

class cByteReader;
class cByteWriter;
class cKnight;
struct GSOperatorEntry;

class cServerResourceArmy : public cServerResourceObject
{
public:
    // A new record (linked to this army) and a new AI.
    cServerResourceArmy();
    ~cServerResourceArmy() override;
    int32_t GetType() const override { return TYPE_ARMY; }

    cServerResourceArmyData& GetArmyData() const { return static_cast<cServerResourceArmyData&>(*m_pData); }
    cServerResourceArmyAI* GetArmyAI() const { return static_cast<cServerResourceArmyAI*>(m_pAI.get()); }
    int32_t GetID() const { return m_pData->GetID(); }
    int32_t GetOwnerPlayerID() const { return GetArmyData().m_iOwnerPlayerId; }
    void GetTilePosition(int32_t& x, int32_t& y) const { GetArmyData().GetTilePosition(x, y); }
    bool IsOnTile(int32_t x, int32_t y) const;
    bool IsGarrison() const { return GetArmyData().IsGarrison(); }
    bool IsOnShip() const { return (GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP) != 0; }
    // A field army (no garrison): the interface may give it orders.
    bool CanTakeOrders() const { return !IsGarrison(); }

    // The army leaves the building of its building parcel and every parcel
    // whose garrison list still holds it.
    void RemoveFromParcelBuilding();
    // A multiplayer client's army goes on along its paths.
    void ClientTickAI();
};

class cServerArmyList
{
public:
    static constexpr const char* kChunkName = "GameArmyList";
    static constexpr int32_t kMaxLoadedArmies = 65536;
    // Siege engines above this make an army too big.
    static constexpr int32_t kMaxSiegeEngines = 22;

    cServerArmyList() = default;
    virtual ~cServerArmyList();
    cServerArmyList(const cServerArmyList&) = delete;
    cServerArmyList& operator=(const cServerArmyList&) = delete;

    // ---- creation and removal
    // A new army (not listed) at the position; id -1 takes the next army ID.
    cServerResourceArmy* CreateArmy(int32_t id, const float position[3]);
    // An army with no ID and no position, for loading.
    cServerResourceArmy* CreateEmptyArmy();
    cServerResourceArmy* ServerCreateArmy(const float position[3]);
    cServerResourceArmy* ClientCreateArmy(int32_t id, const float position[3]);
    void mAddArmy2List(cServerResourceArmy* army);
    bool mRemoveArmyFromList(cServerResourceArmy* army);
    // Unlists and deletes the army; an army that is not listed is left alone.
    void DestroyAndRemoveArmy(cServerResourceArmy* army);
    // The multiplayer client's variant: the garrison leaves its parcel and the
    // knights are let go first.
    void ClientDestroyAndRemoveArmy(cServerResourceArmy* army);
    void ServerRemoveArmyObject(int32_t id);
    void ClientRemoveArmyObject(int32_t id);
    void ClientRemoveKnight(cKnight* knight);
    void DisbandPlayerArmies(int32_t player);
    // The ID the next army or ship takes, and taking it.
    int32_t GetNextArmyID() const { return m_iNextArmyID; }
    int32_t TakeNextArmyID() { return m_iNextArmyID++; }

    // ---- queries
    cServerResourceArmy* GetArmy(int32_t id) const;
    cServerResourceArmy* GetArmyOnTile(int32_t x, int32_t y) const;
    cServerResourceArmy* PickFieldArmyAt(int32_t x, int32_t y, int32_t player) const;
    bool IsArmyOnTile(int32_t x, int32_t y, const cServerResourceArmy* excluded) const;
    bool IsTileTakenByOtherArmy(int32_t x, int32_t y, const cServerResourceArmy* excluded) const;
    cServerResourceArmy* GetArmyOfVassal(int32_t vassalID) const;
    bool IsPlayerDominantOnParcel(int32_t player, int32_t parcelID, bool requireEnemy) const;
    bool IsStrongEnoughToEnterParcel(const cServerResourceArmyData& army, int32_t parcelID, bool requireEnemy) const;
    bool IsEnemyArmyOnParcel(int32_t parcelID, int32_t player) const;
    // The nearest field army standing on the parcel, not held in a building,
    // of a house hostile to the army's (only of that player unless -1) that is
    // not strong enough to overwhelm the army: its ID (-1 none), or the army.
    int32_t FindNearestEnemyOnParcel(const cServerResourceArmy* army, int32_t parcelID, int32_t player) const;
    cServerResourceArmy* FindEnemyArmyOnParcel(const cServerResourceArmy* army, int32_t parcelID, int32_t player) const
    {
        return GetArmy(FindNearestEnemyOnParcel(army, parcelID, player));
    }
    bool MergeWithArmyOnTile(cServerResourceArmy* army, int32_t x, int32_t y, int32_t flag);
    // Two houses are hostile when their relation is 3 (peace) or lower; a
    // player ID below 0 (no owner) is hostile to nobody.
    static bool AreHostile(int32_t a, int32_t b);

    // ---- per-tick passes
    virtual void Tick();
    void ClientTick();
    // The parcel ID is not used: every call marks the parcels under all armies.
    virtual void MarkOccupiedParcels(int32_t parcelID = -1);
    virtual void CheckArmySize();

    // ---- saving
    bool Save(cByteWriter& out) const;
    bool Load(cByteReader& in, int32_t version);
    void RelinkAfterLoad();
    // The counter back to 0, every army's knights unlinked, every army deleted.
    void Clear();

    const cPtrList<cServerResourceArmy*>& GetArmies() const { return m_Armies; }
    int32_t GetArmyCount() const { return m_iArmyCount; }
    bool HasListChanged() const { return m_bServerArmyListChanged; }

private:
    // The army breaks a size limit.
    static bool IsTooBig(const cServerResourceArmyData& army);

    int32_t m_iNextArmyID = 0;
    cPtrList<cServerResourceArmy*> m_Armies;
    int32_t m_iArmyCount = 0;
    bool m_bServerArmyListChanged = false;
};

extern cServerArmyList* g_pServerArmyList;

// is_army_in_combat, GetArmyTroops, EnumPlayerArmies.
extern const GSOperatorEntry g_ArmyListFunctions[];

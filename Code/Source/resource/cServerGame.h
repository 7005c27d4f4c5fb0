// The server game that runs the resource level. Only the tick entry points
// the game shell calls are here so far; they advance the server's tick.
#pragma once

#include <cstdint>
#include <vector>

class cServerResourceArmyData;
class cServerResourceParcel;

#include "net/cChatDialogSystem.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"

class cServerGame
{
public:
    // One tick of the kingdom: the scenario-script world, then the resource
    // level and the battles.
    void ServerTick()
    {
        GetChatDialogSystem().Update();
        ++m_iCurrentTick;
    }
    // One tick of a multiplayer client's copy.
    void ClientTick() { ++m_iCurrentTick; }
    // One tick of a battle-only game's battle.
    void TickBattle(int32_t /*iBattleId*/) { ++m_iCurrentTick; }

    int64_t m_iCurrentTick = 0;
    int64_t m_iAllowedTick = 0;
    int32_t m_iPendingPlayer = -1;
    cServerParcelList m_Parcels;
    // The tree and building objects of the kingdom map.
    cServerResourceLevel m_ResourceLevel;
    cServerResourceObject* ServerCreateTree(int32_t typeId, const float position[3])
    {
        return m_ResourceLevel.CreateTree(typeId, position);
    }
    cServerResourceObject* ServerCreateBuilding(int32_t typeId, const float position[3], int32_t value)
    {
        return m_ResourceLevel.CreateBuilding(typeId, position, value);
    }
    bool RemoveResourceObject(int32_t objectId) { return m_ResourceLevel.RemoveResourceObject(objectId); }
    void DeleteResourceObjects() { m_ResourceLevel.DeleteResourceObjects(); }
    cServerArmyList m_Armies;

    // The parcel table (parcel ID to parcel, null when unused), the army list
    // and the parcel list, each in its own order. The resource level owns
    // the objects; these only reach them.
    static constexpr int32_t kParcelCount = 500;
    cServerResourceParcel* m_pParcelTable[kParcelCount] = {};
    std::vector<cServerResourceArmyData*> m_ArmyData;
    std::vector<cServerResourceParcel*> m_ParcelOrder;
    // The army size limits (SetMaxCompaniesPerArmy, SetMaxSiegeCompaniesPerArmy).
    int32_t m_iMaxCompaniesPerArmy = 10;
    int32_t m_iMaxSiegeCompaniesPerArmy = 10;
};

cServerGame& GetServerGame();

// The server game that runs the resource level. Only the tick entry points
// the game shell calls are here so far; they advance the server's tick.
#pragma once

#include <cstdint>
#include <vector>

class cServerResourceArmyData;
class cServerResourceParcel;

#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"

class cServerGame
{
public:
    // One tick of the kingdom: the scenario-script world, then the resource
    // level and the battles.
    void ServerTick() { ++m_iCurrentTick; }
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
    // ---- request handlers
    // Every request of a house ends in one of these, called by the message
    // system (directly in single player and on the host) and by the server's own
    // code. A handler takes IDs, never pointers, and does nothing when an ID
    // names no object. They are virtual so that a stand-in server game can
    // take the requests in place of this one.
    // army orders: true when the army took the order
    virtual bool ProcessMessageArmyAttackParcel(int32_t army, int32_t parcel);
    virtual bool ProcessMessageArmyAttackArmy(int32_t army, int32_t target);
    virtual bool ProcessMessageArmyMerge(int32_t army, int32_t target);
    virtual bool ProcessMessageArmySplit(int32_t army);
    virtual bool ProcessMessageArmyRaze(int32_t army, int32_t parcel);
    virtual bool ProcessMessageArmyMoveToParcel(int32_t army, int32_t parcel);
    virtual bool ProcessMessageArmySeaTravelToParcel(int32_t army, int32_t parcel);
    virtual bool ProcessMessageShipToParcel(int32_t army, int32_t parcel);
    virtual bool ProcessMessageArmySeaTravelTo(int32_t army, int32_t x, int32_t y);
    virtual bool ProcessMessageArmyForcedMarch(int32_t army, bool on);
    virtual bool ProcessMessageArmyPillage(int32_t army, bool on);
    // Answers the army; null when it is missing.
    virtual cServerResourceArmyData* ProcessMessageSetArmyAIControl(int32_t army, int32_t control);
    virtual bool ProcessMessageArmyMove(int32_t army, int32_t x, int32_t y);
    virtual bool ProcessMessageStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost);
    // vassal -1 leaves the parcel without a vassal. Answers 0 when the
    // assignment was made, else the refusal code 1..5.
    virtual int32_t ProcessMessageAssignVassal(int32_t player, int32_t parcel, int32_t vassal);
    virtual void ProcessMessageCallToArms(int32_t parcel, int32_t x, int32_t y);
    virtual void ProcessMessageBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y);
    virtual void ProcessMessageArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count);
    virtual void ProcessMessageHireMercenary(int32_t player, int32_t parcel, int32_t mercenary);
    // An empty layout name repairs the parcel's castle.
    virtual void ProcessMessageBuildCastle(int32_t parcel, const char16_t* layout);
    virtual void ProcessMessageSelectMercenaryTarget(int32_t player, int32_t target1, int32_t target2,
                                                     int32_t vassal, int32_t target3, int32_t extra);
    virtual void ProcessMessageReleaseMercenary(int32_t mercenary, int32_t player);
    virtual void ProcessMessagePendingPlayer(int32_t player, int32_t claims);
    // (agreement or -1 for a new one, type, from, to, an ignored value, values
    // 1 to 3, refusal code); answers the agreement or the refusal code.
    virtual int32_t ProcessMessageProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to,
                                                   int32_t ignored, int32_t value1, int32_t value2,
                                                   int32_t value3, int32_t code);
    virtual int32_t ProcessMessageAgreementResponse(int32_t agreement, int32_t accept);
    // (negotiation, an ignored value, the knights' vassal IDs)
    virtual bool ProcessMessageRansomChoice(int32_t negotiation, int32_t ignored, const int32_t* knights,
                                            int32_t count);
    virtual void ProcessMessageRansomAnswer(int32_t negotiation, int32_t ignored, const int32_t* knights,
                                            int32_t count);
    virtual void ProcessMessageCombatStarted(int32_t combat, const float position[3], int32_t parcel,
                                             const char* combatMap, const char* castleLayout, int32_t c, int32_t d,
                                             int32_t attacker, int32_t f, int32_t defender, int32_t h);
    virtual void ProcessMessageOpenTacticalBattle(int32_t combat, const float position[3], int32_t parcel,
                                                  const char* combatMap, const char* castleLayout, int32_t c,
                                                  int32_t d, int32_t attacker, int32_t f, int32_t defender,
                                                  int32_t h, int32_t seed, int32_t startTick, bool startAI);
    virtual void ProcessMessageDoBattleOver(int32_t combat);
    virtual void ProcessMessageDoPostCombat(int32_t combat);
    virtual void NotifyCombatArmy(int32_t combat, int32_t army);
    virtual void NotifyArmyJoinsBattle(int32_t combat, int32_t army);
    virtual void ProcessMessageCombatArmy(int32_t combat, int32_t army);
    virtual void ProcessMessageArmyJoinsBattle(int32_t combat, int32_t army);
    // ---- end of request handlers
};

cServerGame& GetServerGame();

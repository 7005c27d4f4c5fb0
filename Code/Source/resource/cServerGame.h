// The server game: the one server side of a running game (GetServerGame). It
// counts the server ticks, runs one server tick in a fixed order, keeps the
// open tactical battles, decides the end of the game and owns the resource
// level. The process's server game (GetServerGame) makes the resource level's
// registries reachable through their process-wide pointers (g_pServerArmyList,
// g_pServerParcelTable, g_pResourceBattleSystem); another server game (a test's,
// a fuzz target's) leaves them alone.
//
// ServerTick, in this order: a time stamp; the scenario-script world tick;
// the local user's command latch cleared; when the script interface pauses
// the simulation the tick ends there (no timing, m_iTick stays); otherwise the
// current message system's ServerTick (single player: the resource-level
// update, then the user's per-tick update), the time of it into timing slot 0,
// every battle of the list from the head, the time of them into slot 1, and
// m_iTick + 1.
//
// A battle destroyed while the tick walks the list (a combat that ends during
// its battle's tick) is marked ended: it is no longer ticked or found, and it
// is unlinked and deleted once the walk is over.
//
// The "GameServer" chunk: int32 ticks per second, winner, tick, client's
// allowed tick, server's allowed tick, victory candidate, little-endian. A
// chunk of version 0 holds the first two only (the ticks start at 0, no
// candidate). A body whose ticks per second is not 15, or whose winner or
// candidate is neither -1 nor a player ID, fails the load and changes nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "resource/cServerResourceLevel.h"

class cAutoDeploymentManager;
class cByteReader;
class cByteWriter;
class cServerBattle;

class cServerGame
{
public:
    static constexpr int32_t kTicksPerSecond = 15;
    // The version of "GameServer" this game writes.
    static constexpr int32_t kChunkVersion = 1;

    cServerGame();
    ~cServerGame();
    cServerGame(const cServerGame&) = delete;
    cServerGame& operator=(const cServerGame&) = delete;

    // ---- ticks
    void ServerTick();
    // In place of ServerTick while no battle is current in a battle-only game:
    // the message system's ServerTick, its time into slot 0, m_iTick + 1.
    void ClientTick();
    // The one battle of that ID (none: nothing) ticked, its time into slot 1,
    // m_iTick + 1.
    void TickBattle(int32_t iBattleID);

    // ---- battles
    // A battle of that ID at the head of the list, its random generator seeded
    // with iSeed + 2. c, d, f and h are not used here.
    cServerBattle* CreateServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t c, int32_t d,
                                      int32_t iAttackerPlayerID, int32_t f, int32_t iDefenderPlayerID, int32_t h);
    // Puts the battle (owned from now on) at the head of the list; null is ignored.
    cServerBattle* AddServerBattle(std::unique_ptr<cServerBattle> pBattle);
    // Unlinks the battle (when it is in the list) and deletes it; during the
    // battle walk of a tick this happens after the walk.
    void DestroyServerBattle(cServerBattle* pBattle);
    // The battle of that ID from the head of the list, null when none.
    cServerBattle* GetServerBattle(int32_t iBattleID) const;
    cServerBattle* GetFirstServerBattle() const { return m_pBattleList; }

    // A new or loaded game: every battle deleted, the ticks 0, no winner and no
    // victory candidate.
    void Reset();

    // ---- end of the game: the last step of the resource-level update
    bool IsDecided() const { return m_iWinner != -1; }
    void CheckEndOfGame();

    // ---- "GameServer"
    void Save(cByteWriter& out) const;
    // iVersion is the chunk's version that "GameGeneralInfo" gave.
    bool Load(cByteReader& in, int32_t iVersion);

    // ---- resource objects (forwarded to the resource level)
    cServerResourceObject* ServerCreateTree(int32_t typeId, const float position[3])
    {
        return m_pResourceLevel->CreateTree(typeId, position);
    }
    cServerResourceObject* ServerCreateBuilding(int32_t typeId, const float position[3], int32_t value)
    {
        return m_pResourceLevel->CreateBuilding(typeId, position, value);
    }
    bool RemoveResourceObject(int32_t objectId) { return m_pResourceLevel->RemoveResourceObject(objectId); }
    cServerResourceLevel& GetResourceLevel() const { return *m_pResourceLevel; }

    // Fields, in order.
    int32_t m_iTick = 0;
    int32_t m_iClientAllowedTick = 0;
    int32_t m_iServerAllowedTick = 0;
    std::unique_ptr<cServerResourceLevel> m_pResourceLevel;
    cServerBattle* m_pBattleList = nullptr;   // owned, newest first
    int32_t m_iTicksPerSecond = kTicksPerSecond;
    int32_t m_iWinner = -1;
    int32_t m_iVictoryCandidate = -1;
    std::unique_ptr<cAutoDeploymentManager> m_pAutoDeploymentManager;

    // Points the process-wide registry pointers at this game's resource level.
    void PublishRegistries();

private:
    // Unlinks and deletes the battles marked ended during the walk.
    void DeleteEndedBattles();

    bool m_bWalkingBattles = false;

public:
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

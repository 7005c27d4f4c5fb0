// One tactical battle on the server side. The server game keeps the open
// battles in a singly linked list through m_pNext, newest first, and ticks
// each of them once per server tick.
//
// The battle knows its two sides (side A the attacker, side B the defender),
// the players taking part, its start tick, the queue of control events
// (withdraw, surrender, a player entering or leaving the battle), each applied
// on the tick it is stamped with, the siege timer of a battle at a castle,
// its companies, and once decided its winner, loser and the side that gave up.
//
// The battle is decided on its first running tick at the latest while it
// holds no fighting company: the side whose armies in the combat of the same
// ID have the larger summed strength wins (the defender on a tie).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cBattleGrid.h"
#include "core/RandomGenerator.h"

// One company of a tactical battle: the men, morale and states the combat's
// settlement reads. State 9 withdrawing, 10 surrendered (also fled); the
// second state 10 marks a unit taken by the enemy.
class cServerBattleCompany
{
public:
    enum : int32_t
    {
        STATE_WITHDRAWN = 9,
        STATE_SURRENDERED = 10,
    };
    // Basic unit types from this one up do not count as fighting troops.
    static constexpr int32_t kFirstNonFightingType = 5;

    int32_t m_iID = -1;
    int32_t m_iPlayerID = -1;
    int32_t m_iMen = 0;
    float m_fMorale = 0.0f;
    int32_t m_iState = 0;
    int32_t m_iSecondState = 0;
    int32_t m_iBasicType = 0;
    bool m_bCarriesKnight = false;
    // Where the deployment placed it (battle cells) and its facing (turns).
    float m_Position[2] = {0, 0};
    float m_fFacing = 0.0f;
    const class cUnitType* m_pUnitType = nullptr;
    const class cUnitType* m_pKnightUnitType = nullptr;
    int32_t m_iKnightID = -1;
};

// A castle component of a battle as the deployment sees it: its position
// (battle cells), facing (turns), kind, whether it has a container and whether
// that is empty, and whether it is the castle's garrison component.
struct cServerBattleCastleComponentPlace
{
    float m_Position[2] = {0, 0};
    float m_fFacing = 0.0f;
    int32_t m_iKind = 0;
    bool m_bHasContainer = false;
    bool m_bContainerEmpty = true;
    bool m_bGarrison = false;
};

class cServerBattle
{
public:
    // Control event kinds.
    enum : int32_t
    {
        EVENT_WITHDRAW = 0,
        EVENT_SURRENDER = 1,
        EVENT_PLAYER_ENTERS = 2,
        EVENT_PLAYER_EXITS = 3,
    };
    // Requests are applied this many ticks after the tick they were made on.
    static constexpr int32_t kControlDelayTicks = 10;
    static constexpr int32_t kMaxPlayers = 16;
    struct sControlEvent
    {
        int32_t kind = 0;
        int32_t player = -1;
        int32_t tick = 0;
    };

    // The random generator starts from seed + 2.
    cServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t iAttackerPlayerID,
                  int32_t iDefenderPlayerID);
    virtual ~cServerBattle();
    cServerBattle(const cServerBattle&) = delete;
    cServerBattle& operator=(const cServerBattle&) = delete;

    // One tick of the battle (nothing before the start tick or once decided).
    virtual void Tick();

    int32_t GetBattleID() const { return m_iBattleID; }
    int32_t GetStartTick() const { return m_iStartTick; }
    // Start tick and siege timer base together.
    void SetStartTick(int32_t tick) { m_iStartTick = m_iSiegeTimerBaseTick = tick; }
    void RestartSiegeTimer();
    bool IsDecided() const { return m_iWinner != -1; }

    // ---- control events (the tick they apply on; callers pass now + 10)
    void QueueWithdrawal(int32_t player, int32_t tick) { Queue(EVENT_WITHDRAW, player, tick); }
    void QueueSurrender(int32_t player, int32_t tick) { Queue(EVENT_SURRENDER, player, tick); }
    void QueuePlayerPresence(int32_t player, bool enters, int32_t tick)
    {
        Queue(enters ? EVENT_PLAYER_ENTERS : EVENT_PLAYER_EXITS, player, tick);
    }
    const std::vector<sControlEvent>& GetControlEvents() const { return m_ControlEvents; }

    // ---- giving up
    // Concede with state 10 for the castle owner, else 9.
    void Withdraw(int32_t player);
    // Once only: the player's companies take the state (9 and 10 stay), the
    // player loses, the owner of the first company not his wins (else the
    // other side).
    void Concede(int32_t player, int32_t state);

    // ---- companies (owned)
    cServerBattleCompany* AddCompany(int32_t player);
    cServerBattleCompany* FindCompany(int32_t id) const;
    const std::vector<std::unique_ptr<cServerBattleCompany>>& GetCompanies() const { return m_Companies; }

    // ---- castle components (placed by the castle builder)
    std::vector<cServerBattleCastleComponentPlace> m_CastleComponents;
    const cServerBattleCastleComponentPlace* FindGarrisonComponent() const;
    // The castle's components are linked to the battle once it is built.
    void LinkCastleComponents() { m_bCastleLinked = true; }
    bool m_bCastleLinked = false;

    // ---- sides and participants
    int32_t GetOtherSide(int32_t player) const
    {
        return player == m_iAttackerPlayerID ? m_iDefenderPlayerID : m_iAttackerPlayerID;
    }

    int32_t m_iBattleID;
    int32_t m_iStartTick;
    int32_t m_iAttackerPlayerID;
    int32_t m_iDefenderPlayerID;
    RandomGenerator m_Random;
    int32_t m_iTicksRun = 0;
    // The next (older) battle of the server game's list; the list owns the battles.
    cServerBattle* m_pNext = nullptr;
    // Destroyed while the server tick walked the list: no longer ticked or found,
    // unlinked and deleted once the walk is over.
    bool m_bEnded = false;

    // ---- the battle grid: owned, null until a builder of the message system
    // stores one (cMessageSystem::BuildBattleGrid, BuildBattleGridFromCombatMap)
    cBattleGrid* GetBattleGrid() const { return m_pBattleGrid.get(); }
    void SetBattleGrid(std::unique_ptr<cBattleGrid> pGrid) { m_pBattleGrid = std::move(pGrid); }
    std::unique_ptr<cBattleGrid> m_pBattleGrid;
    int32_t m_iSiegeTimerBaseTick = 0;
    uint8_t m_Presence[kMaxPlayers] = {};
    int32_t m_iCastleOwner = -1;
    float m_BattleRect[4] = {0.0f, 0.0f, 1536.0f, 1536.0f};
    bool m_bStarted = false;
    // The combat's kind (0 open field, 1 castle, 2 fief, 3 city); -1 for none.
    int32_t m_iBattleType = -1;
    int32_t m_iWinner = -1;
    int32_t m_iLoser = -1;
    int32_t m_iConcedingPlayer = -1;

private:
    void Queue(int32_t kind, int32_t player, int32_t tick);
    void ApplyControlEvents(int32_t now);
    void DecideWinner();
    // The decision without a fighting company: the summed strength of each
    // side's armies in the combat.
    int32_t StrongerSide() const;

    std::vector<sControlEvent> m_ControlEvents;   // in the order they apply
    std::vector<std::unique_ptr<cServerBattleCompany>> m_Companies;   // in the order they were added
    int32_t m_iNextCompanyID = 0;
};

/*
 * Advances the running game tick by tick, owns the open battles as a linked list and settles who
 * has won. A full tick runs the message system before the battles, and both parts are timed from
 * one shared stamp, so stamping and timing calls must keep their order. m_bWalkingBattles ties
 * ticking to deletion: while it is set, DestroyServerBattle only marks a battle, and
 * DeleteEndedBattles frees it afterwards. The registry pointers set by PublishRegistries are
 * cleared by the destructor only where they still point at this game.
 */
#include "resource/cServerGame.h"

#include "battle/cAutoDeploymentManager.h"
#include "battle/cServerBattle.h"
#include "core/ByteStream.h"
#include "core/cFrameTimer.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

cServerResourceBattleSystem* g_pResourceBattleSystem = nullptr;
cServerArmyList* g_pServerArmyList = nullptr;
cServerParcelTable* g_pServerParcelTable = nullptr;
cServerShipList* g_pServerShipList = nullptr;
cServerResourceRansomSystem* g_pServerResourceRansomSystem = nullptr;
cMercenarySystem* g_pMercenarySystem = nullptr;

namespace
{
// The frame timer's stamp slot of the server tick.
constexpr int32_t kServerTickStampSlot = 19;
// The game clock's timing slots.
constexpr int32_t kResourceLevelTiming = 0;
constexpr int32_t kCombatTiming = 1;

void StampServerTick()
{
    cFrameTimer& timer = cFrameTimer::Instance();
    timer.m_aStamps[kServerTickStampSlot] = timer.ReadCounter();
}

// The milliseconds since the stamp into the clock's timing slot; with bRestamp
// a new stamp is taken.
void AddServerTickTiming(int32_t iSlot, bool bRestamp)
{
    // The stamp slot is shared by all timings here. Without a restamp, a second reading would
    // count this span again.
    cFrameTimer& timer = cFrameTimer::Instance();
    gGame.m_Clock.AddTiming(iSlot, double(timer.ElapsedMs(kServerTickStampSlot)));
    if (bRestamp)
        StampServerTick();
}
}  // namespace

cServerGame::cServerGame()
    : m_pResourceLevel(std::make_unique<cServerResourceLevel>()),
      m_pAutoDeploymentManager(std::make_unique<cAutoDeploymentManager>())
{
}

void cServerGame::PublishRegistries()
{
    // These pointers reach into m_pResourceLevel without owning it, so they hold only as long as
    // that object is neither destroyed nor replaced.
    g_pServerParcelTable = &m_pResourceLevel->m_Parcels;
    g_pServerArmyList = &m_pResourceLevel->m_Armies;
    g_pResourceBattleSystem = m_pResourceLevel->m_pBattleSystem.get();
    g_pServerShipList = &m_pResourceLevel->m_Ships;
    // The one cultivation system of the program, kept to the program's end.
    static cCultivationSystem* const s_pCultivation = new cCultivationSystem;
    // A cultivation system that was installed earlier is kept.
    if (!g_pCultivationSystem)
        g_pCultivationSystem = s_pCultivation;
}

cServerGame::~cServerGame()
{
    // The battles go while the resource level still exists, since members are destroyed only after
    // this body.
    Reset();
    if (g_pServerParcelTable == &m_pResourceLevel->m_Parcels)
        g_pServerParcelTable = nullptr;
    if (g_pServerArmyList == &m_pResourceLevel->m_Armies)
        g_pServerArmyList = nullptr;
    if (g_pResourceBattleSystem == m_pResourceLevel->m_pBattleSystem.get())
        g_pResourceBattleSystem = nullptr;
    if (g_pServerShipList == &m_pResourceLevel->m_Ships)
        g_pServerShipList = nullptr;
}

cServerGame& GetServerGame()
{
    static cServerGame s_Game;
    // The comma expression runs PublishRegistries once, on the first call and after s_Game is
    // built; the bool exists only to carry that one-time step.
    static const bool s_bPublished = (s_Game.PublishRegistries(), true);
    (void)s_bPublished;
    return s_Game;
}

// ---------------------------------------------------------------------------
// Ticks

void cServerGame::ServerTick()
{
    // Stamped before the entity registry ticks, so slot 0 includes that work as well as the
    // message system's.
    StampServerTick();
    GetEntityRegistry().Tick(float(gGame.m_Clock.m_dSecondsPerTick));
    gGame.m_User.m_bBattleRequestPending = 0;
    if (GetScriptInterface().IsSimulationPaused())
        return;
    gGame.GetMessageSystem()->ServerTick();
    AddServerTickTiming(kResourceLevelTiming, true);

    // The next battle is read after the current one's tick; one destroyed
    // meanwhile stays linked (marked ended) until the walk is over.
    m_bWalkingBattles = true;
    // Reading p->m_pNext after p->Tick() works even if that tick destroyed p, because the deletion
    // waits. A battle added during the walk goes in at the head, behind p, and is first ticked by
    // a later call.
    for (cServerBattle* p = m_pBattleList; p; p = p->m_pNext)
        if (!p->m_bEnded)
            p->Tick();
    m_bWalkingBattles = false;
    DeleteEndedBattles();

    AddServerTickTiming(kCombatTiming, false);
    ++m_iTick;
}

void cServerGame::ClientTick()
{
    StampServerTick();
    gGame.GetMessageSystem()->ServerTick();
    AddServerTickTiming(kResourceLevelTiming, false);
    ++m_iTick;
}

void cServerGame::TickBattle(int32_t iBattleID)
{
    StampServerTick();
    if (cServerBattle* p = GetServerBattle(iBattleID))
    {
        // The flag is needed for a single battle too: one destroyed from inside its own Tick must
        // outlive that call.
        m_bWalkingBattles = true;
        p->Tick();
        m_bWalkingBattles = false;
        DeleteEndedBattles();
    }
    AddServerTickTiming(kCombatTiming, false);
    ++m_iTick;
}

// ---------------------------------------------------------------------------
// Battles

cServerBattle* cServerGame::CreateServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t,
                                               int32_t, int32_t iAttackerPlayerID, int32_t, int32_t iDefenderPlayerID,
                                               int32_t)
{
    return AddServerBattle(
        std::make_unique<cServerBattle>(iBattleID, iStartTick, iSeed, iAttackerPlayerID, iDefenderPlayerID));
}

cServerBattle* cServerGame::AddServerBattle(std::unique_ptr<cServerBattle> pBattle)
{
    if (!pBattle)
        return nullptr;
    cServerBattle* p = pBattle.release();
    // Duplicate IDs are not checked for; of two battles with the same ID, GetServerBattle finds
    // the newer one.
    p->m_pNext = m_pBattleList;
    m_pBattleList = p;
    return p;
}

void cServerGame::DestroyServerBattle(cServerBattle* pBattle)
{
    if (!pBattle)
        return;
    // pp addresses the link leading to the battle, either the list head or a predecessor's
    // m_pNext, so removing the first needs no special case. Only addresses are compared until a
    // match, so pBattle is not read unless it is in the list.
    cServerBattle** pp = &m_pBattleList;
    while (*pp && *pp != pBattle)
        pp = &(*pp)->m_pNext;
    if (!*pp)
        return;   // not ours: a battle is deleted only by the list that owns it
    if (m_bWalkingBattles)
    {
        pBattle->m_bEnded = true;
        return;
    }
    *pp = pBattle->m_pNext;
    delete pBattle;
}

void cServerGame::DeleteEndedBattles()
{
    cServerBattle** pp = &m_pBattleList;
    while (*pp)
    {
        cServerBattle* p = *pp;
        // After an unlink pp stays put, because that link now leads to the next battle. With A, B,
        // C and B ended, A's link is set to C and C is tested next.
        if (p->m_bEnded)
        {
            *pp = p->m_pNext;
            delete p;
        }
        else
            pp = &p->m_pNext;
    }
}

cServerBattle* cServerGame::GetServerBattle(int32_t iBattleID) const
{
    for (cServerBattle* p = m_pBattleList; p; p = p->m_pNext)
        if (p->m_iBattleID == iBattleID && !p->m_bEnded)
            return p;
    return nullptr;
}

void cServerGame::Reset()
{
    while (m_pBattleList)
    {
        cServerBattle* p = m_pBattleList;
        // The head moves on before the delete, so the list no longer leads to the battle being
        // destroyed.
        m_pBattleList = p->m_pNext;
        delete p;
    }
    m_bWalkingBattles = false;
    m_iTick = m_iClientAllowedTick = m_iServerAllowedTick = 0;
    m_iWinner = m_iVictoryCandidate = -1;
}

// ---------------------------------------------------------------------------
// End of the game

void cServerGame::CheckEndOfGame()
{
    cPlayerList& houses = gGame.m_PlayerList;
    cMessageSystem& messages = *gGame.GetMessageSystem();
    const auto declare = [&](int32_t iWinner, int32_t iEndCode) {
        // Set before the message goes out, so IsDecided already answers true to anything the
        // message sets off.
        m_iWinner = iWinner;
        if (cPlayer* p = houses.GetPlayer(iWinner))
            p->SetVictorious();
        messages.GameServerMessageGameEnd(iWinner, iEndCode);
    };

    if (const int32_t winner = houses.CheckVictoryConditions(); winner != -1)
    {
        declare(winner, 0);
        return;
    }
    if (!messages.IsMultiplayer())
        return;
    // Multiplayer is settled over several calls. As long as GetLastHumanHouse gives -1, each call
    // ends here; the call that finds a candidate only asks it, and the checks further down start
    // with the next call.
    if (m_iVictoryCandidate == -1)
    {
        // The last human house is asked whether it claims victory; its answer
        // comes as a request.
        if (const int32_t human = houses.GetLastHumanHouse(); human != -1)
        {
            // Stored before the question is sent, because ProcessMessagePendingPlayer takes a yes
            // only from the stored candidate.
            m_iVictoryCandidate = human;
            messages.GameServerMessageGameCallback53(human);
        }
        return;
    }
    if (const int32_t last = houses.GetLastHouseStanding(); last != -1)
    {
        declare(last, 2);
        return;
    }
    const cPlayer* candidate = houses.GetPlayer(m_iVictoryCandidate);
    // A candidate that is missing, computer-run or out of the game is not waited for, and the
    // first active house wins instead. One still in play leaves the game open until it answers or
    // another check decides.
    if (!candidate || (candidate->m_uFlags & (cPlayer::FLAG_COMPUTER | cPlayer::FLAG_OUT_OF_GAME)))
    {
        const int32_t first = houses.GetFirstActiveHouse();
        if (first == -1)
            return;
        houses.EndGame(first, 4);
        declare(first, 2);
    }
}

// ---------------------------------------------------------------------------
// "GameServer"

void cServerGame::Save(cByteWriter& out) const
{
    // The order is the format: Load assigns the six values by position, v[0] to v[5].
    out.WriteS32(m_iTicksPerSecond);
    out.WriteS32(m_iWinner);
    out.WriteS32(m_iTick);
    out.WriteS32(m_iClientAllowedTick);
    out.WriteS32(m_iServerAllowedTick);
    out.WriteS32(m_iVictoryCandidate);
}

bool cServerGame::Load(cByteReader& in, int32_t iVersion)
{
    // Reading into local defaults keeps the fields untouched until every check has passed. A
    // version 0 body of 15 and -1 fills v[0] and v[1] only, which gives an undecided game at tick
    // 0.
    int32_t v[6] = {kTicksPerSecond, -1, 0, 0, 0, -1};
    const int32_t n = iVersion >= 1 ? 6 : 2;
    for (int32_t i = 0; i < n; ++i)
        if (!in.ReadS32(v[i]))
            return false;
    // Every tick and second conversion of the game relies on 15 ticks a second;
    // the winner and the candidate are player IDs or -1.
    const auto isHouse = [](int32_t id) { return id >= -1 && id < cPlayerList::kMaxPlayers; };
    if (v[0] != kTicksPerSecond || !isHouse(v[1]) || !isHouse(v[5]))
        return false;
    m_iTicksPerSecond = v[0];
    m_iWinner = v[1];
    m_iTick = v[2];
    m_iClientAllowedTick = v[3];
    m_iServerAllowedTick = v[4];
    m_iVictoryCandidate = v[5];
    return true;
}

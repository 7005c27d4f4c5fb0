#include "battle/cServerBattle.h"

#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"

namespace
{
// The time a besieger keeps up a siege without casualties before it withdraws.
constexpr int32_t kSecondsUntilSiegerWithdraws = 240;

int32_t CurrentTick() { return GetServerGame().m_iTick; }
}  // namespace

cServerBattle::cServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t iAttackerPlayerID,
                             int32_t iDefenderPlayerID)
    : m_iBattleID(iBattleID),
      m_iStartTick(iStartTick),
      m_iAttackerPlayerID(iAttackerPlayerID),
      m_iDefenderPlayerID(iDefenderPlayerID),
      m_Random(int32_t(uint32_t(iSeed) + 2u)),
      m_iSiegeTimerBaseTick(iStartTick)
{
}

cServerBattle::~cServerBattle()
{
    ArmiesLog(u"\t\tcServerBattle::~cServerBattle - Start m_iID = %d\n", m_iBattleID);
    m_Companies.clear();
    m_ControlEvents.clear();
    ArmiesLog(u"\t\tcServerBattle::~cServerBattle - End\n");
}

void cServerBattle::RestartSiegeTimer() { m_iSiegeTimerBaseTick = CurrentTick(); }

void cServerBattle::Queue(int32_t kind, int32_t player, int32_t tick)
{
    for (const sControlEvent& e : m_ControlEvents)
        if (e.kind == kind && e.player == player && e.tick == tick)
            return;
    // Past every event that sorts at or before the new one.
    auto at = m_ControlEvents.begin();
    while (at != m_ControlEvents.end() && at->tick <= tick && at->kind <= kind && at->player <= player)
        ++at;
    m_ControlEvents.insert(at, sControlEvent{kind, player, tick});
}

void cServerBattle::ApplyControlEvents(int32_t now)
{
    while (!m_ControlEvents.empty() && m_ControlEvents.front().tick <= now)
    {
        const sControlEvent e = m_ControlEvents.front();
        m_ControlEvents.erase(m_ControlEvents.begin());
        switch (e.kind)
        {
        case EVENT_WITHDRAW:
            Withdraw(e.player);
            break;
        case EVENT_SURRENDER:
            Concede(e.player, cServerBattleCompany::STATE_SURRENDERED);
            break;
        case EVENT_PLAYER_ENTERS:
        case EVENT_PLAYER_EXITS:
            if (e.player >= 0 && e.player < kMaxPlayers)
                m_Presence[e.player] = e.kind == EVENT_PLAYER_ENTERS ? 1 : 0;
            break;
        default:
            break;
        }
    }
}

void cServerBattle::Withdraw(int32_t player)
{
    if (m_iWinner == -1 && m_iLoser == -1)
        Concede(player, player == m_iCastleOwner ? cServerBattleCompany::STATE_SURRENDERED
                                                 : cServerBattleCompany::STATE_WITHDRAWN);
}

void cServerBattle::Concede(int32_t player, int32_t state)
{
    if (m_iWinner != -1 || m_iLoser != -1)
        return;
    m_iConcedingPlayer = player;
    for (const auto& c : m_Companies)
        if (c->m_iPlayerID == player && c->m_iState != cServerBattleCompany::STATE_WITHDRAWN &&
            c->m_iState != cServerBattleCompany::STATE_SURRENDERED)
            c->m_iState = state;
    m_iLoser = player;
    for (const auto& c : m_Companies)
        if (c->m_iPlayerID != player)
        {
            m_iWinner = c->m_iPlayerID;
            return;
        }
    // No company of another player: the other side of the battle.
    m_iWinner = GetOtherSide(player);
}

cServerBattleCompany* cServerBattle::AddCompany(int32_t player)
{
    m_Companies.push_back(std::make_unique<cServerBattleCompany>());
    cServerBattleCompany* c = m_Companies.back().get();
    c->m_iID = m_iNextCompanyID++;
    c->m_iPlayerID = player;
    return c;
}

cServerBattleCompany* cServerBattle::FindCompany(int32_t id) const
{
    for (const auto& c : m_Companies)
        if (c->m_iID == id)
            return c.get();
    return nullptr;
}

const cServerBattleCastleComponentPlace* cServerBattle::FindGarrisonComponent() const
{
    for (const cServerBattleCastleComponentPlace& c : m_CastleComponents)
        if (c.m_bGarrison)
            return &c;
    return nullptr;
}

int32_t cServerBattle::StrongerSide() const
{
    float strength[2] = {0.0f, 0.0f};
    const cServerResourceBattleData* combat =
        g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(m_iBattleID) : nullptr;
    if (combat)
        for (const cServerResourceArmyData* army : combat->m_Armies)
        {
            if (army && army->m_iOwnerPlayerId == m_iAttackerPlayerID)
                strength[0] += army->GetStrength();
            else if (army && army->m_iOwnerPlayerId == m_iDefenderPlayerID)
                strength[1] += army->GetStrength();
        }
    return strength[0] > strength[1] ? m_iAttackerPlayerID : m_iDefenderPlayerID;
}

void cServerBattle::DecideWinner()
{
    // Fighting companies: men, not given up, troops rather than engines.
    int32_t firstOwner = -1;
    bool oneSideLeft = true;
    for (const auto& c : m_Companies)
    {
        if (c->m_iMen < 1 || c->m_iState == cServerBattleCompany::STATE_WITHDRAWN ||
            c->m_iState == cServerBattleCompany::STATE_SURRENDERED ||
            c->m_iBasicType >= cServerBattleCompany::kFirstNonFightingType)
            continue;
        if (firstOwner == -1)
            firstOwner = c->m_iPlayerID;
        else if (c->m_iPlayerID != firstOwner)
            oneSideLeft = false;
    }
    if (!oneSideLeft)
        return;
    if (firstOwner == -1)
        firstOwner = m_Companies.empty() ? StrongerSide() : m_Companies.front()->m_iPlayerID;
    m_iWinner = firstOwner;
}

void cServerBattle::Tick()
{
    const int32_t now = CurrentTick();
    if (now < m_iStartTick || m_iWinner != -1)
        return;
    ++m_iTicksRun;
    if (!m_bStarted)
    {
        m_bStarted = true;
        m_iSiegeTimerBaseTick = now;
    }
    if (m_iCastleOwner != -1 &&
        now == m_iSiegeTimerBaseTick + cServerGame::kTicksPerSecond * kSecondsUntilSiegerWithdraws)
        Withdraw(GetOtherSide(m_iCastleOwner));
    ApplyControlEvents(now);
    if (m_iWinner == -1)
        DecideWinner();
    if (m_iWinner != -1 && m_iLoser == -1)
    {
        for (const auto& c : m_Companies)
            if (c->m_iPlayerID != m_iWinner)
            {
                m_iLoser = c->m_iPlayerID;
                break;
            }
        if (m_iLoser == -1)
            m_iLoser = GetOtherSide(m_iWinner);
    }
}

/*
 * Runs one battle on the game's global tick, from its start tick until a winner is known. Each
 * running tick applies due control events, updates the AI managers, ticks companies and then
 * objects, resolves unit movement, and settles winner and loser on the way. Companies are owned by
 * m_Companies, while objects hang on a master list that deletes them, with units and castle
 * components threaded on a second list as well. Withdrawals, surrenders, the siege timer, scenario
 * goals and the count of fighting companies all end in m_iWinner and m_iLoser, where -1 means
 * undecided. The order of the steps matters, because the machines of a network game log a state
 * hash each tick to be compared.
 */
#include "battle/cServerBattle.h"

#include <cmath>

#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleControlEventQueue.h"
#include "battle/cBattleTuning.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cServerBattleStateHash.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGame.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "net/NetWireGame.h"
#include "net/NetWireVassal.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

// Carries a scenario's result between the end of the battle and the client's display: the server
// side fills it, and the waiting branch of Tick consumes it on a machine that is not the server.
cBattleScenarioResults g_BattleScenarioResults;

namespace
{
int32_t CurrentTick() { return GetServerGame().m_iTick; }
int32_t Ticks(int32_t seconds) { return cServerGame::kTicksPerSecond * seconds; }

bool InBattleScenario() { return gScenarioType == eScenarioType_Battle; }
bool CombatDebugOn() { return (gGame.m_uFlags & GAME_FLAG_DEBUG_COMBAT) != 0; }

const cPlayer* Player(int32_t id) { return GetPlayerList().GetPlayer(id); }
bool IsComputer(int32_t id)
{
    const cPlayer* p = Player(id);
    return p && p->IsComputerControlled();
}

bool IsFighting(const cServerBattleCompany& c)
{
    // A company needs at least one unit, must not have given up, and must be of a fighting type.
    // Castle weapons lie at or above kFirstNonFightingType, so cauldrons left standing do not keep
    // a side in the battle.
    return c.m_iUnitCount >= 1 && c.m_iState != cServerBattleCompany::STATE_WITHDRAWN &&
           c.m_iState != cServerBattleCompany::STATE_SURRENDERED &&
           c.m_iBasicType < cServerBattleCompany::kFirstNonFightingType;
}

bool IsServerSide()
{
    const cMessageSystem* messages = gGame.GetMessageSystem();
    // Without a message system the machine counts as the server, so a local game runs the server
    // branches too.
    return !messages || messages->IsServer();
}
bool IsNetworkGame()
{
    const cMessageSystem* messages = gGame.GetMessageSystem();
    return messages && messages->IsMultiplayer();
}

// Unlinks the object from a singly linked list through the given link.
template <class T>
void Unlink(T*& head, const cServerBattleGameObject* object, T* T::*link)
{
    // The walk holds the address of the link rather than the node, so removing the head needs no
    // special case. An object that is not in the list leaves everything unchanged.
    for (T** pp = &head; *pp; pp = &((*pp)->*link))
        if (*pp == object)
        {
            T* found = *pp;
            *pp = found->*link;
            // The removed node's link is cleared so that it no longer points into a list it has
            // left.
            found->*link = nullptr;
            return;
        }
}
template <class T>
bool Contains(const T* head, const cServerBattleGameObject* object, T* T::*link)
{
    for (const T* o = head; o; o = o->*link)
        if (o == object)
            return true;
    return false;
}
}  // namespace

void cBattleScenarioResults::Fill()
{
    const cPlayerList& players = GetPlayerList();
    m_iCount = 0;
    // Stops at the end of the player list or at kMaxRecords, whichever comes first, so the record
    // array is never overrun.
    for (int32_t i = 0; i < players.GetCount() && m_iCount < kMaxRecords; ++i)
    {
        cBattleStatRecord& r = m_Records[m_iCount++];
        r.m_iPlayerIndex = i;
        const cPlayer* p = players.GetPlayer(i);
        // A missing player still takes a record, filled with zeros, so record positions keep
        // matching player indices.
        for (int32_t s = 0; s < cPlayer::kBattleStatCount; ++s)
            r.m_Stats[s] = p ? p->GetBattleStat(s) : 0;
    }
}

// The seed is offset in unsigned arithmetic because signed overflow is undefined; a seed near the
// top of the range simply wraps. Machines must pass the same seed to draw the same random numbers.
cServerBattle::cServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t iAttackerPlayerID,
                             int32_t iDefenderPlayerID)
    : m_iBattleID(iBattleID),
      m_iStartTick(iStartTick),
      m_iAttackerPlayerID(iAttackerPlayerID),
      m_iDefenderPlayerID(iDefenderPlayerID),
      m_Random(int32_t(uint32_t(iSeed) + 2u)),
      m_iSiegeTimerBaseTick(iStartTick),
      m_pControlEvents(std::make_unique<cBattleControlEventQueue>(this)),
      m_pOrderPool(std::make_unique<cServerBattleOrderPool>())
{
    if (IsNetworkGame())
        LogBattleOpening(iBattleID, CurrentTick(), iStartTick, iSeed);
}

cServerBattle::~cServerBattle()
{
    ArmiesLog(u"\t\tcServerBattle::~cServerBattle - Start m_iID = %d\n", m_iBattleID);
    // Companies go before objects: DeleteAllCompanies walks the unit list to clear each unit's
    // company pointer, which needs the units still alive.
    DeleteAllCompanies();
    DeleteAllObjects();
    m_pOrderPool.reset();
    for (cBattleBehaviorManager*& manager : m_pBehaviorManagers)
    {
        delete manager;
        manager = nullptr;
    }
    m_pBattleGrid.reset();
    m_pControlEvents.reset();
    m_TargetingMatrix.clear();
    m_TargetedCounts.clear();
    ArmiesLog(u"\t\tcServerBattle::~cServerBattle - End\n");
}

void cServerBattle::RestartSiegeTimer() { m_iSiegeTimerBaseTick = CurrentTick(); }

// ---------------------------------------------------------------------------
// control events

void cServerBattle::Queue(int32_t kind, int32_t player, int32_t tick)
{
    // An identical event, with the same kind, player and tick, is queued once, so repeated
    // requests do not act twice.
    if (!m_pControlEvents->Find(kind, player, tick))
        m_pControlEvents->Insert(kind, player, tick);
}

std::vector<cServerBattle::sControlEvent> cServerBattle::GetControlEvents() const
{
    std::vector<sControlEvent> events;
    for (const cBattleControlEvent* e = m_pControlEvents->GetHead(); e; e = e->m_pNext)
        events.push_back(sControlEvent{e->m_iKind, e->m_iPlayerID, e->m_iTick});
    return events;
}

void cServerBattle::ApplyControlEvents(int32_t now)
{
    // The head is read again on every turn, because handling an event may change the queue.
    // Stopping at the first future event relies on the queue being sorted by tick: with events at
    // 100 and 105 and now at 102, the first is applied and the second stays.
    while (const cBattleControlEvent* head = m_pControlEvents->GetHead())
    {
        if (head->m_iTick > now)
            break;
        int32_t kind = 0, player = -1, tick = 0;
        // The event is copied out and removed before its handler runs; head must not be used after
        // this line.
        m_pControlEvents->PopFront(kind, player, tick);
        switch (kind)
        {
        case EVENT_WITHDRAW:
            Withdraw(player);
            break;
        case EVENT_SURRENDER:
            Concede(player, cServerBattleCompany::STATE_SURRENDERED);
            break;
        case EVENT_PLAYER_ENTERS:
            OnPlayerEnters(player);
            break;
        case EVENT_PLAYER_EXITS:
            OnPlayerExits(player);
            break;
        default:
            break;
        }
    }
}

void cServerBattle::OnPlayerEnters(int32_t player)
{
    // Presence is recorded for any player number in range, also for someone who commands neither
    // side. The grace period and AI changes below concern the two sides alone.
    if (player >= 0 && player < kMaxPlayers)
        m_Presence[player] = 1;
    if (!IsSide(player))
        return;
    // A returning player takes his side back from the AI at once. If no AI holds it, the first
    // entry moves the grace period's end to a delay counted from now, and later entries leave it
    // alone.
    if (GetBehaviorManager(player))
        ShutDownAI(player);
    else if (m_bFirstGracePeriodPending)
    {
        m_bFirstGracePeriodPending = false;
        m_iGracePeriodEndTick = CurrentTick() + Ticks(g_BattleTuning.m_iSecondsBeforeAIAfterPlayerEnters);
    }
}

void cServerBattle::OnPlayerExits(int32_t player)
{
    if (player >= 0 && player < kMaxPlayers)
        m_Presence[player] = 0;
    // Each exit of a side's player sets the deadline anew. The AI takes over when it passes,
    // unless the player is back by then, since EndGracePeriod checks presence again.
    if (IsSide(player))
        m_iGracePeriodEndTick = CurrentTick() + Ticks(g_BattleTuning.m_iSecondsBeforeAIAfterPlayerExits);
}

void cServerBattle::OnPlayerLeftBattle(int32_t player)
{
    // The exit goes through the event queue with a delay instead of acting here, so that it is
    // applied at a set tick. A side already run by the AI has nothing to hand over.
    if (IsSide(player) && !GetBehaviorManager(player))
        QueuePlayerPresence(player, false, CurrentTick() + kControlDelayTicks);
}

void cServerBattle::MarkHumanSidesPresent()
{
    for (const int32_t side : {m_iAttackerPlayerID, m_iDefenderPlayerID})
        if (side >= 0 && side < kMaxPlayers && Player(side) && !IsComputer(side))
            m_Presence[side] = 1;
}

// ---------------------------------------------------------------------------
// giving up

void cServerBattle::Withdraw(int32_t player)
{
    // A castle owner has nowhere to withdraw to within this rule: his companies surrender, while
    // any other player's companies withdraw. Once either result is set the request is ignored.
    if (m_iWinner == -1 && m_iLoser == -1)
        Concede(player, player == m_iCastleOwner ? cServerBattleCompany::STATE_SURRENDERED
                                                 : cServerBattleCompany::STATE_WITHDRAWN);
}

void cServerBattle::Concede(int32_t player, int32_t state)
{
    if (m_iWinner != -1 || m_iLoser != -1)
        return;
    // The conceding player is stored before the companies change state, so it is already known
    // while SetState runs.
    m_iConcedingPlayer = player;
    // A company already withdrawing or surrendered keeps its state.
    for (const auto& c : m_Companies)
        if (c->m_iPlayerID == player)
            c->SetState(state);
    m_iLoser = player;
    // The winner is the owner of the first company, newest first, that is not the conceding
    // player's, whatever state that company is in.
    for (const auto& c : m_Companies)
        if (c->m_iPlayerID != player)
        {
            m_iWinner = c->m_iPlayerID;
            return;
        }
    // No company of another player: the other side of the battle.
    m_iWinner = GetOtherSide(player);
}

// ---------------------------------------------------------------------------
// orders and the battle AI

void cServerBattle::OnOrderGiven(int32_t player, const cServerBattleOrder* order)
{
    const int32_t kind = order ? order->GetPoolList() : -1;
    // Attack orders alone end the grace period; a null order gives kind -1 and other orders leave
    // the wait running.
    if (kind != cServerBattleOrderAttackCompany::kPoolList && kind != cServerBattleOrderAttackObject::kPoolList)
        return;
    if (m_iGracePeriodEndTick == -1)
        return;
    m_iGracePeriodEndTick = -1;
    m_bFirstGracePeriodPending = false;
    // Any player who is not the attacker is treated as fighting against the attacker. The opposing
    // side gets an AI right away if its player is absent, so an attack is not met by an idle side.
    const int32_t other = player == m_iAttackerPlayerID ? m_iDefenderPlayerID : m_iAttackerPlayerID;
    if (other >= 0 && other < kMaxPlayers && !m_Presence[other] && !GetBehaviorManager(other))
        CreateAI(other);
}

void cServerBattle::SetAIDisabled(bool disabled)
{
    // Running managers are stopped but kept, so GetBehaviorManager still finds them afterwards.
    if (disabled)
        for (cBattleBehaviorManager* manager : m_pBehaviorManagers)
            if (manager)
                manager->Stop();
    m_bAIDisabled = disabled;
}

void cServerBattle::CreateAI(int32_t player)
{
    if (player < 0 || player >= kMaxPlayers)
        return;
    // An existing manager is replaced, not reused. Deleting null is harmless, so the first
    // creation needs no test.
    delete m_pBehaviorManagers[player];
    m_pBehaviorManagers[player] = new cBattleBehaviorManager(player, this);
}

void cServerBattle::ShutDownAI(int32_t player)
{
    cBattleBehaviorManager* manager = GetBehaviorManager(player);
    if (!manager)
        return;
    // The manager is shut down while it is still registered, and its slot is cleared after
    // deletion so that the tick's loop skips it.
    manager->ShutDown();
    delete manager;
    m_pBehaviorManagers[player] = nullptr;
    // With the manager gone, its companies must not go on waiting for their battalion.
    for (const auto& c : m_Companies)
        if (c->m_iPlayerID == player)
            c->m_bWaitForBattalion = false;
}

void cServerBattle::StartAI()
{
    // In a battle scenario each computer player in the game gets an AI at once, and no grace
    // period is set. Several companies of one player still make one manager, because the slot is
    // checked each time.
    if (InBattleScenario())
    {
        for (const auto& c : m_Companies)
        {
            const cPlayer* p = Player(c->m_iPlayerID);
            if (!GetBehaviorManager(c->m_iPlayerID) && p && p->IsComputerControlled() && p->IsInGame())
                CreateAI(c->m_iPlayerID);
        }
        return;
    }
    // One company not led by a computer is enough to hold back the AI for the whole battle. A
    // player that cannot be found counts as such, since IsComputer is false for him.
    for (const auto& c : m_Companies)
        if (!IsComputer(c->m_iPlayerID))
        {
            // A player commands a side: the AI waits (step 7 of the tick starts it).
            m_iGracePeriodEndTick = m_iStartTick + Ticks(g_BattleTuning.m_iSecondsBeforeAIAfterStart);
            return;
        }
    for (const auto& c : m_Companies)
        if (!GetBehaviorManager(c->m_iPlayerID))
            CreateAI(c->m_iPlayerID);
}

void cServerBattle::EndGracePeriod(int32_t now)
{
    // Computer sides and sides whose player is absent get an AI; a present player keeps command of
    // his side.
    for (const int32_t side : {m_iAttackerPlayerID, m_iDefenderPlayerID})
        if ((IsComputer(side) || !IsPlayerPresent(side)) && !GetBehaviorManager(side))
            CreateAI(side);
    m_iGracePeriodEndTick = -1;
    m_bFirstGracePeriodPending = false;
    // The siege timer restarts here, so time spent in the grace period is not counted against the
    // besieger.
    m_iSiegeTimerBaseTick = now;
}

// ---------------------------------------------------------------------------
// companies and objects

cServerBattleCompany* cServerBattle::AddCompany(int32_t player)
{
    // The list is newest first: the tick, the victory count and the movement
    // walk it in that order on every machine.
    auto company = std::make_unique<cServerBattleCompany>(m_iNextCompanyID++, player, this);
    // The link to the old head must be read before the insert shifts the vector. The
    // m_pNextCompany chain then follows the vector's order, newest first. The company's ID was
    // taken by post-increment, so m_iNextCompanyID is already one above it, which is the size
    // GrowTargeting needs.
    company->m_pNextCompany = m_Companies.empty() ? nullptr : m_Companies.front().get();
    m_Companies.insert(m_Companies.begin(), std::move(company));
    cServerBattleCompany* c = m_Companies.front().get();
    gGame.m_MainLog.Printf(u"cServerBattle #%d - adding company %d\n", m_iBattleID, c->m_iCompanyID);
    // Every company brings its orders' worth to the pool.
    m_pOrderPool->Prefill(1);
    // A company joining a running battle gets its row and column of targets.
    if (m_bStarted)
        GrowTargeting(m_iNextCompanyID);
    return c;
}

cServerBattleCompany* cServerBattle::FindCompany(int32_t id) const
{
    for (const auto& c : m_Companies)
        if (c->m_iCompanyID == id)
            return c.get();
    return nullptr;
}

void cServerBattle::DeleteAllCompanies()
{
    // Units outlive their companies, so their back pointers are cleared before the companies are
    // freed.
    for (cServerBattleUnit* u = m_pUnitList; u; u = u->m_pNextUnit)
        u->m_pServerCompany = nullptr;
    m_OverlapList.clear();
    m_pOverlapCompany = nullptr;
    m_Companies.clear();
}

void cServerBattle::AddObjectToMasterList(cServerBattleGameObject* object)
{
    if (!object)
        return;
    // An ID of -1 means none has been given; an object that arrives with an ID keeps it and does
    // not advance the counter.
    if (object->m_iObjectID == -1)
        object->m_iObjectID = m_iNextObjectID++;
    object->m_pNextObject = m_pMasterList;
    m_pMasterList = object;
    if (CombatDebugOn())
        LogPrintf(u"Combat_debug.txt", u"a",
                  u"cServerBattle::AddObjectToMasterList : iServerBattleID = %d iObjectID = %d \n", m_iBattleID,
                  object->m_iObjectID);
}

void cServerBattle::RemoveFromMasterList(cServerBattleGameObject* object)
{
    Unlink(m_pMasterList, object, &cServerBattleGameObject::m_pNextObject);
}

cServerBattleGameObject* cServerBattle::FindObject(int32_t id) const
{
    for (cServerBattleGameObject* o = m_pMasterList; o; o = o->m_pNextObject)
        if (o->m_iObjectID == id)
            return o;
    return nullptr;
}

void cServerBattle::AddUnit(cServerBattleUnit* unit)
{
    if (!unit)
        return;
    unit->m_pNextUnit = m_pUnitList;
    m_pUnitList = unit;
}

void cServerBattle::RemoveUnit(cServerBattleUnit* unit)
{
    Unlink(m_pUnitList, unit, &cServerBattleUnit::m_pNextUnit);
}

void cServerBattle::AddCastleComponent(cServerBattleCastleComponent* component)
{
    if (!component)
        return;
    component->m_pNextComponent = m_pCastleComponentList;
    m_pCastleComponentList = component;
}

void cServerBattle::RemoveCastleComponent(cServerBattleCastleComponent* component)
{
    Unlink(m_pCastleComponentList, component, &cServerBattleCastleComponent::m_pNextComponent);
}

// Takes ownership of the object and deletes it, after undoing each tie that would otherwise
// dangle: company count, formation, company list, unit or component list, and master list.
void cServerBattle::RemoveObject(cServerBattleGameObject* object)
{
    if (!object)
        return;
    // A standing unit takes its man out of its company.
    if (cServerBattleUnit* unit = object->AsUnit())
    {
        if (cServerBattleCompany* c = unit->m_pServerCompany)
        {
            // The count drops just for a living unit still in the unit list, so a dead man is not
            // subtracted here. For example, removing a living unit from a company of 20 leaves 19,
            // and removing a corpse leaves 20.
            if (unit->IsAlive() && Contains(m_pUnitList, object, &cServerBattleUnit::m_pNextUnit) &&
                c->m_iUnitCount > 0)
                --c->m_iUnitCount;
            // Not left behind in its company's list or formation, dead or alive.
            c->RemoveUnitFromFormation(unit);
            c->RemoveUnit(unit);
        }
        unit->m_pServerCompany = nullptr;
        // Destroyed objects leave the lists too: the object is deleted.
        RemoveUnit(unit);
    }
    if (cServerBattleCastleComponent* component = object->AsCastleComponent();
        component && Contains(m_pCastleComponentList, object, &cServerBattleCastleComponent::m_pNextComponent))
        RemoveCastleComponent(component);
    RemoveFromMasterList(object);
    delete object;
}

void cServerBattle::DeleteAllObjects()
{
    // The unit and component lists are dropped whole, since their members are freed through the
    // master list below. An object missing from the master list would not be deleted here.
    m_pUnitList = nullptr;
    m_pCastleComponentList = nullptr;
    while (cServerBattleGameObject* o = m_pMasterList)
    {
        // The head moves on before the delete, because the next pointer lives inside the object
        // being freed.
        m_pMasterList = o->m_pNextObject;
        delete o;
    }
}

cServerBattleCastleComponent* cServerBattle::FindContainerComponentAt(float radius, const float point[3]) const
{
    for (cServerBattleCastleComponent* c = m_pCastleComponentList; c; c = c->m_pNextComponent)
    {
        // Ladders are passed over even when in range, and the first match in list order is
        // returned, which need not be the nearest.
        if (c->m_iComponentKind != cServerBattleCastleComponent::kLadder && c->IsWithinRange(radius, point) &&
            c->m_bHasContainer)
            return c;
    }
    return nullptr;
}

bool cServerBattle::IsObjectUnderAttack(const cServerBattleGameObject* object) const
{
    for (const auto& c : m_Companies)
        if (c->m_iState == cServerBattleCompany::STATE_ATTACKING_OBJECT && c->m_pOrderObject == object)
            return true;
    return false;
}

void cServerBattle::AnnounceWallsBreached(const cServerBattleGameObject* component)
{
    if (!m_bWallsBreachedNewsPending)
        return;
    // The flag is cleared before the message goes out, so the news is announced at most once while
    // nothing sets it again.
    m_bWallsBreachedNewsPending = false;
    if (m_iCastleOwner == -1)
        return;
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageWallsBreached(m_iCastleOwner, m_iBattleID, component ? component->m_iObjectID : -1,
                                                 m_iCastleOwner == m_iAttackerPlayerID ? m_iDefenderPlayerID
                                                                                       : m_iAttackerPlayerID);
}

// ---------------------------------------------------------------------------
// the castle and the deployment zones

const cServerBattleCastleComponentPlace* cServerBattle::FindGarrisonComponent() const
{
    for (const cServerBattleCastleComponentPlace& c : m_CastleComponents)
        if (c.m_bGarrison)
            return &c;
    return nullptr;
}

void cServerBattle::SetDeploymentZones(int32_t w, int32_t h, int32_t type, int32_t side)
{
    // Flags are reset first, so a second call replaces the choice of zones instead of adding to
    // it.
    for (int32_t& usable : m_ZoneUsable)
        usable = 0;
    const auto use = [this](std::initializer_list<int32_t> zones) {
        for (const int32_t z : zones)
            m_ZoneUsable[z] = 1;
    };
    // Type 0 opens all eight zones, types 1 and 2 the four edges, and type 3 two neighbouring
    // edges picked by side. An unlisted type, or an unlisted side under type 3, leaves no zone
    // usable.
    if (type == 0)
        use({0, 1, 2, 3, 4, 5, 6, 7});
    else if (type == 1 || type == 2)
        use({0, 1, 2, 3});
    else if (type == 3)
        switch (side)
        {
        case 1: use({1, 2}); break;
        case 2: use({2, 3}); break;
        case 3: use({0, 1}); break;
        case 4: use({0, 3}); break;
        default: break;
        }
    const float W = float(w), H = float(h);
    // The depth of an edge zone. On a 128 by 128 field it is 32, so zone 0 has the corners
    // (96,32), (32,32), (32,0) and (96,0): the strip along y = 0 without the field's corners,
    // facing (0,1) into the field.
    const float c = w == 128 ? 32.0f : 64.0f;
    // Corners come as four x, y pairs, so the list must hold exactly eight numbers. The facing
    // points into the field, and the along vector runs at right angles to it.
    const auto set = [this](int32_t z, std::initializer_list<float> corners, float fx, float fy, float ax, float ay) {
        cBattleDeploymentZone& zone = m_DeploymentZones[z];
        auto it = corners.begin();
        for (auto& corner : zone.m_Corners)
        {
            corner[0] = *it++;
            corner[1] = *it++;
        }
        zone.m_Facing[0] = fx;
        zone.m_Facing[1] = fy;
        zone.m_Along[0] = ax;
        zone.m_Along[1] = ay;
    };
    set(0, {W - c, c, c, c, c, 0, W - c, 0}, 0, 1, -1, 0);
    set(1, {W - c, H - c, W - c, c, W, c, W, H - c}, -1, 0, 0, -1);
    set(2, {c, H - c, W - c, H - c, W - c, H, c, H}, 0, -1, 1, 0);
    set(3, {c, c, c, H - c, 0, H - c, 0, c}, 1, 0, 0, 1);
    // The diagonal zones are computed for type 0 alone; for other types their geometry is left as
    // it was, and they are not usable.
    if (type != 0)
        return;
    // Dividing by the root of two keeps the diagonal bands as deep as the edge zones. On a 256 by
    // 256 field c is 64 and d about 45.25, so zone 4 runs from (128,0) to (256,128) and reaches 64
    // inward, to (82.75,45.25). The value r gives the diagonal directions unit length.
    const float d = c / std::sqrt(2.0f), r = 0.70710677f;
    set(4, {W - d, d + H / 2, W / 2 - d, d, W / 2, 0, W, H / 2}, -r, r, -r, -r);
    set(5, {W / 2 - d, H - d, W - d, H / 2 - d, W, H / 2, W / 2, H}, -r, -r, r, -r);
    set(6, {d, H / 2 - d, d + W / 2, H - d, W / 2, H, 0, H / 2}, r, -r, r, r);
    set(7, {d + W / 2, d, d, d + H / 2, 0, H / 2, W / 2, 0}, r, r, -r, r);
}

// ---------------------------------------------------------------------------
// the targeting matrix

void cServerBattle::GrowTargeting(int32_t n)
{
    // The matrix never shrinks here, and a repeated size costs nothing.
    if (n <= m_iTargetingSize)
        return;
    std::vector<int32_t> grown(size_t(n) * size_t(n), 0);
    // Cells are copied one by one because the row length changes: growing from 2 to 3, the cell
    // for attacker 1 and target 0 moves from index 2 to index 3. Pointers handed out by
    // TargetingCell or TargetedCount must not be kept across a growth.
    for (int32_t a = 0; a < m_iTargetingSize; ++a)
        for (int32_t t = 0; t < m_iTargetingSize; ++t)
            grown[size_t(a) * n + t] = m_TargetingMatrix[size_t(a) * m_iTargetingSize + t];
    m_TargetingMatrix = std::move(grown);
    m_TargetedCounts.resize(size_t(n), 0);
    m_iTargetingSize = n;
}

int32_t* cServerBattle::TargetingCell(int32_t attacker, int32_t target)
{
    // Company IDs index the matrix directly, so an ID outside it yields null and callers must test
    // for that.
    if (attacker < 0 || target < 0 || attacker >= m_iTargetingSize || target >= m_iTargetingSize)
        return nullptr;
    return &m_TargetingMatrix[size_t(attacker) * m_iTargetingSize + target];
}

int32_t* cServerBattle::TargetedCount(int32_t company)
{
    return company >= 0 && company < m_iTargetingSize ? &m_TargetedCounts[size_t(company)] : nullptr;
}

// ---------------------------------------------------------------------------
// the decision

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
    // A tie goes to the defender, and so does a battle whose combat is not found, as both
    // strengths are then zero.
    return strength[0] > strength[1] ? m_iAttackerPlayerID : m_iDefenderPlayerID;
}

void cServerBattle::DecideWinner(bool battleScenario)
{
    // A computer besieger of a castle: its fighting companies and how many of
    // them are cavalry.
    const int32_t besieger =
        !battleScenario && m_iCastleOwner != -1 ? GetOtherSide(m_iCastleOwner) : -1;
    // The cavalry rule covers a computer besieger alone; a human may go on with horsemen only.
    const bool countBesieger = besieger != -1 && IsComputer(besieger);
    int32_t besiegerFighting = 0, besiegerCavalry = 0;
    int32_t firstOwner = -1;
    // Starts true and is disproved when fighting companies of two owners are seen, so it also
    // stays true when nobody fights. A battle tutorial never ends this way.
    bool oneSideLeft = !gbBattleTutorial && m_iWinner == -1;
    for (const auto& c : m_Companies)
    {
        // Each company is ticked even after a winner is known, hence the test comes after the
        // call. The loop iterates over the vector itself, so a company's Tick must not add or
        // remove companies.
        c->Tick();
        if (m_iWinner != -1 || !IsFighting(*c))
            continue;
        if (firstOwner == -1)
            firstOwner = c->m_iPlayerID;
        else if (c->m_iPlayerID != firstOwner)
            oneSideLeft = false;
        if (countBesieger && c->m_iPlayerID == besieger)
        {
            ++besiegerFighting;
            if (c->m_iBasicType >= cServerBattleCompany::kFirstCavalryType)
                ++besiegerCavalry;
        }
    }
    if (m_iWinner != -1)
        return;
    // With three fighting companies of player 4 and one withdrawn company of player 6, firstOwner
    // is 4 and he wins. If nobody fights, the owner of the newest company wins. When both sides
    // still fight, a computer besieger whose fighting companies are all cavalry withdraws instead,
    // which hands the castle owner the win.
    if (oneSideLeft)
    {
        if (firstOwner != -1)
            m_iWinner = firstOwner;
        else if (!m_Companies.empty())
            m_iWinner = m_Companies.front()->m_iPlayerID;
        // No company at all: a battle scenario leaves it to its goals; a combat's
        // battle goes by the strength of the armies in the combat.
        else if (!battleScenario)
            m_iWinner = StrongerSide();
    }
    else if (besiegerFighting > 0 && besiegerCavalry == besiegerFighting)
        Withdraw(besieger);
}

void cServerBattle::DecideLoser()
{
    if (m_iWinner == -1)
        return;
    // A concession has already named the loser; otherwise he is the first other owner among the
    // companies, or the opposite side if there is none.
    if (m_iLoser == -1)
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
    // Also when the castle owner gave up: once he is the loser.
    if (m_iLoser == -1 || m_iLoser != m_iCastleOwner || m_bCastleWeaponsLost)
        return;
    // Set before the walk, so that the weapons are struck once even if a battle tutorial keeps
    // ticking.
    m_bCastleWeaponsLost = true;
    // The castle owner loses his cauldrons, tower weapons and siege engines:
    // each takes its hit points as damage; an invulnerable unit stays and the
    // walk goes on with the next one.
    for (cServerBattleUnit *u = m_pUnitList, *next = nullptr; u; u = next)
    {
        // The next unit is read before the damage, so the walk does not depend on this unit still
        // being linked afterwards.
        next = u->m_pNextUnit;
        const cServerBattleCompany* c = u->m_pServerCompany;
        cServerBattleUnitData* data = u->GetUnitData();
        if (c && data && u->IsAlive() && c->m_iPlayerID == m_iLoser &&
            c->m_iBasicType >= cServerBattleCompany::kFirstNonFightingType &&
            c->m_iBasicType <= cServerBattleCompany::kLastCastleWeaponType)
            data->TakeDamage(nullptr, data->m_HitPoints, 2);
    }
}

void cServerBattle::EndBattleScenario()
{
    // Once: a battle tutorial ticks on after its end.
    if (m_iWinner == -1 || m_iLoser == -1 || m_bScenarioEndSent)
        return;
    m_bScenarioEndSent = true;
    // Progress is unlocked on the winner's own machine, and not in network games.
    if (m_iWinner == gGame.m_User.m_iPlayerID && !IsNetworkGame())
        GetCampaignSystem().UnlockNextScenario();
    if (!IsServerSide())
        return;
    // Winner and statistics are stored before the message is sent, so they are complete when it
    // goes out.
    g_BattleScenarioResults.m_bResultsPending = true;
    g_BattleScenarioResults.m_iWinner = m_iWinner;
    g_BattleScenarioResults.Fill();
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageScenarioEnd(m_iWinner);
}

void cServerBattle::Tick()
{
    const int32_t now = CurrentTick();
    // A scenario skips the siege timer and the cavalry withdrawal, and adds the goal check before
    // DecideWinner and the end step after DecideLoser.
    const bool battleScenario = InBattleScenario();
    // 1. Waiting, or decided (a battle tutorial goes on).
    if (now < m_iStartTick || (m_iWinner != -1 && !gbBattleTutorial))
    {
        if (battleScenario && !IsServerSide() && m_iWinner != -1 && g_BattleScenarioResults.m_bResultsPending)
        {
            // Cleared first, so the statistics are copied and the client told once, though this
            // branch is entered again on later ticks.
            g_BattleScenarioResults.m_bResultsPending = false;
            for (int32_t i = 0; i < g_BattleScenarioResults.m_iCount; ++i)
            {
                const cBattleStatRecord& r = g_BattleScenarioResults.m_Records[i];
                if (cPlayer* p = GetPlayerList().GetPlayer(r.m_iPlayerIndex))
                    p->SetBattleStats(r.m_Stats);
            }
            if (g_pClientGame)
                g_pClientGame->NotifyScenarioEnd(g_BattleScenarioResults.m_iWinner);
        }
        return;
    }
    ++m_iTicksRun;
    // 2. The statistics of a network battle scenario, once a minute.
    ++m_iTicksSinceStatistics;
    // The comparison is strict, so a send comes one tick after the full minute. The counter also
    // runs in other battles, where it has no effect.
    if (battleScenario && IsNetworkGame() && IsServerSide() && m_iWinner == -1 &&
        m_iTicksSinceStatistics > Ticks(60))
    {
        m_iTicksSinceStatistics = 0;
        g_BattleScenarioResults.Fill();
        SendScenarioResults(gGame.m_NetSession, MsgScenarioRecords);
    }
    // 3. The first running tick.
    if (!m_bStarted)
    {
        // Setting the size to zero makes GrowTargeting build a fresh zeroed matrix for all company
        // IDs given so far. This must come before StartAI and m_bStarted, since AddCompany grows
        // the matrix itself once the battle runs.
        m_iTargetingSize = 0;
        m_TargetingMatrix.clear();
        m_TargetedCounts.clear();
        GrowTargeting(m_iNextCompanyID);
        m_bStarted = true;
        StartAI();
        // The siege counts from the first running tick. The timer check below tests for equality,
        // so it can fire on a single tick, and each restart of the base pushes that tick back.
        m_iSiegeTimerBaseTick = now;
    }
    // 4.
    if (CombatDebugOn())
        gGame.m_MainLog.Printf(u"cServerBattle #%d - ticking on global tick %d\n", m_iBattleID, now);
    // 5. The siege timer.
    if (!battleScenario && m_iCastleOwner != -1 &&
        now == m_iSiegeTimerBaseTick + Ticks(g_BattleTuning.m_iSecondsUntilSiegerWithdraws))
        Withdraw(GetOtherSide(m_iCastleOwner));
    // 6.
    ApplyControlEvents(now);
    // 7.
    if (now == m_iGracePeriodEndTick)
        EndGracePeriod(now);
    // 8.
    for (cBattleBehaviorManager* manager : m_pBehaviorManagers)
        if (manager)
            manager->Update(1.0f / float(cServerGame::kTicksPerSecond));
    // 9. A battle scenario's goals.
    if (battleScenario && m_iWinner == -1)
        if (const int32_t winner = GetPlayerList().CheckVictoryConditions(); winner != -1)
            m_iWinner = winner;
    // 10 and 11.
    DecideWinner(battleScenario);
    // 12.
    DecideLoser();
    // 13.
    if (battleScenario)
        EndBattleScenario();
    // 14.
    m_OverlapList.clear();
    // Overlaps of the last tick are dropped before the objects tick, and ResolveUnitMovement
    // follows once all of them have ticked.
    m_pOverlapCompany = nullptr;
    // The link is read after Tick returns, so an object must not be deleted during its own tick.
    for (cServerBattleGameObject* o = m_pMasterList; o; o = o->m_pNextObject)
        o->Tick();
    // 15.
    ResolveUnitMovement();
    // 16.
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->OnBattleTick(m_iBattleID);
    // Every machine of a network game logs the tick's state, to be compared.
    if (IsNetworkGame())
        LogBattleStateHash(*this, now);
}

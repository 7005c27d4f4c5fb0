/*
 * Runs the bargaining over captured knights between one captor and one owner, and keeps the list
 * of all such negotiations. The system's update steps each negotiation, which moves through its
 * states on a tick counter or on the houses' choice and answer. The three ID lists carry the
 * result from step to step: offered is picked from captured, ransomed from offered, and payment
 * trims ransomed before the later steps read it. Payment, executions and change of hands must
 * therefore run in that order. The lists hold vassal IDs rather than pointers, so each step looks
 * the vassal up again and skips one that is gone.
 */
#include "resource/cServerResourceRansomSystem.h"

#include <algorithm>
#include <cstdarg>

#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/TuningCommands.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cResourceLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
// Both times are read afresh at each comparison, so a script that changes them also affects
// negotiations already waiting.
float g_fTimeAlottedForRansom = 0.0f;
float g_fTimeBeforeSendingRansomedKnightsHome = 0.0f;

cMessageSystem* RsMessages() { return gGame.GetMessageSystem(); }
// Null when there is no vassal system. Code that got a vassal from here may therefore use
// g_pVassalSystem without testing it again.
cVassal* RsVassalOf(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }
cKnight* RsKnightOf(const cVassal* v)
{
    return v && v->m_iKnightID != -1 ? GetKnightList().FindKnight(v->m_iKnightID) : nullptr;
}
int32_t RsTicks(float seconds) { return gGame.m_Clock.ToTicks(double(seconds)); }
// A house that does not exist counts as out of the game.
bool RsIsOut(int32_t player)
{
    const cPlayer* house = gGame.GetPlayer(player);
    return !house || !house->IsInGame();
}
// A house that does not exist counts as not computer controlled, so Update takes the message
// branch for it.
bool RsIsComputer(int32_t player)
{
    const cPlayer* house = gGame.GetPlayer(player);
    return house && house->IsComputerControlled();
}
bool RsContains(const std::vector<int32_t>& list, int32_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }
// Removes all copies of the ID and keeps the order of the rest.
bool RsErase(std::vector<int32_t>& list, int32_t id)
{
    const auto it = std::remove(list.begin(), list.end(), id);
    const bool found = it != list.end();
    list.erase(it, list.end());
    return found;
}
cHouseRatings* RsRatingsOf(int32_t player) { return g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(player) : nullptr; }

void RsRefreshInterface()
{
    if (gGame.m_User.m_pResourceInterface)
        gGame.m_User.m_pResourceInterface->RequestRefresh();
}

// Whether the knight would go to the house.
bool RsWouldGoTo(cVassal& v, int32_t house)
{
    // Requirements come first: a knight who has them is judged by them alone, even if he also
    // belongs to a kingdom or region.
    if (v.HasRequirements())
    {
        const cPlayer* pHouse = gGame.GetPlayer(house);
        return pHouse && v.MeetsAllRequirements(*pHouse, false);
    }
    if (v.IsKingdomVassal())
        return KingdomOwner(v.m_iHomeID) == house;
    if (v.IsRegionVassal())
        return RegionOwner(v.m_iHomeID) == house;
    // A knight with neither requirements nor a home lord goes to any house.
    return true;
}

// His king or region lord; -1 for any other knight.
int32_t RsHomeLord(const cVassal& v)
{
    // Requirements are not looked at here, so callers test HasRequirements before they rely on the
    // lord.
    if (v.IsKingdomVassal())
        return KingdomOwner(v.m_iHomeID);
    if (v.IsRegionVassal())
        return RegionOwner(v.m_iHomeID);
    return -1;
}

// Must come before the knight is placed anywhere else; the filter and ReparentKnights both call it
// ahead of the three helpers below.
void RsLeaveCapture(cVassal& v)
{
    v.RemoveFromAssignedParcel();
    g_pVassalSystem->RemoveFromCapturedPool(&v);
}

void RsGoToHouse(cVassal& v, int32_t house)
{
    if (cPlayer* pHouse = gGame.GetPlayer(house))
        pHouse->AddVassal2UnassignedPool(&v, true);
    RsRefreshInterface();
    RansomLog("Server sends message VassalMovedFromCapturedToPlayer VassalID = %d PlayerID = %d\n", v.m_iVassalID, house);
    if (g_pClientGame)
        g_pClientGame->NotifyVassalAvailable(house, v.m_iVassalID);
    if (cMessageSystem* messages = RsMessages())
        messages->GameServerMessageVassalMovedFromCapturedToPlayer(v.m_iVassalID, house);
}

// The text is used as the format with no arguments, so it must not contain a conversion.
void RsMakeAvailable(cVassal& v, const char* log)
{
    RansomLog(log);
    g_pVassalSystem->AddAvailableVassal(&v);
}

// The knight ends with player -1 and joins no pool here. The log text must contain exactly one %d,
// for the vassal ID.
void RsHide(cVassal& v, const char* log)
{
    RansomLog(log, v.m_iVassalID);
    v.SetPlayerID(-1);
    if (cMessageSystem* messages = RsMessages())
        messages->GameServerMessageVassalMovedFromCapturedToVoid(v.m_iVassalID);
}
}  // namespace

float GetTimeAlottedForRansom() { return g_fTimeAlottedForRansom; }
float GetTimeBeforeSendingRansomedKnightsHome() { return g_fTimeBeforeSendingRansomedKnightsHome; }
void SetTimeAlottedForRansom(float seconds) { g_fTimeAlottedForRansom = seconds; }
void SetTimeBeforeSendingRansomedKnightsHome(float seconds) { g_fTimeBeforeSendingRansomedKnightsHome = seconds; }

// Formats like printf; the arguments are not checked against the format, so each caller has to
// match them.
void RansomLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendDebugLogV(GAME_FLAG_DEBUG_VASSALS, u"vassals_debug.txt", format, args);
    va_end(args);
}

// ---- one negotiation -------------------------------------------------------------------------------

void cServerResourceRansomNegotiation::Update()
{
    ++m_iTicks;
    const int32_t oneSecond = RsTicks(1.0f);
    switch (m_iState)
    {
    case STATE_OFFER:
    {
        // The comparison is strict and the counter has already advanced: if a second were 20
        // ticks, the offer would be handled on the 21st update.
        if (m_iTicks <= oneSecond)
            return;
        FilterKnightsBeforeOfferingToCaptor();
        if (m_Captured.empty())
        {
            m_iState = STATE_DONE;
            return;
        }
        const cPlayer* captor = gGame.GetPlayer(m_iCaptor);
        // The captor's standing mode towards this owner decides the course. Mode 0 offers nobody,
        // so all captives are executed; mode 1 offers all of them without asking; any other value,
        // and a missing captor, leads to the question.
        const int32_t mode = captor ? captor->m_FightingModes[m_iOwner & (cPlayer::kHouses - 1)] : 2;
        // Restarted here so that the demand delay of mode 1 and the captor's waiting time both
        // count from this moment.
        m_iTicks = 0;
        if (mode == 0)
            m_iState = STATE_PAYMENT;
        else if (mode == 1)
        {
            m_Offered = m_Captured;
            m_iState = STATE_DEMAND;
        }
        else if (RsIsComputer(m_iCaptor))
            m_iState = STATE_WAIT_CHOICE;
        else
        {
            if (cMessageSystem* messages = RsMessages())
                messages->GameServerMessageRansomCaptor(m_iID, m_iCaptor, m_iOwner, m_Captured.data(),
                                                        int32_t(m_Captured.size()));
            // A choice taken while the message is being sent has already moved the state on.
            // Setting the waiting state regardless would throw that choice away.
            if (m_iState == STATE_OFFER)
                m_iState = STATE_WAIT_CHOICE;
        }
        return;
    }
    case STATE_WAIT_CHOICE:
    case STATE_WAIT_ANSWER:
        // Neither Choose nor the demand step restarts the counter, so choice and answer share one
        // allotment: with 60 seconds, a choice made after 40 leaves about 20 for the answer.
        // Running out during the choice leaves the offered list empty and the captives are
        // executed; running out during the answer leaves the offered knights unpaid.
        if (m_iTicks > RsTicks(g_fTimeAlottedForRansom))
        {
            // The house that let the time pass is worked out before the state is overwritten,
            // since the state tells which one it was.
            const int32_t house = m_iState == STATE_WAIT_CHOICE ? m_iCaptor : m_iOwner;
            m_iState = STATE_PAYMENT;
            m_iTicks = 0;
            if (cMessageSystem* messages = RsMessages())
                messages->GameServerMessageRansomDialog(house, m_iID);
        }
        return;
    case STATE_DEMAND:
        if (m_iTicks <= oneSecond)
            return;
        // RemoveKnight can empty the list between the choice and this step; then there is nothing
        // to ask the owner.
        if (m_Offered.empty())
            m_iState = STATE_PAYMENT;
        else if (RsIsComputer(m_iOwner))
            m_iState = STATE_WAIT_ANSWER;
        else
        {
            if (cMessageSystem* messages = RsMessages())
                messages->GameServerMessageRansomCaptive(m_iID, m_iCaptor, m_iOwner, m_Offered.data(),
                                                         int32_t(m_Offered.size()));
            // As with the captor, an answer taken during the send must not be overwritten.
            if (m_iState == STATE_DEMAND)
                m_iState = STATE_WAIT_ANSWER;
        }
        return;
    case STATE_PAYMENT:
        RansomKnights();
        m_iState = STATE_EXECUTIONS;
        return;
    case STATE_EXECUTIONS:
        ExecuteKnights();
        m_iState = STATE_REPARENT;
        return;
    case STATE_REPARENT:
        ReparentKnights();
        // The delay before the ransomed knights go home is counted from here, not from the
        // payment.
        m_iTicks = 0;
        m_iState = STATE_SEND_HOME;
        return;
    case STATE_SEND_HOME:
        if (m_iTicks > RsTicks(g_fTimeBeforeSendingRansomedKnightsHome))
        {
            SendKnightsHome();
            m_iState = STATE_DONE;
        }
        return;
    // A finished negotiation does nothing more; the system erases it on its next pass.
    default: return;
    }
}

bool cServerResourceRansomNegotiation::Choose(const int32_t* knights, int32_t count)
{
    if (m_iState > STATE_WAIT_CHOICE)
    {
        if (m_iState < STATE_PAYMENT)
            m_iState = STATE_PAYMENT;
        return false;
    }
    // A null pointer counts as an empty selection, and unknown or repeated IDs are dropped. With
    // captured 4, 7, 9 and a choice of 7, 7, 12, only 7 is offered.
    for (int32_t i = 0; knights && i < count; ++i)
        if (RsContains(m_Captured, knights[i]) && !RsContains(m_Offered, knights[i]))
            m_Offered.push_back(knights[i]);
    // With nobody offered the owner has nothing to answer, so the negotiation goes straight to
    // payment and from there to the executions.
    m_iState = m_Offered.empty() ? STATE_PAYMENT : STATE_DEMAND;
    return true;
}

bool cServerResourceRansomNegotiation::Answer(const int32_t* knights, int32_t count)
{
    if (m_iState > STATE_WAIT_ANSWER)
        return false;
    for (int32_t i = 0; knights && i < count; ++i)
        if (RsContains(m_Offered, knights[i]) && !RsContains(m_Ransomed, knights[i]))
            m_Ransomed.push_back(knights[i]);
    // An empty answer is valid and means the owner pays for nobody; the state moves on in either
    // case.
    m_iState = STATE_PAYMENT;
    return true;
}

bool cServerResourceRansomNegotiation::RemoveKnight(int32_t vassalID)
{
    // The three calls are made separately because joining them with || would stop at the first hit
    // and leave the ID in the other lists.
    const bool a = RsErase(m_Captured, vassalID);
    const bool b = RsErase(m_Offered, vassalID);
    const bool c = RsErase(m_Ransomed, vassalID);
    return a || b || c;
}

// Settles the knights whose fate needs no bargaining and keeps the others in m_Captured. IDs whose
// vassal no longer exists drop out as well.
void cServerResourceRansomNegotiation::FilterKnightsBeforeOfferingToCaptor()
{
    const bool ownerOut = RsIsOut(m_iOwner), captorOut = RsIsOut(m_iCaptor);
    std::vector<int32_t> kept;
    for (int32_t id : m_Captured)
    {
        cVassal* v = RsVassalOf(id);
        if (!v)
            continue;
        if (cKnight* knight = RsKnightOf(v))
            knight->GetData().ReduceToLeader();
        // -1 stays, -2 becomes available, -3 is hidden, otherwise the house he goes to
        int32_t to = -1;
        const char* availableLog = "FilterKnightsBeforeOfferingToCaptor#1 calls AddAvailableVassal\n";
        if (v->HasRequirements())
        {
            // He stays in the bargaining only while the owner is in the game and still meets his
            // requirements. Failing that he goes to the captor if the captor qualifies, and
            // otherwise becomes available.
            if (!ownerOut && RsWouldGoTo(*v, m_iOwner))
                to = -1;
            else if (captorOut || !RsWouldGoTo(*v, m_iCaptor))
                to = -2;
            else
                to = m_iCaptor;
        }
        else if (v->IsKingdomVassal() || v->IsRegionVassal())
        {
            // If the kingdom or region has another lord than the owner by now, the knight goes to
            // that lord at once. If the owner is still the lord, he is bargained over, or hidden
            // when the owner is out of the game.
            const int32_t lord = RsHomeLord(*v);
            if (lord != m_iOwner)
                to = lord;
            else
                to = ownerOut ? -3 : -1;
        }
        else
        {
            availableLog = "FilterKnightsBeforeOfferingToCaptor#4 calls AddAvailableVassal\n";
            // An ordinary knight is bargained over only when both houses are in the game. With one
            // house out he goes to the other, so an owner whose captor is out gets him back
            // without paying.
            if (ownerOut && captorOut)
                to = -2;
            else if (ownerOut)
                to = m_iCaptor;
            else if (!captorOut)
                to = -1;
            else
                to = m_iOwner;
        }
        if (to == -1)
        {
            kept.push_back(id);
            continue;
        }
        RsLeaveCapture(*v);
        if (to == -2)
            RsMakeAvailable(*v, availableLog);
        else if (to == -3)
            RsHide(*v, v->IsKingdomVassal()
                         ? "FilterKnightsBeforeOfferingToCaptor Kingdom VassalID = %d is hidden until new king can claim it\n"
                         : "FilterKnightsBeforeOfferingToCaptor Region VassalID = %d is hidden until new region lord can claim it\n");
        else
            RsGoToHouse(*v, to);
    }
    // The list is replaced only after the loop that walks it. If nothing is left, Update ends the
    // negotiation.
    m_Captured = std::move(kept);
    RsRefreshInterface();
}

// Settles the offered knights one by one in list order. Afterwards m_Ransomed holds only those
// actually paid for, which ReparentKnights and SendKnightsHome rely on.
void cServerResourceRansomNegotiation::RansomKnights()
{
    cPlayer* owner = gGame.GetPlayer(m_iOwner);
    cPlayer* captor = gGame.GetPlayer(m_iCaptor);
    std::vector<int32_t> paid;
    int32_t total = 0;
    for (int32_t id : m_Offered)
    {
        cVassal* v = RsVassalOf(id);
        if (!v)
            continue;
        // The owner did not choose to pay for him. Only the rating is touched here;
        // ReparentKnights moves him later.
        if (m_Ransomed.empty() || !RsContains(m_Ransomed, id))
        {
            if (cHouseRatings* r = RsRatingsOf(m_iOwner))
                r->FailToRansom(*v);
            continue;
        }
        const cKnight* knight = RsKnightOf(v);
        const int32_t cost = knight ? knight->GetData().GetRansomCost() : 0;
        // The treasury must exceed the cost, not just equal it, and it is read again for each
        // knight, so the order matters. With 250 crowns and costs of 100 and 150, the first is
        // paid, and the second fails because 150 is not more than 150.
        if (owner && captor && owner->GetTreasury() > cost)
        {
            const int32_t before = owner->GetTreasury();
            owner->SpendTreasury(cost);
            RansomLog("cServerResourceRansomNegotiation::RansomKnights iPlayerID = %d paid Crowns = %d for "
                      "iVassalKnightID = %d (%d,%d)\n",
                      m_iOwner, cost, id, before, owner->GetTreasury());
            const int32_t captorBefore = captor->GetTreasury();
            captor->AddTreasury(cost);
            captor->AddStatistic(6, cost);
            owner->AddStatistic(7, cost);
            RansomLog("cServerResourceRansomNegotiation::RansomKnights iPlayerID = %d get Crowns = %d for "
                      "iVassalKnightID = %d (%d,%d)\n",
                      m_iCaptor, cost, id, captorBefore, captor->GetTreasury());
            if (cHouseRatings* r = RsRatingsOf(m_iOwner))
                r->PayRansom(*v);
            paid.push_back(id);
            total += cost;
        }
        else
        {
            if (cMessageSystem* messages = RsMessages())
                messages->GameServerMessageCantPayRansom(m_iOwner, id);
            // Dropping the ID makes the later steps treat him as unpaid. The loop walks m_Offered,
            // so this erase does not disturb it.
            RsErase(m_Ransomed, id);
        }
    }
    // The captor is told once, with the sum and the knights it covers; nothing is sent if no
    // crowns changed hands.
    if (total > 0)
        if (cMessageSystem* messages = RsMessages())
            messages->GameServerMessagePaidRansom(m_iCaptor, m_iOwner, total, paid.data(), int32_t(paid.size()));
}

// Kills each captured knight who is missing from the offered list. An offered knight only counts
// for the captor's rating here, whether or not he was paid for.
void cServerResourceRansomNegotiation::ExecuteKnights()
{
    // Walks a copy, so that a RemoveKnight call made while a vassal is being killed cannot
    // invalidate the loop.
    const std::vector<int32_t> captured = m_Captured;
    for (int32_t id : captured)
    {
        cVassal* v = RsVassalOf(id);
        if (!v)
            continue;
        if (RsContains(m_Offered, id))
        {
            if (cHouseRatings* r = RsRatingsOf(m_iCaptor))
                r->OfferKnightForRansom(*v);
            continue;
        }
        if (cPlayer* captor = gGame.GetPlayer(m_iCaptor))
            captor->AddStatistic(3, 1);
        if (cPlayer* owner = gGame.GetPlayer(m_iOwner))
            owner->AddStatistic(5, 1);
        // The rating takes the vassal himself, so it is updated before he is killed.
        if (cHouseRatings* r = RsRatingsOf(m_iCaptor))
            r->ExecuteKnight(*v);
        v->RemoveFromAssignedParcel();
        v->m_iKilledBy = m_iCaptor;
        if (cKnight* knight = RsKnightOf(v))
            knight->GetData().Killed();
        g_pVassalSystem->RemoveFromCapturedPool(v);
        // After this call only the ID is used; keep further uses of v above it.
        g_pVassalSystem->KillVassal(v);
        if (gGame.m_User.m_pResourceInterface)
            gGame.m_User.m_pResourceInterface->OnObjectRemoved(m_iOwner, id);
        RsRefreshInterface();
        RansomLog("Server sends message KnightExecuted VassalID = %d\n", id);
        if (cMessageSystem* messages = RsMessages())
            messages->GameServerMessageKnightExecuted(m_iCaptor, m_iOwner, id);
    }
}

// Moves the offered knights who were not paid for out of captivity. Payment must have run first,
// because a knight the owner could not afford is still in m_Ransomed until then.
void cServerResourceRansomNegotiation::ReparentKnights()
{
    const bool captorOut = RsIsOut(m_iCaptor);
    for (int32_t id : m_Offered)
    {
        if (RsContains(m_Ransomed, id))
            continue;
        cVassal* v = RsVassalOf(id);
        if (!v)
            continue;
        RsLeaveCapture(*v);
        const bool plain = !v->HasRequirements() && !v->IsKingdomVassal() && !v->IsRegionVassal();
        // An ordinary knight passes to the captor. One with requirements does so only if the
        // captor is in the game and meets them; the others are handled further down.
        if (plain || (v->HasRequirements() && !captorOut && RsWouldGoTo(*v, m_iCaptor)))
        {
            if (cPlayer* captor = gGame.GetPlayer(m_iCaptor))
                captor->AddVassal2UnassignedPool(v, true);
            if (cKnight* knight = RsKnightOf(v))
                knight->GetData().SetPlayer(m_iCaptor);
            v->m_iAssignedParcel = -1;
            RansomLog("cServerResourceRansomNegotiation::ReparentKnights iVassalID = %d SetAssignedParcel = %d \n", id, -1);
            RansomLog("Server sends message KnightReparented VassalID = %d\n", id);
            if (cMessageSystem* messages = RsMessages())
                messages->GameServerMessageKnightReparented(m_iCaptor, m_iOwner, id);
            continue;
        }
        if (v->HasRequirements())
        {
            RsMakeAvailable(*v, "FilterKnightsBeforeOfferingToCaptor#5 calls AddAvailableVassal\n");
            // Records the house that did not pay for him. The value is narrowed to a signed byte,
            // so house numbers must fit one.
            v->m_iBarredHouse = int8_t(m_iOwner);
        }
        else if (RsHomeLord(*v) == m_iOwner)
            RsHide(*v, v->IsKingdomVassal() ? "ReparentKnights Kingdom VassalID = %d is hidden until new king can claim it\n"
                                          : "ReparentKnights Region VassalID = %d is hidden until new region lord can claim it\n");
        else
            RsGoToHouse(*v, RsHomeLord(*v));
        // Reached only for knights the captor did not receive; those who passed to him were
        // announced above.
        if (cMessageSystem* messages = RsMessages())
            messages->GameServerMessageReleaseCapturedVassal(id, m_iCaptor);
    }
}

// Returns each paid knight to his old castle if it can still take him, and otherwise to the
// owner's unassigned pool.
void cServerResourceRansomNegotiation::SendKnightsHome()
{
    cPlayer* owner = gGame.GetPlayer(m_iOwner);
    for (int32_t id : m_Ransomed)
    {
        cVassal* v = RsVassalOf(id);
        if (!v)
            continue;
        g_pVassalSystem->RemoveFromCapturedPool(v);
        cKnight* knight = RsKnightOf(v);
        // An assigned parcel of -1, or one outside the table, gives no home and leads to the
        // unassigned pool.
        cServerResourceParcel* home =
            g_pServerParcelTable && v->m_iAssignedParcel >= 0 && v->m_iAssignedParcel < cServerParcelTable::kSlots
                ? g_pServerParcelTable->GetParcel(v->m_iAssignedParcel)
                : nullptr;
        const uint32_t blocked = cServerResourceParcelData::FLAG_COMBAT | cServerResourceParcelData::FLAG_OCCUPIED;
        // The home must be a castle without a vassal, free of combat and occupation, and its
        // region, if it has one, must have no occupier.
        const bool goesHome = home && knight && home->GetParcelData().m_iVassalID == -1 &&
                              home->GetKind() == cServerResourceParcel::KIND_CASTLE &&
                              !(home->GetParcelData().m_uFlags & blocked) &&
                              !(home->m_pRegion && home->m_pRegion->m_iOccupier != -1);
        cMessageSystem* messages = RsMessages();
        if (goesHome)
        {
            // Claiming the castle inside the loop matters: a later knight in the list with the
            // same home finds it taken and goes to the unassigned pool.
            home->GetParcelData().m_iVassalID = id;
            if (cServerResourceFief* fief = home->GetFief())
                fief->SetKnight(knight);
            int32_t x = -1, y = -1;
            home->GetParcelData().GetTilePosition(gGame.GetKingdomMap(), x, y);
            // The tile is passed as both pairs of coordinates. If no army results, the knight
            // still counts as returned home.
            if (cServerResourceArmy* army = knight->DoCallToArms(x, y, x, y))
            {
                army->GetArmyData().FindNearestParcels();
                army->GetArmyData().FindNearestArmies();
                army->RemoveFromParcelBuilding();
                home->AddKingdomArmyToBuilding(army);
            }
            if (owner)
                owner->AddVassal2AssignedPool(v);
            // The home was found through a valid parcel number, so -1 here means one of the calls
            // above cleared it; it is then put back.
            if (v->m_iAssignedParcel == -1)
                v->m_iAssignedParcel = home->GetId();
            RansomLog("Server sends message KnightReturnedHome VassalID = %d\n", id);
            if (messages)
                messages->GameServerMessageKnightReturnedHome(m_iCaptor, m_iOwner, id);
            continue;
        }
        // No usable home: his ties to the parcel and the army are cut before he joins the
        // unassigned pool.
        v->RemoveFromAssignedParcel();
        if (knight)
            knight->GetData().ClearParcelLink(nullptr);
        v->m_iAssignedParcel = -1;
        RansomLog("cServerResourceRansomNegotiation::SendKnightsHome iVassalID = %d SetAssignedParcel = %d \n", id, -1);
        KnightsLog(u" SendKnightsHome calls ReleaseFromArmy\n");
        if (knight)
        {
            knight->GetData().ReleaseFromArmy();
            knight->GetData().SetPlayer(m_iOwner);
        }
        if (owner)
            owner->AddVassal2UnassignedPool(v, true);
        RansomLog("Server sends message ReturnedToUnassigned VassalID = %d\n", id);
        if (g_pClientGame)
            g_pClientGame->NotifyVassalAvailable(m_iOwner, id);
        if (messages)
            messages->GameServerMessageKnightReturnedToUnassigned(m_iCaptor, m_iOwner, id);
    }
}

namespace
{
void RsSaveList(cByteWriter& out, const std::vector<int32_t>& list)
{
    out.WriteS32(int32_t(list.size()));
    for (int32_t id : list)
        out.WriteS32(id);
}
bool RsLoadList(cByteReader& in, std::vector<int32_t>& list)
{
    int32_t n = 0;
    // The count is checked before the resize, so a damaged file cannot demand a huge allocation or
    // a negative size.
    if (!in.ReadS32(n) || n < 0 || n > cServerResourceRansomNegotiation::kMaxListCount)
        return false;
    list.resize(size_t(n));
    for (int32_t& id : list)
        if (!in.ReadS32(id))
            return false;
    return true;
}
}  // namespace

void cServerResourceRansomNegotiation::Save(cByteWriter& out) const
{
    // The order of these writes is the file format; Load has to read the fields in the same order.
    out.WriteS32(m_iID);
    out.WriteS32(m_iTicks);
    out.WriteS32(m_iCaptor);
    out.WriteS32(m_iOwner);
    out.WriteS32(m_iState);
    RsSaveList(out, m_Captured);
    RsSaveList(out, m_Offered);
    RsSaveList(out, m_Ransomed);
}

bool cServerResourceRansomNegotiation::Load(cByteReader& in)
{
    // The && chain reads from left to right and stops at the first failure, which leaves the
    // object partly filled, so the caller has to discard it. The state is checked against the
    // known range, because Update would do nothing for an unknown one and the negotiation would
    // never finish.
    return in.ReadS32(m_iID) && in.ReadS32(m_iTicks) && in.ReadS32(m_iCaptor) && in.ReadS32(m_iOwner) &&
           in.ReadS32(m_iState) && m_iState >= STATE_OFFER && m_iState <= STATE_DONE && RsLoadList(in, m_Captured) &&
           RsLoadList(in, m_Offered) && RsLoadList(in, m_Ransomed);
}

// ---- the system ------------------------------------------------------------------------------------

cServerResourceRansomSystem::~cServerResourceRansomSystem() = default;

// The caller has to fill m_Captured before the offer is handled, since an empty list ends the
// negotiation. The system owns the object; the pointer survives growth of the vector but not the
// erase in Update, Clear or Load.
cServerResourceRansomNegotiation* cServerResourceRansomSystem::CreateNegotiation(int32_t captor, int32_t owner)
{
    auto n = std::make_unique<cServerResourceRansomNegotiation>();
    n->m_iID = m_iNextID++;
    n->m_iCaptor = captor;
    n->m_iOwner = owner;
    m_Negotiations.push_back(std::move(n));
    return m_Negotiations.back().get();
}

bool cServerResourceRansomSystem::CanOfferKnight(cVassal* vassal, int32_t houseA, int32_t houseB)
{
    return vassal && !RsIsOut(houseA) && !RsIsOut(houseB) && RsWouldGoTo(*vassal, houseB);
}

cServerResourceRansomNegotiation* cServerResourceRansomSystem::FindNegotiation(int32_t id) const
{
    for (const auto& n : m_Negotiations)
        if (n->m_iID == id)
            return n.get();
    return nullptr;
}

bool cServerResourceRansomSystem::ProcessChoice(int32_t negotiation, int32_t player, const int32_t* knights,
                                                int32_t count)
{
    // Messages can arrive after the negotiation was erased; the lookup then gives null and the
    // choice is refused.
    cServerResourceRansomNegotiation* n = FindNegotiation(negotiation);
    return n && n->m_iCaptor == player && n->Choose(knights, count);
}

bool cServerResourceRansomSystem::ProcessAnswer(int32_t negotiation, int32_t player, const int32_t* knights,
                                                int32_t count)
{
    cServerResourceRansomNegotiation* n = FindNegotiation(negotiation);
    return n && n->m_iOwner == player && n->Answer(knights, count);
}

void cServerResourceRansomSystem::Update()
{
    // Goes by index and reads the size again each time, so a negotiation added during a step does
    // not break the loop and is reached in the same pass.
    for (size_t i = 0; i < m_Negotiations.size();)
    {
        if (m_Negotiations[i]->m_iState == cServerResourceRansomNegotiation::STATE_DONE)
        {
            // The index stays where it is because the next negotiation slides into this place:
            // with a finished A followed by B, A is erased and B is then updated at index 0.
            m_Negotiations.erase(m_Negotiations.begin() + std::ptrdiff_t(i));
            continue;
        }
        m_Negotiations[i]->Update();
        ++i;
    }
}

void cServerResourceRansomSystem::RemoveKnightVassal(int32_t vassalID)
{
    // Goes through all negotiations without stopping at the first hit and sends one message per
    // hit. A negotiation emptied this way is not ended here; its own steps cope with empty lists.
    for (const auto& n : m_Negotiations)
        if (n->RemoveKnight(vassalID))
        {
            RansomLog("cServerResourceRansomSystem::RemoveKnightVassal removes iKnightVassalID = %d out the ransom "
                      "system\n",
                      vassalID);
            if (cMessageSystem* messages = RsMessages())
                messages->GameServerMessageRemoveKnightsFromRansomUI(vassalID);
            RansomLog("Server sends GameServerMessageRemoveKnightsFromRansomUI iKnightVassalID = %d\n", vassalID);
        }
}

void cServerResourceRansomSystem::Clear() { m_Negotiations.clear(); }

void cServerResourceRansomSystem::Save(cByteWriter& out) const
{
    out.WriteS32(int32_t(m_Negotiations.size()));
    for (const auto& n : m_Negotiations)
        n->Save(out);
    // Saved so that negotiations created after loading continue the numbering and do not reuse the
    // ID of a loaded one.
    out.WriteS32(m_iNextID);
}

bool cServerResourceRansomSystem::Load(cByteReader& in)
{
    // The old negotiations are gone even if the load fails, and a failure midway keeps those
    // already read.
    Clear();
    int32_t count = 0;
    if (!in.ReadS32(count) || count < 0 || count > kMaxLoadedNegotiations)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto n = std::make_unique<cServerResourceRansomNegotiation>();
        if (!n->Load(in))
            return false;
        m_Negotiations.push_back(std::move(n));
    }
    return in.ReadS32(m_iNextID);
}

// ---- script commands -------------------------------------------------------------------------------

namespace
{
int32_t SF_SetTimeAlottedForRansom(GSInterpreter* p) { return PopRealSetting(p, g_fTimeAlottedForRansom); }
int32_t SF_SetTimeBeforeSendingRansomedKnightsHome(GSInterpreter* p)
{
    return PopRealSetting(p, g_fTimeBeforeSendingRansomedKnightsHome);
}
}  // namespace

// The extern declaration gives no length, so the closing null pair marks the end of the table and
// must stay last.
const GSOperatorEntry g_RansomFunctions[] = {
    {"SetTimeAlottedForRansom", SF_SetTimeAlottedForRansom},
    {"SetTimeBeforeSendingRansomedKnightsHome", SF_SetTimeBeforeSendingRansomedKnightsHome},
    {nullptr, nullptr},
};

// The vassal pools of a house: its assigned and unassigned vassals, the moves
// between them and the vassal system's pools, their client mirrors, and the
// automatic flows (lesser top-up, common balance, special arrivals and
// leaving, release of a defeated house).
#include <algorithm>

#include "core/RandomGenerator.h"
#include "houses/VassalLists.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{

// Single player and a missing message system both count as "not a client", so the game then runs
// the automatic flows itself.
bool PoolIsMultiplayerClient()
{
    const cMessageSystem* m = VassalMessages();
    return m && m->IsMultiplayer() && !m->IsServer();
}
// Tells the clients that a vassal joined the house's court.
void PoolSendAssigned(int32_t player, int32_t vassal, bool available)
{
    if (cMessageSystem* m = VassalMessages())
    {
        // Assignment is sent before availability. The lesser top-up passes false and sends only
        // the first message; balance and special arrivals send both.
        m->GameServerMessageVassalAssignedToPlayer(player, vassal);
        if (available)
            m->GameServerMessageVassalAvailable(player, vassal);
    }
}
void PoolSendRemoved(int32_t vassal, int32_t player)
{
    if (cMessageSystem* m = VassalMessages())
        m->GameServerMessageVassalRemovedFromPlayer(vassal, player);
}
void PoolSendLeaving(int32_t player, int32_t vassal)
{
    if (cMessageSystem* m = VassalMessages())
        m->GameServerMessageVassalLeaving(player, vassal);
}
}  // namespace

// ---- queries

bool cPlayer::HasAssignedVassal(const cVassal* vassal) const
{
    // Compares pointers, not IDs, so it relies on one cVassal object per vassal.
    return std::find(m_AssignedVassals.begin(), m_AssignedVassals.end(), vassal) != m_AssignedVassals.end();
}

namespace
{
// Whether an assigned vassal has an ability of the type (0..22; an ability's
// ID is not its type: "Crusader" is ID 53 of type 21).
bool HasAbility(const std::vector<cVassal*>& vassals, int32_t abilityType)
{
    for (cVassal* vassal : vassals)
        if (vassal && vassal->FindAbilityOfType(abilityType))
            return true;
    return false;
}
}

// Adds up what the assigned vassals contribute to one rating and limits the result: values of 80
// and 40 give 100, not 120.
int32_t cPlayer::GetDiplomaticBonus(int32_t ratingType) const
{
    int32_t sum = 0;
    for (cVassal* vassal : m_AssignedVassals)
    {
        // The first Diplomatic ability of each vassal counts.
        const cVassalAbility* ability = vassal ? vassal->FindAbilityOfType(ABILITY_DIPLOMATIC) : nullptr;
        if (!ability)
            continue;
        // The ability's level selects the rating it acts on and its second value the size of the
        // effect. Type 4 counts towards whichever rating is asked for, and a second value of 0
        // adds nothing.
        const int32_t type = GetAbilityRatingType(ability->m_iLevel);
        if (ability->m_iSecond != 0 && (type == ratingType || type == 4))
            sum += GetDiplomaticValue(ability->m_iSecond);
    }
    return std::clamp(sum, -100, 100);
}

bool cPlayer::HasCrusaderVassal() const { return HasAbility(m_AssignedVassals, ABILITY_CRUSADER); }
bool cPlayer::HasSaintlyVassal() const { return HasAbility(m_AssignedVassals, ABILITY_SAINTLY); }
bool cPlayer::HasVassalWithExtraUnits() const
{
    for (const cVassal* vassal : m_AssignedVassals)
        if (vassal)
            for (const cVassalAbility& ability : vassal->m_Abilities)
                if (const int32_t type = GetAbilityType(ability.m_iID);
                    type == ABILITY_SIEGE_TRAIN || type == ABILITY_ADDITIONAL_COMPANY)
                    return true;
    return false;
}

bool cPlayer::HasUnassignedVassal(const cVassal* vassal) const
{
    return std::find(m_UnassignedVassals.begin(), m_UnassignedVassals.end(), vassal) != m_UnassignedVassals.end();
}

cVassal* cPlayer::GetAssignedVassal(int32_t id) const { return FindVassalIn(m_AssignedVassals, id); }
cVassal* cPlayer::GetUnassignedVassal(int32_t id) const { return FindVassalIn(m_UnassignedVassals, id); }

// Returns null if no unassigned vassal has the type. A later vassal replaces the current best only
// if the ranking calls him better.
cVassal* cPlayer::GetBestUnassignedVassal(int32_t type, const cVassalRanking& ranking) const
{
    cVassal* best = nullptr;
    for (cVassal* v : m_UnassignedVassals)
        if (v->m_iType == type && (!best || ranking.IsBetter(*v, *best)))
            best = v;
    return best;
}

// Counts the vassals that UpdateVassalBalance weighs against its target. Both arrays are cleared
// first, so the caller may pass them uninitialised.
int32_t cPlayer::CountUnassignedVassals(int32_t byType[8], int32_t byLevel[5]) const
{
    std::fill(byType, byType + 8, 0);
    std::fill(byLevel, byLevel + 5, 0);
    int32_t total = 0;
    for (const cVassal* v : m_UnassignedVassals)
    {
        // Lesser vassals are left out here and counted by CountLesserUnassignedVassals, so the
        // top-up and the balance do not disturb each other.
        if (v->m_iPowerLevel < POWER_COMMON || v->m_iPowerLevel > POWER_KINGDOM)
            continue;
        if (v->m_iType >= 0 && v->m_iType < kVassalTypeCount)
            ++byType[v->m_iType];
        // Slot 4 gathers vassals with requirements whatever their power level, and
        // DismissUnassignedVassal reads it that way. A vassal of unknown type still counts here
        // and in the total.
        ++byLevel[v->HasRequirements() ? 4 : v->m_iPowerLevel];
        ++total;
    }
    return total;
}

// Unlike the count above, a vassal with a type out of range is missing from the total as well.
int32_t cPlayer::CountLesserUnassignedVassals(int32_t byType[8]) const
{
    std::fill(byType, byType + 8, 0);
    int32_t total = 0;
    for (const cVassal* v : m_UnassignedVassals)
        if (v->m_iPowerLevel == POWER_LESSER && v->m_iType >= 0 && v->m_iType < kVassalTypeCount)
        {
            ++byType[v->m_iType];
            ++total;
        }
    return total;
}

// ---- server moves

bool cPlayer::AddVassal2UnassignedPool(cVassal* vassal, bool /*checks*/)
{
    // The checks of a knight's death or open battle come with the knight registry.
    if (HasUnassignedVassal(vassal))
        return false;
    VassalLog("cPlayer::AddVassal2UnassignedPool VassalID = %d PlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    // A vassal at court holds no parcel. A stale ID would otherwise follow him when he is assigned
    // again, as the assigned pool does not reset it.
    vassal->m_iAssignedParcel = -1;
    m_UnassignedVassals.push_back(vassal);
    vassal->SetPlayerID(m_iPlayerId);
    VassalLog("cPlayer::AddVassal2UnassignedPool VassalID = %d SetPlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    return true;
}

// Does the same bookkeeping as AddVassal2UnassignedPool and sends no message. ResolveVassalPools
// fills the pool through it. A duplicate returns false with owner and parcel untouched.
bool cPlayer::mAddVassal2UnassignedPool(cVassal* vassal)
{
    if (HasUnassignedVassal(vassal))
        return false;
    VassalLog("cPlayer::mAddVassal2UnassignedPool VassalID = %d PlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    m_UnassignedVassals.push_back(vassal);
    vassal->SetPlayerID(m_iPlayerId);
    VassalLog("cPlayer::mAddVassal2UnassignedPool VassalID = %d SetPlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    vassal->m_iAssignedParcel = -1;
    return true;
}

bool cPlayer::AddVassal2AssignedPool(cVassal* vassal)
{
    // The owner is set before the duplicate check, so it is written even when the call returns
    // false. The assigned parcel is not touched here and is left to the caller.
    vassal->SetPlayerID(m_iPlayerId);
    if (HasAssignedVassal(vassal))
        return false;
    VassalLog("cPlayer::AddVassal2AssignedPool VassalID = %d PlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    m_AssignedVassals.push_back(vassal);
    VassalLog("cPlayer::AddVassal2AssignedPool VassalID = %d SetPlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    // The minute counters restart whenever a vassal enters this pool, so time counted before that
    // does not carry over. A duplicate keeps his counters.
    for (cVassalAbility& a : vassal->m_Abilities)
        a.m_iMinuteCounter = 0;
    return true;
}

// Returns false and changes nothing if the vassal is not in the pool. On success he is in no pool
// of this house and has no owner, so the caller must find him a place.
bool cPlayer::RemoveAssignedVassal(cVassal* vassal)
{
    if (!UnlinkVassal(m_AssignedVassals, vassal))
        return false;
    VassalLog("cPlayer::RemoveAssignedVassal VassalID = %d PlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    vassal->SetPlayerID(-1);
    VassalLog("cPlayer::RemoveAssignedVassal VassalID = %d SetPlayerID = %d \n", vassal->m_iVassalID, -1);
    // Comes after the unlinking, so a scan of the assigned vassals, such as
    // CollectExtraUnitAbilities, no longer finds his abilities.
    WithdrawAbilityCompanies(vassal);
    return true;
}

// Returns null if the house has no such assigned vassal. The vassal passes through owner -1 and
// gets this house back from AddVassal2UnassignedPool, which also clears his parcel.
cVassal* cPlayer::RemoveAssignedVassal2UnassignedVassal(int32_t id, bool checks)
{
    cVassal* v = GetAssignedVassal(id);
    if (!v)
        return nullptr;
    UnlinkVassal(m_AssignedVassals, v);
    VassalLog("cPlayer::RemoveAssignedVassal2UnassignedVassal VassalID = %d PlayerID = %d \n", id, m_iPlayerId);
    v->SetPlayerID(-1);
    VassalLog("cPlayer::RemoveAssignedVassal2UnassignedVassal VassalID = %d SetPlayerID = %d \n", id, -1);
    AddVassal2UnassignedPool(v, checks);
    WithdrawAbilityCompanies(v);
    return v;
}

// Negative IDs are refused before the search. The vassal arrives in the assigned pool with the
// parcel he had at court, normally -1, so giving him land is a separate step.
cVassal* cPlayer::RemoveUnassignedVassal2AssignedVassal(int32_t id)
{
    cVassal* v = id < 0 ? nullptr : GetUnassignedVassal(id);
    if (!v)
        return nullptr;
    UnlinkVassal(m_UnassignedVassals, v);
    VassalLog("\tcPlayer::RemoveUnassignedVassal2AssignedVassal VassalID = %d PlayerID = %d \n", id, m_iPlayerId);
    v->SetPlayerID(-1);
    VassalLog("\tcPlayer::RemoveUnassignedVassal2AssignedVassal VassalID = %d SetPlayerID = %d \n", id, -1);
    AddVassal2AssignedPool(v);
    return v;
}

// Leaves the vassal without owner or pool. The callers in this file hand him straight to the
// vassal system with AddAvailableVassal.
cVassal* cPlayer::RemoveUnassignedVassal(int32_t id)
{
    cVassal* v = GetUnassignedVassal(id);
    if (!v)
        return nullptr;
    UnlinkVassal(m_UnassignedVassals, v);
    VassalLog("cPlayer::RemoveUnassignedVassal VassalID = %d PlayerID = %d \n", id, m_iPlayerId);
    v->SetPlayerID(-1);
    VassalLog("cPlayer::RemoveUnassignedVassal VassalID = %d SetPlayerID = %d \n", id, -1);
    return v;
}

// ---- client mirrors

bool cPlayer::ClientAddVassal2UnassignedPoolVassalID(cVassal* vassal)
{
    // The client mirrors change only the lists and the vassal himself. They send no messages,
    // since they repeat what the server has decided.
    if (HasUnassignedVassal(vassal))
        return false;
    VassalLog("cPlayer::ClientAddVassal2UnassignedPoolVassalID = %d PlayerID = %d \n", vassal->m_iVassalID,
              m_iPlayerId);
    vassal->m_iAssignedParcel = -1;
    m_UnassignedVassals.push_back(vassal);
    vassal->SetPlayerID(m_iPlayerId);
    VassalLog("cPlayer::ClientAddVassal2UnassignedPoolVassalID VassalID = %d SetPlayerID = %d \n", vassal->m_iVassalID,
              m_iPlayerId);
    return true;
}

// Unlike RemoveAssignedVassal, this does not withdraw the vassal's ability companies.
bool cPlayer::ClientRemoveAssignedVassal(cVassal* vassal)
{
    if (!UnlinkVassal(m_AssignedVassals, vassal))
        return false;
    VassalLog("cPlayer::ClientRemoveAssignedVassal VassalID = %d PlayerID = %d \n", vassal->m_iVassalID, m_iPlayerId);
    vassal->SetPlayerID(-1);
    VassalLog("cPlayer::ClientRemoveAssignedVassal VassalID = %d SetPlayerID = %d \n", vassal->m_iVassalID, -1);
    return true;
}

void cPlayer::ClientRemoveAssignedVassal2UnassignedVassal(cVassal* vassal)
{
    // The result is ignored, so a vassal the client did not list as assigned is still taken into
    // the unassigned pool.
    UnlinkVassal(m_AssignedVassals, vassal);
    vassal->SetPlayerID(-1);
    VassalLog("cPlayer::ClientRemoveAssignedVassal2UnassignedVassal VassalID = %d SetPlayerID = %d \n",
              vassal->m_iVassalID, -1);
    ClientAddVassal2UnassignedPoolVassalID(vassal);
}

// ---- automatic flows

void cPlayer::ReplenishUnassignedVassals()
{
    // Clients do not create vassals themselves; they learn of them through the messages sent
    // below.
    if ((m_uFlags & FLAG_NO_VASSAL_TOP_UP) || PoolIsMultiplayerClient() || !g_pVassalSystem)
        return;
    static const struct
    {
        const char* troop;
        int32_t men, second;
    } kTroops[] = {{"Peasants", 25, 12}, {"Footmen", 20, 10}, {"Crossbowmen", 20, 10}, {"Light Cavalry", 20, 7},
                   {"Warriors", 20, 7}};
    // Runs parallel to kTroops and adds up to 100, so each weight is a percentage: Peasants 34,
    // Warriors 13. A new troop needs an entry in both tables and a larger count in the
    // PickWeighted call.
    static const int32_t kWeights[] = {34, 20, 20, 13, 13};
    int32_t byType[8];
    CountLesserUnassignedVassals(byType);
    for (int32_t type = VASSAL_KNIGHT; type <= VASSAL_SERF; ++type)
    {
        // A house keeps three lesser knights and one of each other type up to VASSAL_SERF. With
        // one knight at hand, the loop below runs twice.
        const int32_t target = type == VASSAL_KNIGHT ? 3 : 1;
        for (; byType[type] < target; ++byType[type])
        {
            // A vassal already waiting in the system's pool is preferred; a new one is created
            // only when there is none.
            cVassal* v = g_pVassalSystem->GetAvailableVassal(type, POWER_LESSER, true);
            if (!v)
            {
                // Names the house for the vassal about to be created. It is global state, so it is
                // reset right after creation to keep later vassals from picking it up.
                g_VassalNaming = {m_iPlayerId, -1, -1};
                if (type == VASSAL_KNIGHT)
                {
                    // Only knights draw a troop at random. The other types are created without a
                    // troop name and with fixed numbers.
                    const auto& troop = kTroops[g_randomGenerator.PickWeighted(kWeights, 5, 0)];
                    v = g_pVassalSystem->InGameCreateVassal(type, POWER_LESSER, troop.troop, troop.men, troop.second);
                }
                else
                    v = g_pVassalSystem->InGameCreateVassal(type, POWER_LESSER, nullptr, 30, 10);
                g_VassalNaming = {};
            }
            AddVassal2UnassignedPool(v, true);
            VassalLog("Server sends message VassalAssignedToPlayer VassalID = %d PlayerID = %d\n", v->m_iVassalID,
                      m_iPlayerId);
            PoolSendAssigned(m_iPlayerId, v->m_iVassalID, false);
        }
    }
}

void cPlayer::UpdateVassalBalance()
{
    if (!g_pVassalSystem)
        return;
    // Spreads the work by slot: house 0 passes on every tick, house 1 on every second and house 3
    // on every fourth.
    if (gGame.m_Clock.m_iTickCount % int64_t(m_iPlayerId + 1) == 0)
    {
        // The target grows with the land held: four regions at two vassals per region give eight.
        const int32_t target = int32_t(m_OwnedRegions.size()) * s_iNumUnassignedVassalsPerRegion;
        int32_t byType[8], byLevel[5];
        const int32_t have = CountUnassignedVassals(byType, byLevel);
        // One vassal at most leaves or arrives per pass, so the pool drifts towards its target
        // instead of jumping to it.
        if (have > target)
            DismissUnassignedVassal(byLevel);
        else if (have < target)
        {
            cVassal* v = nullptr;
            // Tries the highest power level first and stops at the first one that yields a vassal.
            // If none does, the pool stays short until a later pass.
            for (int32_t level = POWER_KINGDOM; level >= POWER_COMMON && !v; --level)
                v = g_pVassalSystem->GetPlayerNonSpecialVassal(m_iPlayerId, level, true);
            if (v)
            {
                AddVassal2UnassignedPool(v, true);
                VassalLog("Server sends message VassalAssignedToPlayer VassalID = %d iPlayer = %d\n", v->m_iVassalID,
                          m_iPlayerId);
                PoolSendAssigned(m_iPlayerId, v->m_iVassalID, true);
            }
        }
    }
    // The knights of the unassigned vassals idle (the pool may change meanwhile).
    for (const cVassal* v : std::vector<cVassal*>(m_UnassignedVassals))
        if (cKnight* knight = v->m_iKnightID != -1 ? GetKnightList().FindKnight(v->m_iKnightID) : nullptr)
            knight->UpdateIdle();
    // The rewards of longstanding alliance and peace come with the dispositions.
}

// Expects the counts by level from CountUnassignedVassals, taken just before, as the random pick
// below is drawn from them.
void cPlayer::DismissUnassignedVassal(int32_t counts[5])
{
    int32_t category = 0;
    // The lowest category with anyone in it gives up a vassal. Counts of 0, 0, 2, 1, 3 choose
    // category 2, and those with requirements (4) come last. Slot 0 is not looked at.
    for (int32_t c = 1; c <= 4 && !category; ++c)
        if (counts[c] > 0)
            category = c;
    if (!category || !g_pVassalSystem)
        return;
    // A position among the vassals of the category, counted from 0: an index of 2 passes over two
    // of them and takes the third.
    int32_t index = counts[category] == 1 ? 0 : g_randomGenerator.Range(0, counts[category] - 1);
    for (cVassal* v : m_UnassignedVassals)
    {
        const bool inCategory = category == 4 ? v->HasRequirements() : v->m_iPowerLevel == category;
        if (!inCategory || index-- > 0)
            continue;
        RemoveUnassignedVassal(v->m_iVassalID);
        // Clients hear that the vassal is leaving before they hear of his removal, which is sent
        // only if the system's pool takes him.
        PoolSendLeaving(m_iPlayerId, v->m_iVassalID);
        if (g_pVassalSystem->AddAvailableVassal(v))
        {
            VassalLog("Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d\n", v->m_iVassalID,
                      m_iPlayerId);
            PoolSendRemoved(v->m_iVassalID, m_iPlayerId);
        }
        // The removal has changed the list this loop walks, so the loop must not take another
        // step.
        return;
    }
}

void cPlayer::UpdateSpecialVassals()
{
    // Rating gains advance on every call; only the arrivals and departures below keep to the
    // minute.
    for (cVassal* v : m_AssignedVassals)
        for (cVassalAbility& a : v->m_Abilities)
            a.TickRatingGain(*v);
    const int64_t tick = gGame.m_Clock.m_iTickCount;
    // No special vassal comes or goes before the first full minute of the game.
    if (tick < kVassalTicksPerMinute)
        return;
    // True on one tick per minute. With a phase of 7, it is the seventh tick after each full
    // minute.
    if (tick % kVassalTicksPerMinute == m_iArrivalPhase)
    {
        // The summary is renewed right before the requirements are tested, so that they are judged
        // on current holdings.
        UpdateHoldingsSummary();
        CheckSpecialVassalArrivals();
    }
    if (tick % kVassalTicksPerMinute == m_iLeavingPhase)
    {
        UpdateHoldingsSummary();
        DoSpecialVassalLeaving();
    }
}

void cPlayer::CheckSpecialVassalArrivals()
{
    if (!g_pVassalSystem || g_pVassalSystem->GetAvailableWithRequirements() <= 0)
        return;
    // IDs are collected first because taking a vassal changes the pool that this scan walks.
    std::vector<int32_t> ids;
    for (cVassal* v : g_pVassalSystem->GetAvailablePool())
        if (v->HasRequirements() && v->MeetsAllRequirements(*this, false))
            ids.push_back(v->m_iVassalID);
    const int32_t count = int32_t(ids.size());
    if (count == 0)
        return;
    // Keeps the divisor below at 1 or more, even if the setting is 0 or negative.
    const int32_t per = std::max(1, s_iOneSpecialVassalComingPerX);
    // Rounds up, so at least one vassal comes: with one per 3, six candidates give 5 / 3 + 1 = 2
    // and seven give 6 / 3 + 1 = 3. The result never exceeds the number of candidates, which keeps
    // the index below in range.
    const int32_t n = (count - 1) / per + 1;
    // Shuffling decides which candidates come, since only the first n are taken.
    if (count > 1)
        g_randomGenerator.Shuffle(ids.data(), count);
    for (int32_t i = 0; i < n; ++i)
    {
        cVassal* v = g_pVassalSystem->TakeAvailableVassalByID(ids[size_t(i)], true);
        if (!v)
            continue;
        // Once he joins a house, the bar against a particular house is lifted.
        v->m_iBarredHouse = -1;
        AddVassal2UnassignedPool(v, true);
        VassalLog("Server sends message VassalAssignedToPlayer VassalID = %d iToPlayer = %d\n", v->m_iVassalID,
                  m_iPlayerId);
        PoolSendAssigned(m_iPlayerId, v->m_iVassalID, true);
    }
}

void cPlayer::DoSpecialVassalLeaving()
{
    if (!g_pVassalSystem)
        return;
    // Both lists are filled before anyone moves, because each move changes the pools being
    // scanned. It also means an assigned vassal sent to court below is not handled twice.
    std::vector<cVassal*> unassigned, assigned;
    for (cVassal* v : m_UnassignedVassals)
        if (v->HasRequirements() && !v->MeetsAllRequirements(*this, true))
            unassigned.push_back(v);
    for (cVassal* v : m_AssignedVassals)
        if (v->HasRequirements() && !v->MeetsAllRequirements(*this, true))
            assigned.push_back(v);
    // Works on the unassigned pool only, so an assigned vassal has to be moved there before he can
    // be released. The removal message depends on the system's pool accepting him.
    auto release = [&](cVassal* v, const char* line) {
        RemoveUnassignedVassal(v->m_iVassalID);
        if (g_pVassalSystem->AddAvailableVassal(v))
        {
            VassalLog(line, v->m_iVassalID, m_iPlayerId);
            PoolSendRemoved(v->m_iVassalID, m_iPlayerId);
        }
    };
    if (!unassigned.empty())
        VassalLog("cPlayer::DoSpecialVassalLeaving iPlayer = %d (UnassignedVassalLeaving)\n", m_iPlayerId);
    for (cVassal* v : unassigned)
    {
        PoolSendLeaving(m_iPlayerId, v->m_iVassalID);
        release(v, "Server sends message VassalRemovedFrom VassalID = %d iPlayer = %d\n");
    }
    if (!assigned.empty())
        VassalLog("cPlayer::DoSpecialVassalLeaving iPlayer = %d (AssignedVassalLeaving)\n", m_iPlayerId);
    for (cVassal* v : assigned)
    {
        PoolSendLeaving(m_iPlayerId, v->m_iVassalID);
        // His parcel lets him go (the parcels' unlinking comes with the parcel
        // kinds): he goes back to court first.
        RemoveAssignedVassal2UnassignedVassal(v->m_iVassalID, true);
        // A homeless vassal is not handed to the available pool. The clients get a message of
        // their own for him in place of the removal.
        if (v->m_iFlags & cVassal::FLAG_HOMELESS)
        {
            VassalLog("Server sends message VassalMovedToHomelessPool VassalID = %d iFromPlayer = %d\n", v->m_iVassalID,
                      m_iPlayerId);
            if (cMessageSystem* m = VassalMessages())
                m->GameServerMessageVassalMovedToHomelessPool(v->m_iVassalID, m_iPlayerId);
        }
        else
            release(v, "Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d\n");
    }
}

void cPlayer::ReleaseDefeatedHouse()
{
    // The house's armies are disbanded by the army list.
    if (!g_pVassalSystem)
        return;
    // A copy, because RemoveUnassignedVassal edits the member list during the loop.
    const std::vector<cVassal*> pool = m_UnassignedVassals;
    for (cVassal* v : pool)
    {
        RemoveUnassignedVassal(v->m_iVassalID);
        g_pVassalSystem->AddAvailableVassal(v);
        VassalLog("Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d\n", v->m_iVassalID,
                  m_iPlayerId);
        // Sent whether or not the system's pool accepted the vassal, unlike in the other flows.
        PoolSendRemoved(v->m_iVassalID, m_iPlayerId);
    }
}

// Turns the stored ID lists into pointers, so the vassal system must already hold its vassals. IDs
// it does not know are dropped.
void cPlayer::ResolveVassalPools()
{
    m_AssignedVassals.clear();
    m_UnassignedVassals.clear();
    if (g_pVassalSystem)
    {
        for (int32_t id : m_AssignedVassalIds)
            if (cVassal* v = g_pVassalSystem->FindVassal(id))
                AddVassal2AssignedPool(v);
        for (int32_t id : m_UnassignedVassalIds)
            if (cVassal* v = g_pVassalSystem->FindVassal(id))
                mAddVassal2UnassignedPool(v);
    }
    // The IDs are used up here. A second call without new ones would clear both pools and leave
    // them empty.
    m_AssignedVassalIds.clear();
    m_UnassignedVassalIds.clear();
}

namespace
{
// Scope 4: both parcels in one region; scope 5: in one kingdom (255 matches nothing).
bool SameRegionOrKingdom(int32_t scope, int32_t a, int32_t b)
{
    // A negative parcel ID has no region, so the answer is false.
    const cParcelRegion* ra = a >= 0 ? gGame.GetParcelRegion(a) : nullptr;
    const cParcelRegion* rb = b >= 0 ? gGame.GetParcelRegion(b) : nullptr;
    if (!ra || !rb)
        return false;
    const int32_t x = scope == 4 ? ra->GetRegionID() : ra->GetKingdomID();
    // -1 means no region or kingdom. Without this test, two parcels that both lack one would count
    // as together.
    return x != -1 && x == (scope == 4 ? rb->GetRegionID() : rb->GetKingdomID());
}
}  // namespace

// Finds the siege trains and additional companies that reach a parcel, leaving out one vassal if
// asked; null leaves out nobody. The entries point into the vassals' ability lists and hold only
// while those lists stay unchanged.
std::vector<cPlayer::sExtraUnitAbility> cPlayer::CollectExtraUnitAbilities(const cVassal* except, int32_t parcelID) const
{
    std::vector<sExtraUnitAbility> found;
    for (const cVassal* v : m_AssignedVassals)
    {
        if (v == except)
            continue;
        for (size_t i = 0; i < v->m_Abilities.size(); ++i)
        {
            const cVassalAbility& a = v->m_Abilities[i];
            const int32_t type = GetAbilityType(a.m_iID);
            if (type != ABILITY_SIEGE_TRAIN && type != ABILITY_ADDITIONAL_COMPANY)
                continue;
            // Scope 6 reaches everywhere, 3 only the vassal's own parcel, 4 his region and 5 his
            // kingdom. For a parcelID of -1 only scope 6 passes, because -1 would otherwise match
            // every vassal without land.
            if (a.m_iScope == 6 || (a.m_iScope == 3 && v->m_iAssignedParcel == parcelID && parcelID != -1) ||
                ((a.m_iScope == 4 || a.m_iScope == 5) && SameRegionOrKingdom(a.m_iScope, parcelID, v->m_iAssignedParcel)))
                found.push_back({&a, v, int32_t(i)});
        }
    }
    return found;
}

// With a parcel, handles just that one and leaves its kind and owner to the caller. With null,
// walks all castles and cities of this house.
void cPlayer::AddAbilityCompaniesToGarrisons(const cServerResourceParcel* parcel) const
{
    const auto addTo = [this](const cServerResourceParcel& p) {
        // Garrisons are stored as knight IDs, and one that finds no knight is passed over.
        for (const int32_t id : p.m_GarrisonKnightIDs)
            if (cKnight* knight = GetKnightList().FindKnight(id))
                knight->GetData().AddAbilityCompanies(this, nullptr, p.GetId());
    };
    if (parcel)
        return addTo(*parcel);
    if (!g_pServerParcelTable)
        return;
    for (const cServerResourceParcel* p : g_pServerParcelTable->GetParcelList())
        if ((p->GetKind() == cServerResourceParcel::KIND_CASTLE || p->GetKind() == cServerResourceParcel::KIND_CITY) &&
            p->GetOwnerPlayerID() == m_iPlayerId)
            addTo(*p);
}

// With an army, handles just that one without checking its owner; with null, walks all armies of
// this house.
void cPlayer::AddAbilityCompaniesToArmies(const cServerResourceArmy* army) const
{
    const auto addTo = [this](const cServerResourceArmyData& a) {
        // A knight kept in a building takes the abilities that reach that parcel.
        const int32_t parcelID = (a.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) ? a.m_iTargetParcelId : -1;
        for (int32_t i = 0; i < a.GetKnightCount(); ++i)
        {
            cKnightData& d = a.GetKnight(i)->GetData();
            // The knight's own parcel comes first, then the besieged one, then -1. His vassal is
            // passed along too, where the garrison version passes null.
            d.AddAbilityCompanies(this, d.GetVassal(), d.GetParcel() ? d.GetParcel()->GetId() : parcelID);
        }
    };
    if (army)
        return addTo(army->GetArmyData());
    if (!g_pServerArmyList)
        return;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
        if (node->item->GetOwnerPlayerID() == m_iPlayerId)
            addTo(node->item->GetArmyData());
}

/*
 * Takes diplomatic acts between houses from proposal to end. The server validates a proposal,
 * drops pending agreements it replaces and applies its first phase; one-shot acts and gifts end
 * there, while the rest wait in a list until they are answered, expire or lose their validity.
 * Clients hold mirrors that follow the server's create and remove messages. A pass over the list
 * judges every agreement against one snapshot of houses and relations. Entries join through
 * AddAgreement and leave singly through RemoveAgreement, which keep the count of land agreements
 * right; the expiry bound may lag behind removals.
 */
#include "houses/cAgreementSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/ByteStream.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "interface/cPoliticalLevelInterface.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// The do-while makes the macro one statement, so it can follow an unbraced if. The arguments are
// evaluated only while the debug flag is set, so they must have no side effects.
#define AGREEMENT_LOG(...)                                                   \
    do                                                                       \
    {                                                                        \
        if (gGame.m_uDebugFlags & GAME_FLAG_DEBUG_AGREEMENTS)                \
            LogPrintf(u"Agreements_debug.txt", u"a", __VA_ARGS__);           \
    } while (0)

namespace
{
// The index is the refusal code, so the order must match the numbers Validate and CheckAcceptance
// return: 15, for example, is the refusal to invite an attack on one's own region. Slot 0 is null
// because 0 means no refusal.
constexpr const char16_t* kRefusalKeys[] = {
    nullptr,
    u"T_AM_No_Agreement",
    u"T_AM_Player_Not_In_Game",
    u"T_AM_FromArmyInToParcel",
    u"T_AM_ToArmyInFromParcel",
    u"T_AM_AlreadyAtWar",
    u"T_AM_AlreadyAtPeace",
    u"T_AM_AlreadyAllies",
    u"T_AM_NotAllies",
    u"T_AM_PeaceNotAtWar",
    u"T_AM_CantDeclareWarOnSelf",
    u"T_AM_CantAllyWithSelf",
    u"T_AM_AlliesNotAtPeace",
    u"T_AM_CantOfferPeaceWithSelf",
    u"T_AM_CantWarnOwnHouse",
    u"T_AM_CantInviteAttackOwnRegion",
    u"T_AM_RegionNotYours",
    u"T_AM_CantGiveGiftToSelf",
    u"T_AM_CantAffordGift",
    u"T_AM_GiftAmountZero",
};

// An army of armyHouse stands on a parcel 0..499 of parcelHouse.
bool ArmyStandsOnParcelOf(int32_t armyHouse, int32_t parcelHouse)
{
    // Without the map, the armies or the parcels the answer is false, so a peace is not refused
    // for want of them.
    const cBaseMap* pMap = gGame.GetKingdomMap();
    if (!g_pServerArmyList || !g_pServerParcelTable || !pMap)
        return false;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmy* pArmy = node->item;
        if (pArmy->GetOwnerPlayerID() != armyHouse)
            continue;
        int32_t x = 0, y = 0;
        pArmy->GetTilePosition(x, y);
        const int32_t id = pMap->GetParcelAtTilePoint(x, y);
        // An army off every parcel gets a null parcel here and counts for nobody.
        const cServerResourceParcel* pParcel = g_pServerParcelTable->GetParcel(id);
        if (pParcel && pParcel->GetOwnerPlayerID() == parcelHouse)
            return true;
    }
    return false;
}

// The owner of a defined region 1..100; false for any other ID.
bool RegionOwner(int32_t region, int32_t& owner)
{
    const cRegion* pRegion = gGame.GetRegion(region);
    if (!pRegion || !pRegion->IsDefined())
        return false;
    owner = pRegion->m_iOwner;
    return true;
}

// Keeps the low 32 bits of the clock, the width in which agreements store their ticks.
int32_t CurrentTick() { return int32_t(uint32_t(uint64_t(gGame.m_Clock.m_iTickCount))); }

// What the validity of an agreement reads of the houses and their relations,
// taken once for a whole pass over the pending agreements (nothing in a pass
// changes it).
struct sPoliticalState
{
    uint32_t uActive = 0;  // bit i: house i is in the game
    // DropInvalid keeps this number to tell later whether any relation has changed since its
    // check.
    const uint64_t uRelations = GetPoliticalRelationships().GetChangeCount();
    // Borrowed from the relation table and not copied, so a state must not be kept beyond its
    // pass.
    const int32_t* pCells = GetPoliticalRelationships().GetCells().data();
    const int32_t iTableHouses = GetPoliticalRelationships().GetHouseCount();

    sPoliticalState()
    {
        // Houses 0 and 3 in the game give 1 + 8 = 9.
        for (int32_t i = 0; i < cPlayer::kHouses; ++i)
            if (gGame.IsPlayerActive(i))
                uActive |= 1u << i;
    }
    // The range is tested before the shift, because a shift by a negative or too large count is
    // undefined.
    bool Active(int32_t i) const { return i >= 0 && i < cPlayer::kHouses && (uActive >> i & 1u) != 0; }
    // The relation of two active houses, as cPoliticalRelationships::GetRelation reads it.
    int32_t Relation(int32_t a, int32_t b) const
    {
        // A house beyond the table reads as relation 0. Negative IDs are not caught here, so
        // Active must have passed for both houses first.
        return a < iTableHouses && b < iTableHouses ? pCells[cPoliticalRelationships::TriangleIndex(a, b)] : 0;
    }
};

// Declared ahead because ValidateAgreement, outside this namespace, calls it before its body
// appears.
inline int32_t Validate(const sPoliticalState& state, int32_t type, int32_t from, int32_t to, int32_t region,
                        int32_t amount);

cMessageSystem* Messages() { return gGame.GetMessageSystem(); }
}  // namespace

bool IsHostileAgreementType(int32_t type) { return type >= 0 && type <= 3; }

bool IsRelationAgreementType(int32_t type) { return type >= 0 && type <= 5; }

bool IsOneShotAgreementType(int32_t type)
{
    return IsHostileAgreementType(type) || type == AGREEMENT_WARN || type == AGREEMENT_HONORABLE_WITHDRAWAL;
}

const char16_t* GetAgreementRefusalKey(int32_t code)
{
    // Code 0 gives null like any code outside the table, so success has no text.
    return code >= 1 && code < int32_t(std::size(kRefusalKeys)) ? kRefusalKeys[code] : nullptr;
}

// The unnamed parameter is value2, which plays no part in validity.
int32_t ValidateAgreement(int32_t type, int32_t from, int32_t to, int32_t region, int32_t, int32_t amount)
{
    return Validate(sPoliticalState(), type, from, to, region, amount);
}

namespace
{
// The tests of the types that look at the land: an army of the proposer on
// the other house's parcels (peace), the owner of a region (invitations,
// requests for help), the giver's treasury (gifts).
[[gnu::noinline]] int32_t ValidateLand(int32_t type, int32_t from, int32_t to, int32_t region, int32_t amount)
{
    int32_t owner = -1;
    switch (type)
    {
    case AGREEMENT_OFFER_PEACE:
        // Looks only at the proposer's armies. Those of the other house are tested by
        // CheckAcceptance when it accepts.
        return ArmyStandsOnParcelOf(from, to) ? 3 : 0;
    case AGREEMENT_INVITE_ATTACK:
        // A region that is not defined cannot be attacked either.
        return !RegionOwner(region, owner) || owner == from ? 15 : 0;
    case AGREEMENT_REQUEST_HELP:
        return !RegionOwner(region, owner) || owner != from ? 16 : 0;
    case AGREEMENT_GIFT:
    {
        // A gift of -1 crowns is no gift: it falls to the test of zero or less.
        const cPlayer* pGiver = gGame.GetPlayer(from);
        // With a treasury of 100, a gift of 150 gives 18, one of 100 passes and one of 0 gives 19.
        if (amount > 0 && pGiver && amount > pGiver->GetTreasury())
            return 18;
        return amount <= 0 ? 19 : 0;
    }
    default:
        return 0;
    }
}

// The house and relation tests of every type (a pass over many agreements
// runs them for each), then the land tests of the types that have them.
inline int32_t Validate(const sPoliticalState& state, int32_t type, int32_t from, int32_t to, int32_t region,
                        int32_t amount)
{
    // Must come first: the relation lookup below relies on both IDs being in range.
    if (!state.Active(from) || !state.Active(to))
        return 2;
    const int32_t relation = state.Relation(from, to);
    const bool self = from == to;
    switch (type)
    {
    case AGREEMENT_DECLARE_WAR:
        // The test for one's own house comes before the relation, so a war on oneself gets its own
        // refusal whatever the table holds for that pair.
        return self ? 10 : cPoliticalRelationships::IsAtWar(relation) ? 5 : 0;
    case AGREEMENT_BREAK_ALLIANCE:
        return relation != cPoliticalRelationships::RELATION_ALLIANCE ? 8 : 0;
    case AGREEMENT_OFFER_ALLIANCE:
        if (self)
            return 11;
        if (relation == cPoliticalRelationships::RELATION_ALLIANCE)
            return 7;
        // An alliance can only grow out of peace, so a pair at war gets 12 and must make peace
        // first.
        return relation != cPoliticalRelationships::RELATION_PEACE ? 12 : 0;
    case AGREEMENT_OFFER_PEACE:
        if (self)
            return 13;
        if (relation == cPoliticalRelationships::RELATION_PEACE)
            return 6;
        // Peace was ruled out above, so 9 is for a relation that is neither peace nor war. The
        // search through the armies comes last and runs only for pairs at war.
        if (!cPoliticalRelationships::IsAtWar(relation))
            return 9;
        return ValidateLand(type, from, to, region, amount);
    case AGREEMENT_WARN:
        return self ? 14 : 0;
    case AGREEMENT_INVITE_ATTACK:
    case AGREEMENT_REQUEST_HELP:
        return ValidateLand(type, from, to, region, amount);
    case AGREEMENT_GIFT:
        return self ? 17 : ValidateLand(type, from, to, region, amount);
    // Crusades, honourable withdrawals and the trade types have no test beyond both houses being
    // in the game.
    default:
        return 0;
    }
}

// cAgreement::StillStands with the state of the pass.
bool StillStands(const cAgreement& a, const cAgreement* pNewer, const sPoliticalState& state)
{
    // The pair matches in either direction: a pending peace offer from house 1 to house 2 falls
    // when 2 declares war on 1. Types above 5, such as gifts and invitations, neither replace nor
    // are replaced.
    if (pNewer && IsRelationAgreementType(a.m_iType) && IsRelationAgreementType(pNewer->m_iType) &&
        ((pNewer->m_iFromPlayer == a.m_iFromPlayer && pNewer->m_iToPlayer == a.m_iToPlayer) ||
         (pNewer->m_iFromPlayer == a.m_iToPlayer && pNewer->m_iToPlayer == a.m_iFromPlayer)))
        return false;
    return Validate(state, a.m_iType, a.m_iFromPlayer, a.m_iToPlayer, a.m_iRegion, a.m_iAmount) == 0;
}
}  // namespace

// ---- cAgreement ---------------------------------------------------------------------

cAgreement::cAgreement(int32_t type, int32_t from, int32_t to, float duration, int32_t region, int32_t value2,
                       int32_t amount)
    : m_iType(type), m_iFromPlayer(from), m_iToPlayer(to), m_iRegion(region), m_iValue2(value2),
      m_iAmount(amount), m_iCreationTick(CurrentTick())
{
    if (duration > 0.0f)
    {
        // Turns seconds into ticks: 10 seconds at 0.25 seconds a tick are 40. The limit is applied
        // before the cast, since converting a double too large for an int32_t is undefined.
        const double ticks = double(duration) / gGame.m_Clock.m_dSecondsPerTick;
        const int32_t whole = ticks < 2147483647.0 ? int32_t(ticks) : INT32_MAX;
        // Added as unsigned because overflow of a signed sum is undefined.
        m_iExpiryTick = int32_t(uint32_t(m_iCreationTick) + uint32_t(whole));
    }
}

int32_t cAgreement::Validate() const
{
    return ValidateAgreement(m_iType, m_iFromPlayer, m_iToPlayer, m_iRegion, m_iValue2, m_iAmount);
}

bool cAgreement::StillStands(const cAgreement* pNewer) const
{
    // The leading colons are needed: without them the name would find this method and not the free
    // function. The state is built for this one question; passes over the list share one.
    return ::StillStands(*this, pNewer, sPoliticalState());
}

int32_t cAgreement::CheckAcceptance() const
{
    // The houses are swapped against the test made at the offer. An offer can thus be made while
    // the other house's army stands on the proposer's land, but not accepted until it has left.
    return m_iType == AGREEMENT_OFFER_PEACE && ArmyStandsOnParcelOf(m_iToPlayer, m_iFromPlayer) ? 4 : 0;
}

void ExecuteGoldGift(const cAgreement& agreement)
{
    cPlayer* pGiver = gGame.GetPlayer(agreement.m_iFromPlayer);
    cPlayer* pTaker = gGame.GetPlayer(agreement.m_iToPlayer);
    // The taker gets what was really taken and not the amount asked, so a treasury that shrank
    // since validation creates no crowns.
    const int32_t crowns = pGiver ? pGiver->SpendTreasury(agreement.m_iAmount) : 0;
    if (pTaker)
        pTaker->AddTreasury(crowns);
}

// ---- cAgreementSystem ---------------------------------------------------------------

int32_t cAgreementSystem::ServerCreateAgreement(int32_t type, int32_t from, int32_t to, float duration,
                                                int32_t region, int32_t value2, int32_t amount)
{
    // Past this test r is 0, so the later returns of r all mean success.
    const int32_t r = ValidateAgreement(type, from, to, region, value2, amount);
    if (r > 0)
        return r;
    if ((type == AGREEMENT_DECLARE_WAR || type == AGREEMENT_DECLARE_CRUSADE) && g_pRatingSystem)
    {
        // A crusading proposer turns a plain war into type 2, while a declared crusade stays type
        // 1. If the target is the crusader, the sides change places: a war declared by 1 on 3
        // becomes type 2 from 3 to 1. If neither is, nothing changes.
        const int32_t crusader = g_pRatingSystem->GetCrusadingHouse(from, to, true);
        if (crusader == from)
        {
            if (type == AGREEMENT_DECLARE_WAR)
                type = AGREEMENT_CRUSADE_FROM_WAR;
        }
        else if (crusader == to)
        {
            std::swap(from, to);
            type = AGREEMENT_CRUSADE_FROM_WAR;
        }
    }
    auto pNew = std::make_unique<cAgreement>(type, from, to, duration, region, value2, amount);
    // One-shot acts and gifts use up an ID too, so the IDs of pending agreements can have gaps.
    pNew->m_iID = m_iNextID++;
    AGREEMENT_LOG(u"Server creates Agreement iID = %d eType = %d iFromPlayer = %d iToPlayer=%d \n", pNew->m_iID,
                  type, from, to);
    // Runs while the new agreement is still outside the list; inside it, a relation type would
    // match its own pair and be dropped by itself.
    DropSuperseded(pNew.get());
    ApplyPhase(*pNew, AGREEMENT_PHASE_OFFERED);
    // The act has had its effect in ApplyPhase; it is freed on return and clients get no mirror of
    // it.
    if (IsOneShotAgreementType(type))
        return r;
    if (type == AGREEMENT_GIFT)
    {
        ExecuteGoldGift(*pNew);
        return r;
    }
    // Read before the move, which leaves pNew null.
    const int32_t id = pNew->m_iID;
    AddAgreement(std::move(pNew));
    AGREEMENT_LOG(u"Server sends to clients to creating Agreement iID = %d eType = %d iFromPlayer = %d iToPlayer=%d \n",
                  id, type, from, to);
    if (cMessageSystem* pMessages = Messages())
        pMessages->GameServerMessageCreateAgreement(id, type, from, to, int32_t(duration), region, value2, amount, r);
    return r;
}

int32_t cAgreementSystem::ServerResolveAgreement(cAgreement* pAgreement, bool bAccept)
{
    // Only a pending agreement is read: another pointer may be gone.
    const bool pending = IndexOf(pAgreement) >= 0;
    AGREEMENT_LOG(u"Server ResolveAgreement iID = %d bAccept = %d \n", pending ? pAgreement->m_iID : -1,
                  int32_t(bAccept));
    if (!pending)
        return 1;
    // Only an acceptance can be refused. A decline goes through, and a refused acceptance leaves
    // the agreement pending for another answer.
    if (bAccept)
        if (const int32_t r = pAgreement->CheckAcceptance(); r > 0)
            return r;
    // Comes before the removal, which frees the agreement the reactions read.
    ApplyPhase(*pAgreement, bAccept ? AGREEMENT_PHASE_ACCEPTED : AGREEMENT_PHASE_DECLINED);
    RemoveAgreement(pAgreement, true);
    return 0;
}

bool cAgreementSystem::IsDue(const cAgreement& agreement, uint32_t uNow)
{
    // The comparison is strict: an expiry tick of 500 is due from tick 501. An agreement without
    // expiry has the highest bound and is never due.
    return ExpiryBound(agreement) < uNow;
}

bool cAgreementSystem::ReadsLand(const cAgreement& agreement)
{
    // Must name every type whose test goes through ValidateLand. One left out would be skipped by
    // later checks even after armies, regions or treasuries changed.
    switch (agreement.m_iType)
    {
    case AGREEMENT_OFFER_PEACE:
    case AGREEMENT_INVITE_ATTACK:
    case AGREEMENT_REQUEST_HELP:
    case AGREEMENT_GIFT:
        return true;
    default:
        return false;
    }
}

uint32_t cAgreementSystem::ExpiryBound(const cAgreement& agreement)
{
    return agreement.m_iExpiryTick > 0 ? uint32_t(agreement.m_iExpiryTick) : UINT32_MAX;
}

uint32_t cAgreementSystem::EarliestExpiry() const
{
    // Also the answer for an empty list, which makes ExpireAgreements return early.
    uint32_t earliest = UINT32_MAX;
    for (const auto& p : m_Agreements)
        earliest = std::min(earliest, ExpiryBound(*p));
    return earliest;
}

void cAgreementSystem::ExpireAgreements()
{
    const uint32_t now = uint32_t(CurrentTick());
    // Goes first, so an agreement that is both invalid and overdue is removed without the expiry
    // reactions.
    DropInvalid(nullptr, true);
    // The bound can be too low after a removal, which costs one needless scan, but it must never
    // be too high, or an expiry would be missed.
    if (now <= m_uEarliestExpiry)
        return;
    for (size_t i = 0; i < m_Agreements.size();)
    {
        cAgreement* p = m_Agreements[i].get();
        if (!IsDue(*p, now))
        {
            ++i;
            continue;
        }
        // Both houses react, the receiver first. ApplyPhase is not used, so an expiry brings no
        // rating event and no change of relation.
        if (cPlayer* pTo = gGame.GetPlayer(p->m_iToPlayer))
            pTo->ReactToAgreement(*p, AGREEMENT_PHASE_EXPIRED);
        if (cPlayer* pFrom = gGame.GetPlayer(p->m_iFromPlayer))
            pFrom->ReactToAgreement(*p, AGREEMENT_PHASE_EXPIRED);
        // The reactions may have changed the list: go on from where this one is.
        const int32_t at = IndexOf(p);
        // A reaction already removed this one, so index i may hold another agreement and is looked
        // at again without moving on.
        if (at < 0)
            continue;
        i = size_t(at);
        // The next agreement slides into index i, so i is not raised.
        RemoveAgreement(p, true);
    }
    m_uEarliestExpiry = EarliestExpiry();
}

void cAgreementSystem::ApplyPhase(cAgreement& agreement, int32_t phase)
{
    const bool answer = phase == AGREEMENT_PHASE_ACCEPTED || phase == AGREEMENT_PHASE_DECLINED;
    // An answer is news for the proposer; other phases are news for the receiver.
    if (cPlayer* pReacting = gGame.GetPlayer(answer ? agreement.m_iFromPlayer : agreement.m_iToPlayer))
        pReacting->ReactToAgreement(agreement, phase);
    if (g_pRatingSystem)
        g_pRatingSystem->ApplyAgreementEvent(agreement, phase);
    // One-shot acts change the relation when made, the others only when accepted. It comes last,
    // after the reaction and the rating event have run.
    if ((phase == AGREEMENT_PHASE_OFFERED && IsOneShotAgreementType(agreement.m_iType)) ||
        phase == AGREEMENT_PHASE_ACCEPTED)
        GetPoliticalRelationships().ApplyAgreement(agreement);
}

void cAgreementSystem::AddAgreement(std::unique_ptr<cAgreement> pAgreement)
{
    if (!pAgreement)
        return;
    // Not checked yet.
    m_bAllChecked = false;
    // The bool counts as 0 or 1; RemoveAgreement takes off the same value, which works because a
    // pending agreement's type does not change.
    m_iLandAgreements += ReadsLand(*pAgreement);
    m_uEarliestExpiry = std::min(m_uEarliestExpiry, ExpiryBound(*pAgreement));
    // Copied before the move empties the pointer; the screen is told only once the list holds the
    // agreement.
    const int32_t from = pAgreement->m_iFromPlayer, to = pAgreement->m_iToPlayer;
    m_Agreements.push_back(std::move(pAgreement));
    // The political screen's offers for the local house follow.
    PLIOnAgreementsChanged(from, to);
}

int32_t cAgreementSystem::IndexOf(const cAgreement* pAgreement) const
{
    // Compares addresses without reading through the pointer, so a pointer to an agreement already
    // freed may be asked about.
    for (size_t i = 0; i < m_Agreements.size(); ++i)
        if (m_Agreements[i].get() == pAgreement)
            return int32_t(i);
    return -1;
}

void cAgreementSystem::RemoveAgreement(cAgreement* pAgreement, bool bNotify)
{
    const int32_t at = IndexOf(pAgreement);
    if (at < 0)
        return;
    if (bNotify)
    {
        // The message needs the ID, so it is sent before the erase frees the agreement.
        AGREEMENT_LOG(u"Server sends message to remove Agreement iID = %d \n", pAgreement->m_iID);
        if (cMessageSystem* pMessages = Messages())
            pMessages->GameServerMessageRemoveAgreement(pAgreement->m_iID);
    }
    // The expiry bound is not raised here; ExpireAgreements works it out again when it next scans.
    m_iLandAgreements -= ReadsLand(*pAgreement);
    const int32_t from = pAgreement->m_iFromPlayer, to = pAgreement->m_iToPlayer;
    m_Agreements.erase(m_Agreements.begin() + at);
    PLIOnAgreementsChanged(from, to);
}

// Asks for the full check, since a newer agreement can unseat one that passed before.
void cAgreementSystem::DropSuperseded(const cAgreement* pNewer) { DropInvalid(pNewer, false); }

void cAgreementSystem::DropInvalid(const cAgreement* pNewer, bool bKnownValid)
{
    const sPoliticalState state;
    // The short check needs all of this: the caller allows it, nothing was added since the last
    // check, and the same houses and relations are in force. With no land agreements there is then
    // nothing to do.
    const bool bLandOnly = bKnownValid && m_bAllChecked && m_uCheckedActive == state.uActive &&
                           m_uCheckedRelations == state.uRelations;
    if (bLandOnly && m_iLandAgreements == 0)
        return;
    // Noted first: an agreement added meanwhile is left for the next check.
    m_bAllChecked = true;
    m_uCheckedActive = state.uActive;
    m_uCheckedRelations = state.uRelations;
    for (size_t i = 0; i < m_Agreements.size();)
    {
        cAgreement* p = m_Agreements[i].get();
        // After a removal the next agreement takes this index, so only one that stays moves the
        // index on.
        if ((!bLandOnly || ReadsLand(*p)) && !StillStands(*p, pNewer, state))
            RemoveAgreement(p, true);
        else
            ++i;
    }
}

cAgreement* cAgreementSystem::FindAgreement(int32_t type, int32_t from, int32_t to, int32_t region, int32_t value2,
                                            int32_t amount) const
{
    for (const auto& p : m_Agreements)
        if (p->m_iType == type && p->m_iFromPlayer == from && p->m_iToPlayer == to && p->m_iRegion == region &&
            p->m_iValue2 == value2 && p->m_iAmount == amount)
            return p.get();
    return nullptr;
}

cAgreement* cAgreementSystem::GetAgreement(int32_t id) const
{
    for (const auto& p : m_Agreements)
        if (p->m_iID == id)
            return p.get();
    return nullptr;
}

void cAgreementSystem::ClientCreateAgreement(int32_t id, int32_t type, int32_t from, int32_t to, float duration,
                                             int32_t region, int32_t value2, int32_t amount)
{
    // The constructor stamps this machine's current tick, so the mirror's expiry counts from its
    // arrival here.
    auto p = std::make_unique<cAgreement>(type, from, to, duration, region, value2, amount);
    // The server's ID is taken over, because its remove message names the agreement by that
    // number. No validation or phase runs for a mirror.
    p->m_iID = id;
    AGREEMENT_LOG(u"Client recieves message & create Agreement iID = %d eType = %d iFromPlayer = %d iToPlayer=%d \n",
                  id, type, from, to);
    AddAgreement(std::move(p));
}

void cAgreementSystem::ClientRemoveAgreement(int32_t id)
{
    AGREEMENT_LOG(u"Client recieves message & remove Agreement iID = %d\n", id);
    // An ID without a mirror is ignored. No message is sent, as the removal came from one.
    if (cAgreement* p = GetAgreement(id))
        RemoveAgreement(p, false);
}

void cAgreementSystem::Clear()
{
    // Bypasses RemoveAgreement, so the derived fields are reset by hand below; neither the clients
    // nor the political screen is told.
    m_Agreements.clear();
    m_iNextID = 0;
    m_bAllChecked = false;
    m_iLandAgreements = 0;
    m_uEarliestExpiry = UINT32_MAX;
}

void cAgreementSystem::Save(cByteWriter& out) const
{
    out.WriteU32(kSaveVersion);
    out.WriteS32(m_iNextID);
    out.WriteS32(int32_t(m_Agreements.size()));
    for (const auto& p : m_Agreements)
    {
        // The order of the fields must match Load. Nine 4-byte numbers, the flag byte and 3 bytes
        // of padding make the 40 bytes by which Load judges the count.
        out.WriteS32(p->m_iType);
        out.WriteS32(p->m_iFromPlayer);
        out.WriteS32(p->m_iToPlayer);
        out.WriteS32(p->m_iRegion);
        out.WriteS32(p->m_iValue2);
        out.WriteS32(p->m_iExpiryTick);
        out.WriteS32(p->m_iAmount);
        out.WriteS32(p->m_iCreationTick);
        out.WriteS32(p->m_iID);
        out.WriteU8(p->m_uFlag);
        out.WriteBytes(p->m_Padding, sizeof p->m_Padding);
    }
}

bool cAgreementSystem::Load(cByteReader& in)
{
    Clear();
    uint32_t version = 0;
    int32_t next = 0, count = 0;
    in.ReadU32(version);  // every version reads the same
    if (!in.ReadS32(next) || !in.ReadS32(count))
        return false;
    // Checked before the reserve, so a bad count cannot ask for a huge block. With 100 bytes left,
    // 100 / 40 allows 2 records and a count of 3 fails.
    if (count < 0 || size_t(count) > in.Remaining() / kRecordSize)
    {
        LogPrintf(u"Agreements_debug.txt", u"a", u"cAgreementSystem::Load - bad count %d\n", count);
        return false;
    }
    // Records gather here first, so one cut short returns false with the system still empty from
    // Clear.
    std::vector<std::unique_ptr<cAgreement>> loaded;
    loaded.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k)
    {
        auto p = std::make_unique<cAgreement>();
        bool ok = in.ReadS32(p->m_iType) && in.ReadS32(p->m_iFromPlayer) && in.ReadS32(p->m_iToPlayer) &&
                  in.ReadS32(p->m_iRegion) && in.ReadS32(p->m_iValue2) && in.ReadS32(p->m_iExpiryTick) &&
                  in.ReadS32(p->m_iAmount) && in.ReadS32(p->m_iCreationTick) && in.ReadS32(p->m_iID) &&
                  in.ReadU8(p->m_uFlag) && in.ReadBytes(p->m_Padding, sizeof p->m_Padding);
        if (!ok)
            return false;
        loaded.push_back(std::move(p));
    }
    m_iNextID = next;
    // Goes through AddAgreement so that the land count and expiry bound are rebuilt, as they are
    // not saved. Expiry ticks come back as stored, so loading does not restart a duration.
    for (auto& p : loaded)
        AddAgreement(std::move(p));
    return true;
}

/*
 * Applies a hired agent or retainer to his target and runs the agents' work that lasts.
 * SetMercenaryTarget checks that the caller's house really hired the man, then branches on his
 * kind: an effect that is immediate is carried out by an Ag helper and the mercenary is destroyed
 * by AgUseUp, while lasting work becomes a record held by the mercenary. Such a record counts its
 * time down in Tick and reports its end by returning true. Instant records read from a save go
 * back through SetMercenaryTarget on their first tick. Load and Save of each class must keep the
 * same field order, base fields first.
 */
#include "resource/cAgentInfo.h"

#include <algorithm>
#include <cmath>

#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/User.h"
#include "interface/cResourceLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
cMessageSystem* AgMessages() { return gGame.GetMessageSystem(); }

// Null when there is no table or the ID lies outside 0 to kSlots - 1, so callers may pass a target
// ID unchecked.
cServerResourceParcel* AgParcelAt(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

cServerResourceArmy* AgArmyOf(int32_t id) { return g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr; }

// A parcel without a region gives -1 here and in AgRegionIDOf, and that -1 goes into the reports
// as it is.
int32_t AgRegionOwnerOf(const cServerResourceParcel& p) { return p.m_pRegion ? p.m_pRegion->m_iOwner : -1; }
int32_t AgRegionIDOf(const cServerResourceParcel& p) { return p.m_pRegion ? p.m_pRegion->m_iId : -1; }

void AgReport(int32_t player, int32_t subType, int32_t a, int32_t b)
{
    if (cMessageSystem* messages = AgMessages())
        messages->GameServerMessageAgentReport(player, 6, subType, a, b);
}

int32_t AgLeadingKnightVassal(const cServerResourceArmy& army)
{
    const cKnight* knight = army.GetArmyData().GetLeadingKnight();
    return knight ? knight->GetData().GetVassalID() : -1;
}

// The range check comes before GetPlayer, so a target of -1 or one past the last player simply
// counts as not in play.
bool AgHouseInPlay(int32_t player)
{
    const cPlayer* house = player >= 0 && player < gGame.GetPlayerCount() ? gGame.GetPlayer(player) : nullptr;
    return house && house->IsInGame();
}

// Agent sub-types 1, 2 and 4..8 in the used-up log line.
const char* const kAgentLogNames[cAgentInfo::kSubTypes] = {
    "", "eAgentType_Saboteur", "eAgentType_Assassin", "", "eAgentType_Minstrels", "eAgentType_DestituteMonks",
    "eAgentType_TravelingTroupe", "eAgentType_Thieves", "eAgentType_CorruptCardinal", ""};
// Indexed by retainer sub-type, so the order must match kRetainerTargets.
const char* const kRetainerLogNames[7] = {"eRetainerType_Merchant",     "eRetainerType_Alewife",
                                          "eRetainerType_SwordMaster",  "eRetainerType_Artists",
                                          "eRetainerType_HolyScholars", "eRetainerType_Mason",
                                          "eRetainerType_Mediator"};

// An agent whose work goes on over time keeps his record; the clients'
// copies of the mercenary are given the same target.
void AgKeepRecord(cMercenary& m, std::unique_ptr<cAgentInfo> record, int32_t player, int32_t target)
{
    // Any earlier record of this mercenary is freed here. An agent given a new target therefore
    // starts again with the full work time.
    m.m_pAgent = std::move(record);
    if (cMessageSystem* messages = AgMessages())
        messages->GameServerMessageSelectMercenaryTarget(m.m_iID, player, target);
}

void AgUseUp(cMercenarySystem& system, cMercenary* m, const char* name)
{
    // The ID is copied before the mercenary is destroyed, because the log line and the message
    // still need it afterwards. Callers must not touch m after this function returns.
    const int32_t id = m->m_iID;
    system.RemoveMercenaryFromHiredList(m, false);
    system.DestroyHiredMercenaryAndVassalAndKnight(m);
    MercLog("SetMercenaryTarget (%s) sends MercenaryHiredDestroyed iMercID = %d \n", name, id);
    if (cMessageSystem* messages = AgMessages())
        messages->GameServerMessageMercenaryHiredDestroyed(id);
}

// The parcel is used without a null check, so the caller must have made sure that it exists. The
// agent is used up by the caller whether or not the attempt succeeds.
void AgAssassinate(int32_t player, int32_t parcelID)
{
    cServerResourceParcel* parcel = AgParcelAt(parcelID);
    cVassal* victim = g_pVassalSystem ? g_pVassalSystem->FindVassal(parcel->GetParcelData().m_iVassalID) : nullptr;
    if (!victim)
        return;
    // The attempt goes ahead only if the roll does not exceed the victim's worth: with a worth of
    // 40, a roll of 40 succeeds and 41 fails. A failure is reported with -1 where a success
    // carries the victim's house.
    if (g_randomGenerator.Next(100) > victim->GetWorth())
    {
        AgReport(player, cAgentInfo::ASSASSIN, -1, victim->m_iVassalID);
        return;
    }
    cMessageSystem* messages = AgMessages();
    // The victim leaves his parcel before he is killed. A castle unlinks him and any other kind of
    // parcel unassigns him, each with its own message so that the clients make the same change.
    if (parcel->GetKind() == cServerResourceParcel::KIND_CASTLE)
    {
        cServerResourceParcel::UnlinkVassalFromParcel(parcel);
        VassalLog("cMercenarySystem::SetMercenaryTarget - Server sends message UnlinkVassalFromParcel ParcelID = %d\n",
                  parcelID);
        if (messages)
            messages->GameServerMessageUnlinkVassalFromParcel(parcelID, 0);
    }
    else
    {
        cServerResourceParcel::UnassignVassal(g_pServerParcelTable->Slot(parcelID));
        VassalLog("cMercenarySystem::SetMercenaryTarget - Server sends message RemovedFromParcel ParcelID = %d\n",
                  parcelID);
        if (messages)
            messages->GameServerMessageRemovedFromParcel(parcelID);
    }
    // A homeless victim skips the house bookkeeping, the kill message and the report; he only
    // loses his parcel and gets the dead flag below.
    if (!victim->IsHomeless())
    {
        // The house is noted before KillVassal runs, since the log line, the message and the
        // report after it all name it.
        const int32_t house = victim->m_iPlayerID;
        if (cPlayer* pHouse = gGame.GetPlayer(house))
        {
            pHouse->RemoveUnassignedVassal(victim->m_iVassalID);
            pHouse->ReplenishUnassignedVassals();
        }
        victim->m_iKilledBy = player;
        g_pVassalSystem->KillVassal(victim);
        VassalLog("cMercenarySystem::SetMercenaryTarget Server sends message VassalKilled VassalID = %d PlayerID = %d\n",
                  victim->m_iVassalID, house);
        if (messages)
            messages->GameServerMessageVassalKilled(victim->m_iVassalID, house, player);
        AgReport(player, cAgentInfo::ASSASSIN, house, victim->m_iVassalID);
    }
    victim->SetFlags(cVassal::FLAG_DEAD, true);
}

// The victim's house must exist, which the caller checks with AgHouseInPlay. The thief's house may
// be null; the victim then still pays.
void AgRob(int32_t player, int32_t target)
{
    cPlayer* victim = gGame.GetPlayer(target);
    cPlayer* thief = gGame.GetPlayer(player);
    const cMercenaryTuning& t = g_MercenaryTuning;
    const int32_t r = g_randomGenerator.Range(0, 99);
    const int32_t T = victim->GetTreasury();
    const double divider = double(t.m_iThievesAmountDivider) * 100.0;
    // A divider of 0 in the tuning gives a share of 0, leaving the random part and the base
    // amount.
    const double share = divider != 0.0 ? double(T) / divider : 0.0;
    // With a treasury of 5000, an amount divider of 50, a modifier of 200, a base of 100 and r =
    // 25, the share is 5000 / 5000 = 1.0 and the amount is trunc(1.25 * 200) + 100 = 350.
    int32_t amount = int32_t(std::trunc((share + double(r) * 0.01) * double(t.m_iThievesAmountModifier))) +
                     t.m_iThievesBaseAmount;
    // Capping by the treasury as well keeps the theft from taking more than the victim has. With a
    // maximum of 300, the 350 above becomes 300. An amount of 0 or less ends the theft without a
    // report.
    amount = std::min({amount, t.m_iThievesMaxAmount, T});
    if (amount <= 0)
        return;
    victim->AddTreasury(-amount);
    if (thief)
        thief->AddTreasury(amount);
    AgReport(player, cAgentInfo::THIEF, target, amount);
}

void AgCorrupt(int32_t player, int32_t target)
{
    const cPlayer* house = gGame.GetPlayer(target);
    cHouseRatings* ratings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(target) : nullptr;
    int32_t b = 0;
    // AgHouseInPlay stands first so that house is not dereferenced for a null player. A saintly
    // vassal protects the house, and a rating already at 0 leaves nothing to take.
    if (AgHouseInPlay(target) && !house->HasSaintlyVassal() && ratings && ratings->GetLevel(1) > 0)
    {
        ratings->SetRatingLevel(1, 0, true);
        b = 1;
    }
    // The report is sent in either case; b is 1 only if the rating was really reset.
    AgReport(player, cAgentInfo::CORRUPT_CARDINAL, target, b);
}

// The parcel that carries a retainer's flag for that target; null when none may.
cServerResourceParcel* AgRetainerCarrier(const sRetainerTarget& t, cServerResourceParcel* target)
{
    if (target->GetKind() != t.kinds[0] && target->GetKind() != t.kinds[1])
        return nullptr;
    if (!t.bOnEstateParcel)
        return target;
    cServerResourceParcel* estate = target->m_pRegion ? target->m_pRegion->m_pEstateParcel : nullptr;
    if (!estate)
        return nullptr;
    // The estate must itself be a castle, city or cathedral; with any other kind the retainer is
    // refused although the target's kind was right.
    const int32_t kind = estate->GetKind();
    return kind == cServerResourceParcel::KIND_CASTLE || kind == cServerResourceParcel::KIND_CITY ||
                   kind == cServerResourceParcel::KIND_CATHEDRAL
               ? estate
               : nullptr;
}
}  // namespace

int32_t cAgentInfo::WorkTicks() { return gGame.m_Clock.ToTicks(300.0); }

std::unique_ptr<cAgentInfo> cAgentInfo::Create(int32_t subType)
{
    switch (subType)
    {
    case SPY: return std::make_unique<cSpyInfo>();
    case SABOTEUR: return std::make_unique<cSaboteurInfo>();
    case ASSASSIN: return std::make_unique<cAssassinInfo>();
    case FAIR_MAIDEN: return std::make_unique<cWooInfo>();
    case MINSTREL: return std::make_unique<cMinstrelInfo>();
    case DESTITUTE_MONK: return std::make_unique<cDestituteMonkInfo>();
    case TRAVELING_TROUPE: return std::make_unique<cTravelingTroupeInfo>();
    case THIEF: return std::make_unique<cThiefInfo>();
    case CORRUPT_CARDINAL: return std::make_unique<cCorruptCardinalInfo>();
    case DISILLUSIONED_PEASANTRY: return std::make_unique<cDisillusionedPeasantryInfo>();
    default: return nullptr;
    }
}

bool cAgentInfo::Load(cByteReader& in) { return in.ReadS32(m_iVassalID) && in.ReadS32(m_iPlayer) && in.ReadS32(m_iTimeLeft); }

void cAgentInfo::Save(cByteWriter& out) const
{
    out.WriteS32(m_iVassalID);
    out.WriteS32(m_iPlayer);
    out.WriteS32(m_iTimeLeft);
}

// Whether a target follows depends on the class and not on the data, so the record must have been
// created for the right sub-type before it is loaded.
bool cInstantAgentInfo::Load(cByteReader& in) { return cAgentInfo::Load(in) && (!m_bHasTarget || in.ReadS32(m_iTarget)); }

void cInstantAgentInfo::Save(cByteWriter& out) const
{
    cAgentInfo::Save(out);
    if (m_bHasTarget)
        out.WriteS32(m_iTarget);
}

// The outcome of the call is ignored: the record is over after one tick even if the target was
// refused. The call can destroy the mercenary through AgUseUp, so no member is read after it.
bool cInstantAgentInfo::Tick()
{
    int32_t present = 0;
    if (g_pMercenarySystem)
        g_pMercenarySystem->SetMercenaryTarget(m_iPlayer, VASSAL_AGENT, m_iSubType, m_iVassalID,
                                               m_bHasTarget ? m_iTarget : -1, present, false);
    return true;
}

bool cSpyInfo::Load(cByteReader& in) { return cAgentInfo::Load(in) && in.ReadS32(m_iTarget); }

void cSpyInfo::Save(cByteWriter& out) const
{
    cAgentInfo::Save(out);
    out.WriteS32(m_iTarget);
}

// The test uses the value before the decrement: a time left of 3 gives false, false, true, and a
// time left of 0 ends at once.
bool cSpyInfo::Tick() { return m_iTimeLeft-- <= 1; }

bool cStartedAgentInfo::Load(cByteReader& in)
{
    return cAgentInfo::Load(in) && in.ReadS32(m_iTarget) && in.ReadU8(m_uStarted);
}

void cStartedAgentInfo::Save(cByteWriter& out) const
{
    cAgentInfo::Save(out);
    out.WriteS32(m_iTarget);
    out.WriteU8(m_uStarted);
}

bool cWooInfo::Tick()
{
    // The started byte is saved with the record, so a reloaded game neither cancels the army's
    // orders nor reports a second time.
    if (!m_uStarted)
    {
        m_uStarted = 1;
        cServerResourceArmy* army = AgArmyOf(m_iTarget);
        if (!army)
            return true;
        cServerResourceArmyData& d = army->GetArmyData();
        // An army in combat keeps its orders, but it is still flagged as wooed.
        if (!(d.m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT))
            d.CancelOrders();
        d.m_uFlags |= cServerResourceArmyData::FLAG_WOOED;
        AgReport(m_iPlayer, FAIR_MAIDEN, d.m_iOwnerPlayerId, AgLeadingKnightVassal(*army));
    }
    if (--m_iTimeLeft > 0)
        return false;
    // The army is looked up again because it may have vanished since the first tick; then there is
    // no flag left to clear.
    if (cServerResourceArmy* army = AgArmyOf(m_iTarget))
        army->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_WOOED);
    return true;
}

bool cDisillusionedPeasantryInfo::Tick()
{
    cServerResourceParcel* parcel = AgParcelAt(m_iTarget);
    if (!parcel)
        return true;
    // A reference into the parcel's own data, so the changes below act on the parcel directly.
    uint32_t& flags = parcel->GetParcelData().m_uFlags;
    if (!m_uStarted)
    {
        m_uStarted = 1;
        flags |= kPeasantryFlag;
        AgReport(m_iPlayer, DISILLUSIONED_PEASANTRY, AgRegionOwnerOf(*parcel), AgRegionIDOf(*parcel));
    }
    // Set on each tick and not just the first, so the flag returns if something else cleared it
    // while the work goes on.
    flags |= kPeasantryFlag;
    if (--m_iTimeLeft > 0)
        return false;
    flags &= ~kPeasantryFlag;
    return true;
}

// Returns true when the order was accepted, which does not promise an effect. When a retainer is
// refused because the parcel already has one, presentRetainer receives that one's sub-type plus 1;
// otherwise it stays 0.
bool cMercenarySystem::SetMercenaryTarget(int32_t player, int32_t vassalType, int32_t subType, int32_t vassalID,
                                          int32_t target, int32_t& presentRetainer, bool replace)
{
    presentRetainer = 0;
    cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    cMercenary* m = vassal ? FindMercenaryByID(vassal->m_iMercenaryID) : nullptr;
    // Only the house that hired him applies him, as what he is.
    if (!m || vassal->m_iPlayerID != player || vassal->m_iType != vassalType || vassal->m_uSubType != subType ||
        std::find(m_Hired.begin(), m_Hired.end(), m) == m_Hired.end())
        return false;
    bool taken = false;
    if (vassalType == VASSAL_AGENT)
    {
        cServerResourceParcel* parcel = AgParcelAt(target);
        const bool parcelWithVassal = parcel && parcel->GetParcelData().m_iVassalID != -1;
        switch (subType)
        {
        case cAgentInfo::SPY:
            if (target < 1 || target > 100 || !gGame.GetRegion(target))
                break;
            AgKeepRecord(*m, NewAgentRecord<cSpyInfo>(vassalID, player, target), player, target);
            if (cMessageSystem* messages = AgMessages())
                messages->GameServerMessageCreateSpyInfo(vassalID, player, target);
            taken = true;
            break;
        case cAgentInfo::SABOTEUR:
            if (!parcel)
                break;
            // Without cultivation at the parcel nothing is sabotaged or reported, yet the saboteur
            // is used up all the same.
            if (cParcelCultivation* c = g_pCultivationSystem ? g_pCultivationSystem->GetParcelCultivation(target) : nullptr)
            {
                c->Sabotage();
                AgReport(player, subType, AgRegionOwnerOf(*parcel), AgRegionIDOf(*parcel));
            }
            AgUseUp(*this, m, kAgentLogNames[subType]);
            taken = true;
            break;
        case cAgentInfo::ASSASSIN:
            if (!parcelWithVassal)
                break;
            AgAssassinate(player, target);
            AgUseUp(*this, m, kAgentLogNames[subType]);
            taken = true;
            break;
        case cAgentInfo::FAIR_MAIDEN:
        {
            cServerResourceArmy* army = AgArmyOf(target);
            if (!army)
                break;
            // Aimed at an army of his own house, the agent is kept for another use: the player
            // gets a message, any running record is dropped and the order counts as accepted.
            if (army->GetArmyData().m_iOwnerPlayerId == player)
            {
                SetKeywordValue(15, AgLeadingKnightVassal(*army));
                cUIMessageSystem::Get().PostUIMessage(u"T_OwnLand_FairMaiden", true);
                m->m_pAgent.reset();
            }
            else
                AgKeepRecord(*m, NewAgentRecord<cWooInfo>(vassalID, player, target), player, target);
            taken = true;
            break;
        }
        case cAgentInfo::MINSTREL:
        case cAgentInfo::DESTITUTE_MONK:
        case cAgentInfo::TRAVELING_TROUPE:
            AgUseUp(*this, m, kAgentLogNames[subType]);
            taken = true;
            break;
        case cAgentInfo::THIEF:
            // AgRob relies on this check for a valid victim. A refused thief is not used up and
            // can be sent again.
            if (target == player || !AgHouseInPlay(target))
                break;
            AgRob(player, target);
            AgUseUp(*this, m, kAgentLogNames[subType]);
            taken = true;
            break;
        case cAgentInfo::CORRUPT_CARDINAL:
            if (target == player)
                break;
            AgCorrupt(player, target);
            AgUseUp(*this, m, kAgentLogNames[subType]);
            taken = true;
            break;
        case cAgentInfo::DISILLUSIONED_PEASANTRY:
            if (!parcelWithVassal)
                break;
            AgKeepRecord(*m, NewAgentRecord<cDisillusionedPeasantryInfo>(vassalID, player, target), player, target);
            taken = true;
            break;
        default: break;
        }
    }
    else if (vassalType == VASSAL_RETAINER && subType >= 0 && subType < kRetainerValues)
    {
        cServerResourceParcel* parcel = AgParcelAt(target);
        // Only a parcel of the player's own house qualifies, but the flag may end up on the estate
        // parcel of its region.
        cServerResourceParcel* carrier =
            parcel && parcel->GetOwnerPlayerID() == player ? AgRetainerCarrier(kRetainerTargets[subType], parcel) : nullptr;
        if (carrier)
        {
            uint32_t& flags = carrier->GetParcelData().m_uFlags;
            // A carrier holds one retainer at a time. Without replace, the order stops here and
            // the mercenary stays hired, so the caller can ask again with replace set.
            if ((flags & kRetainerFlags) && !replace)
            {
                for (int32_t i = 0; i < 7; ++i)
                    if (flags & kRetainerTargets[i].uFlag)
                    {
                        presentRetainer = i + 1;
                        break;
                    }
            }
            else
            {
                // Clears all retainer bits but leaves the other flags alone: 0x300 with a new flag
                // of 0x800 becomes 0x900, keeping the peasantry bit 0x100.
                flags = (flags & ~kRetainerFlags) | kRetainerTargets[subType].uFlag;
                AgUseUp(*this, m, kRetainerLogNames[subType]);
                taken = true;
            }
        }
    }
    // Reached for refused targets too, but not when the check of the hired man failed at the top.
    if (User& user = gGame.m_User; user.m_iPlayerID == player && user.m_pResourceInterface)
        user.m_pResourceInterface->RequestRefresh();
    return taken;
}

// The regions and kingdoms a house holds: the starting holdings, the
// occupation of a region by a house at war with its holder, and the change of
// hands once the occupier assigns a vassal to the region's estate (the parcel
// code calls LoseRegion on the owner, then GainRegion on the occupier).
#include "houses/cPlayer.h"

#include <algorithm>

#include "ai/cAIPlayer.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPoliticsTuning.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
// Event keywords.
constexpr int32_t kHouseKeyword = 2;
constexpr int32_t kKingdomKeyword = 4;
constexpr int32_t kRegionKeyword = 5;
constexpr int32_t kParcelKeyword = 7;

// Fills the gap with the last entry, so the order of the list is not kept: taking 7 from 3, 7, 9,
// 4 leaves 3, 4, 9. An ID that isn't in the list changes nothing, and a repeated one loses its
// first entry alone.
void RemoveSwapLast(std::vector<int32_t>& list, int32_t id)
{
    if (auto it = std::find(list.begin(), list.end(), id); it != list.end())
    {
        *it = list.back();
        list.pop_back();
    }
}

bool Holds(const std::vector<int32_t>& list, int32_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }

cMessageSystem* Messages() { return gGame.GetMessageSystem(); }

// The message system may be absent, and then the event is dropped without a word. Callers can
// build and send events without testing for it.
void SendEvent(const cUIMessageEvent& event)
{
    if (cMessageSystem* messages = Messages())
        messages->GameServerMessageEvent(event);
}

// The event placed at the site of the region's estate parcel, 0.1 higher.
void PlaceAtEstate(cUIMessageEvent& event, const cRegion& region)
{
    const cServerResourceParcel* estate = region.m_pEstateParcel;
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!estate || !map || map->GetWidthInTiles() <= 0)
        return;
    // The tile starts as -1, -1 so that an estate without a placed site is recognised. In that
    // case, or without a map, the event is sent with no position set here.
    int32_t x = -1, y = -1;
    estate->GetPlacedSiteTile(x, y);
    if (x < 0 || y < 0)
        return;
    float p[3] = {0, 0, 0};
    map->GetTileWorldPosition(x, y, p);
    event.SetPosition(p[0], p[1]);
}

// The region's parcels show the owner's colour on the borders and the overview.
void RepaintRegion(const cRegion& region)
{
    region.PaintParcelColors();
    if (cKingdomMap* map = cKingdomMap::Of(gGame.GetKingdomMap()))
        if (cOverviewMap* overview = map->GetOverviewMap())
            overview->UpdateColours();
}

void UpdateMainBuildings(const cRegion& region)
{
    for (cServerResourceParcel* p : region.GetParcelObjects())
        if (p)
            p->UpdateMainBuilding();
}

// Any other region of the kingdom is the house's.
bool OwnsOtherRegionOfKingdom(const cPlayer& house, const cKingdom& kingdom, int32_t exceptRegion)
{
    // The region changing hands is left out by its ID, so the answer is the same whether or not it
    // has already been taken off the house's list.
    for (int32_t id : kingdom.m_Regions)
        if (id != exceptRegion && Holds(house.GetOwnedRegions(), id))
            return true;
    return false;
}
}  // namespace

// The claim rests on the home regions a house began with, not on who owns the region now, so it
// survives the loss of the region. The first house in list order wins, and -1 means that no house
// has a claim.
int32_t cPlayer::GetLegitimateClaimant(int32_t regionID)
{
    cPlayerList& houses = gGame.m_PlayerList;
    for (int32_t i = 0; i < houses.GetCount(); ++i)
        if (const cPlayer* house = houses.GetPlayer(i); house && Holds(house->GetHomeRegions(), regionID))
            return house->GetPlayerId();
    return -1;
}

// ---------------------------------------------------------------------------
// starting holdings

void cPlayer::ResetHoldingsToHome()
{
    // The owned lists are copies. Later gains and losses change them alone and leave the home
    // lists intact for GetLegitimateClaimant.
    m_OwnedRegions = m_HomeRegions;
    m_OwnedKingdoms = m_HomeKingdoms;
}

// Writes the owner into the kingdoms and regions themselves, the other half of what
// ResetHoldingsToHome puts in the house's lists. Both sides must agree, as later code reads
// sometimes the one and sometimes the other.
void cPlayer::ApplyStartingOwnership()
{
    for (int32_t id : m_HomeKingdoms)
        if (cKingdom* kingdom = gGame.GetKingdom(id))
            kingdom->m_iOwner = m_iPlayerId;
    for (int32_t id : m_HomeRegions)
        if (cRegion* region = gGame.GetRegion(id))
        {
            region->m_iOwner = m_iPlayerId;
            region->SetOccupyingPlayer(-1);
        }
}

void cPlayer::SetUpStartingHoldings()
{
    ResetHoldingsToHome();
    // Tested after the lists are reset, so it asks about home regions: a house that has none is
    // defeated from the start and receives no vassals.
    if (!m_OwnedRegions.empty())
        ReplenishUnassignedVassals();
    else
        SetDefeated();
}

// ---------------------------------------------------------------------------
// occupation

bool cPlayer::OccupyRegion(cServerResourceParcel* parcel, bool forced, cServerResourceArmy* army)
{
    if (!IsInGame() || !parcel || (army && army->GetArmyData().IsRetreating()))
        return false;
    cRegion* region = gGame.GetRegion(parcel->m_iRegionId);
    if (!region)
        return false;
    // The holder is the present occupier if there is one, otherwise the owner. A region owned by
    // house 1 and occupied by house 2 is therefore taken from house 2, and the relation, the
    // events and the rating all concern house 2.
    const int32_t holder = region->m_iOccupier != -1 ? region->m_iOccupier : region->m_iOwner;
    // A renewal is a house occupying again what it already occupies but doesn't own. It skips the
    // relation test, since the holder is the house itself, and later the events and the rating as
    // well, so they aren't repeated.
    const bool renewal = region->m_iOccupier == m_iPlayerId && region->m_iOwner != m_iPlayerId;
    if (!renewal && GetPoliticalRelationships().GetRelation(holder, m_iPlayerId) > cPoliticalRelationships::RELATION_WAR)
        return false;
    // A forced occupation skips the tests for combat, garrison and armies, but not the ones above
    // on the state of the house and its relation to the holder.
    if (!forced)
    {
        if (parcel->HasCombatAtParcel())
            return false;
        // With an army, the garrison must be gone and the army strong enough to enter the parcel.
        // Without one, it is enough that no enemy army stands there.
        if (army)
        {
            if (parcel->GetGarrisonList().GetGarrisonCount() > 0 ||
                (g_pServerArmyList &&
                 !g_pServerArmyList->IsStrongEnoughToEnterParcel(army->GetArmyData(), parcel->GetId(), false)))
                return false;
        }
        else if (g_pServerArmyList && g_pServerArmyList->IsEnemyArmyOnParcel(parcel->GetId(), m_iPlayerId))
            return false;
    }
    // An owner who takes back his own region simply ends the foreign occupation. The result is
    // false because no new occupation begins, and neither events nor rating changes follow.
    if (region->m_iOwner == m_iPlayerId)
    {
        region->SetOccupyingPlayer(-1);
        return false;
    }
    if (!renewal)
    {
        const cServerResourceParcel* estate = region->m_pEstateParcel;
        const int32_t estateKind = estate ? estate->GetKind() : -1;
        // The estate's kind picks the event the holder receives: losing a castle or city is
        // announced differently from losing another region. Without an estate it counts as an
        // ordinary region.
        const bool stronghold =
            estateKind == cServerResourceParcel::KIND_CASTLE || estateKind == cServerResourceParcel::KIND_CITY;
        cUIMessageEvent lost(stronghold ? EVENT_LOSE_CITY_OR_CASTLE : EVENT_LOSE_REGION);
        lost.AddRecipient(holder);
        lost.AddKeywordValue(kParcelKeyword, region->m_iEstateParcelId);
        lost.AddKeywordValue(kRegionKeyword, region->m_iId);
        lost.AddKeywordValue(kHouseKeyword, m_iPlayerId);
        PlaceAtEstate(lost, *region);
        SendEvent(lost);
        cUIMessageEvent gained(EVENT_GAIN_REGION);
        gained.AddRecipient(m_iPlayerId);
        gained.AddKeywordValue(kRegionKeyword, region->m_iId);
        gained.AddKeywordValue(kHouseKeyword, holder);
        PlaceAtEstate(gained, *region);
        SendEvent(gained);
    }
    region->SetOccupyingPlayer(m_iPlayerId);
    // Conquest is rated here, at the first occupation, against the house that held the region
    // until now. GainRegion does not rate the conquest again when ownership follows.
    if (!renewal && g_pRatingSystem)
        if (cHouseRatings* ratings = g_pRatingSystem->GetHouseRatings(m_iPlayerId))
            ratings->ConquerRegion(parcel, holder);
    if (IsComputerControlled() && m_pAI)
    {
        // A vassal placed at once (a single-player game answers the request
        // in the call) may rebuild the parcel as another kind: the display
        // is recomputed on the parcel the table now holds.
        const int32_t parcelID = parcel->GetId();
        m_pAI->RequestVassalForParcel(region);
        parcel = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcelID);
    }
    // The table may no longer hold a parcel under this ID after the request, so the pointer is
    // tested again before use.
    if (parcel)
        parcel->RecomputeOccupation();
    return true;
}

// ---------------------------------------------------------------------------
// the change of hands

void cPlayer::LoseRegion(cServerResourceParcel*& parcel)
{
    // The parcel is passed by reference because it may be replaced during the call. On return the
    // caller's pointer is the one the table holds, and copies taken earlier must not be used.
    if (!parcel)
        return;
    cRegion* region = gGame.GetRegion(parcel->m_iRegionId);
    // The computer player is told first, while the region is still on the house's list and its
    // occupier can still be read.
    if (IsComputerControlled() && m_pAI)
        m_pAI->OnRegionOccupied(parcel, region ? region->m_iOccupier : -1);
    // The treasury share is given up before the region leaves m_OwnedRegions, and also when no
    // region is found for the parcel.
    YieldTreasuryShare(*parcel);
    if (!region)
        return;
    const int32_t parcelID = parcel->GetId();
    RemoveSwapLast(m_OwnedRegions, region->m_iId);
    // A house with a claim to the region thinks better of this one now that it no longer holds it.
    // The amount is the same one GainRegion takes off the claimant's disposition when another
    // house gains the region, so the two balance.
    if (const int32_t claimant = GetLegitimateClaimant(region->m_iId); claimant != -1 && claimant != m_iPlayerId)
        if (cPlayer* house = gGame.GetPlayer(claimant))
            house->RaiseDisposition(m_iPlayerId, g_PoliticsTuning.iLegitimateClaimOccupationPenalty);
    cMessageSystem* messages = Messages();
    // The loop runs over a copy of the IDs and fetches each parcel afresh, so changes made while
    // vassals are unassigned can't upset it.
    const std::vector<int32_t> ids = region->m_Parcels;
    for (int32_t id : ids)
    {
        cServerResourceParcel* p = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
        // Normal and estate parcels are passed over here. The vassals tied to the region itself
        // are moved later by GainRegion.
        if (!p || p->IsNormalOrEstate())
            continue;
        // The vassal is looked up before the parcel gives him up, since the parcel is where his ID
        // comes from.
        cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(p->GetVassal()) : nullptr;
        cServerResourceParcel::UnassignVassal(g_pServerParcelTable->Slot(id));
        VassalLog("cPlayer::LoseRegion - Server sends message RemovedFromParcel ParcelID = %d\n", id);
        if (messages)
            messages->GameServerMessageRemovedFromParcel(id);
        // Losing the parcel costs the house just its vassals of power level 0 that aren't
        // homeless. They leave both of its lists and go to the available pool, while higher ones
        // are unassigned but stay with the house.
        if (!vassal || vassal->IsHomeless() || vassal->m_iPowerLevel != 0)
            continue;
        RemoveAssignedVassal(vassal);
        RemoveUnassignedVassal(vassal->m_iVassalID);
        if (g_pVassalSystem->AddAvailableVassal(vassal))
        {
            VassalLog("Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d \n", vassal->m_iVassalID,
                      m_iPlayerId);
            if (messages)
                messages->GameServerMessageVassalRemovedFromPlayer(vassal->m_iVassalID, m_iPlayerId);
        }
    }
    // Unassigning works on the table's slots and can put another parcel object in place, so the
    // caller's pointer is fetched again by its ID.
    if (g_pServerParcelTable)
        parcel = g_pServerParcelTable->GetParcel(parcelID);
}

namespace
{
// The log lines of the vassal move, by its case (1 to 4).
struct sVassalMoveLines
{
    const char* parcel;
    const char* homeless;
    const char* removal;
};
// Ordered as MoveVassalToGainer computes its index: kingdom vassal with a parcel, kingdom vassal
// without, region vassal with, region vassal without. The two cases without a parcel have a null
// parcel line, which is not reached because it is logged just for a vassal who holds one.
constexpr sVassalMoveLines kMoveLines[4] = {
    {"Server sends message VassalRemoved ParcelID = %d\n",
     "Server sends message VassalMovedToHomeless VassalID = %d iFromPlayer = %d \n",
     "Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d\n"},
    {nullptr, "Server sends message VassalMovedToHomeless VassalID = %d iFromPlayer = %d \n",
     "Server sends message VassalRemovedFrom VassalID = %d iFromPlayer = %d \n"},
    {"Server sends message VassalRemovedFromParcel ParcelID = %d\n",
     "Server sends message VassalMovedToHomeless VassalID = %d iFromPlayer = %d\n",
     "Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d \n"},
    {nullptr, "Server sends message VassalMovedToHomeless VassalID = %d iFromPlayer = %d\n",
     "Server sends message VassalRemovedFromPlayer VassalID = %d iFromPlayer = %d \n"},
};

// A region's or kingdom's vassal changes house to the gainer; his ID joins
// the gained ones when he comes to its court.
void MoveVassalToGainer(cVassal& v, bool kingdomVassal, cPlayer& gainer, std::vector<int32_t>& gained)
{
    cMessageSystem* messages = Messages();
    // His ID and his house are read before anything moves, because the messages further down must
    // name the house he came from.
    const int32_t vid = v.m_iVassalID;
    const int32_t houseID = v.m_iPlayerID;
    cPlayer* house = gGame.GetPlayer(houseID);
    cServerResourceParcel* held = g_pServerParcelTable && v.m_iAssignedParcel >= 0
                                      ? g_pServerParcelTable->GetParcel(v.m_iAssignedParcel)
                                      : nullptr;
    const bool withParcel = held != nullptr;
    // A region vassal without a parcel gives 2 + 1 = 3, the last entry, and a kingdom vassal with
    // one gives 0. The same index picks the format of the final log line.
    const int32_t n = (kingdomVassal ? 0 : 2) + (withParcel ? 0 : 1);
    const sVassalMoveLines& lines = kMoveLines[n];
    // A vassal with a knight leaves the ransom system and the pool of captives first, so he can't
    // change house and still be held there.
    if (v.m_iKnightID != -1)
    {
        if (g_pServerResourceRansomSystem)
            g_pServerResourceRansomSystem->RemoveKnightVassal(v.m_iVassalID);
        if (g_pVassalSystem)
            g_pVassalSystem->RemoveFromCapturedPool(&v);
    }
    // The parcel is touched when it names this vassal as well. If it already names another, it is
    // left alone, and the rest of the move still goes on.
    if (withParcel && held->GetVassal() == vid)
    {
        if (kingdomVassal && messages)
            messages->GameServerMessageVassalLeaving(houseID, vid);
        const int32_t pid = held->GetId();
        // A castle is unlinked from its vassal through a call of its own, with its own message,
        // while parcels of other kinds are unassigned through their table slot.
        if (held->GetKind() == cServerResourceParcel::KIND_CASTLE)
        {
            cServerResourceParcel::UnlinkVassalFromParcel(held);
            VassalLog("Server sends message UnlinkVassalFromParcel ParcelID = %d\n", pid);
            if (messages)
                messages->GameServerMessageUnlinkVassalFromParcel(pid, 0);
        }
        else
        {
            cServerResourceParcel::UnassignVassal(g_pServerParcelTable->Slot(pid));
            VassalLog(lines.parcel, pid);
            if (messages)
                messages->GameServerMessageRemovedFromParcel(pid);
        }
    }
    // The leaving message goes out once at most: above for a kingdom vassal with a parcel, here
    // for a region vassal with one, and below for a vassal without a parcel who still has a house.
    if (withParcel && !kingdomVassal && messages)
        messages->GameServerMessageVassalLeaving(houseID, vid);
    // This is asked after the parcel has been given up. A homeless vassal goes to no court, so the
    // function ends here and he is not counted among the gained.
    if (v.IsHomeless())
    {
        if (house || (withParcel && !kingdomVassal))
        {
            VassalLog(lines.homeless, vid, houseID);
            if (messages)
                messages->GameServerMessageVassalMovedToHomelessPool(vid, houseID);
        }
        return;
    }
    // His old house drops him from both lists, whichever one he was in, and then fills up its
    // unassigned vassals. The removal comes first so that he no longer counts among them.
    if (house)
    {
        house->RemoveAssignedVassal(&v);
        house->RemoveUnassignedVassal(vid);
        house->ReplenishUnassignedVassals();
        if (!withParcel && messages)
            messages->GameServerMessageVassalLeaving(houseID, vid);
    }
    // A vassal with requirements does not pass to the gainer. He returns to the available pool,
    // and the removal is announced if the pool accepts him and he had a house.
    if (v.HasRequirements())
    {
        if (g_pVassalSystem && g_pVassalSystem->AddAvailableVassal(&v) && house)
        {
            VassalLog(lines.removal, vid, houseID);
            if (messages)
                messages->GameServerMessageVassalRemovedFromPlayer(vid, houseID);
        }
        return;
    }
    gainer.mAddVassal2UnassignedPool(&v);
    // Without a former house he is taken out of the available pool, so that he isn't on offer and
    // at the gainer's court at once. The clients then hear of an assignment, not of a move between
    // two houses.
    if (!house)
    {
        if (g_pVassalSystem)
            g_pVassalSystem->TakeAvailableVassalByID(vid, true);
        VassalLog("Server sends message VassalAssignedToPlayer VassalID = %d iToPlayer = %d\n", vid,
                  gainer.GetPlayerId());
        if (messages)
            messages->GameServerMessageVassalAssignedToPlayer(gainer.GetPlayerId(), vid);
    }
    else
    {
        const char* format[4] = {
            "cPlayer::GainRegion#1 Server sends message VassalMovedFromPlayerToPlayer VassalID = %d iFromPlayer = %d "
            "iToPlayer = %d\n",
            "cPlayer::GainRegion#2 Server sends message VassalMovedFromPlayerToPlayer VassalID = %d iFromPlayer = %d "
            "iToPlayer = %d\n",
            "cPlayer::GainRegion#3 Server sends message VassalMovedFromPlayerToPlayer VassalID = %d iFromPlayer = %d "
            "iToPlayer = %d\n",
            "cPlayer::GainRegion#4 Server sends message VassalMovedFromPlayerToPlayer VassalID = %d iFromPlayer = %d "
            "iToPlayer = %d\n",
        };
        VassalLog(format[n], vid, houseID, gainer.GetPlayerId());
        if (messages)
            messages->GameServerMessageVassalMovedFromPlayerToPlayer(vid, houseID, gainer.GetPlayerId());
    }
    // Reached by those who joined the gainer alone, as the homeless and those with requirements
    // returned earlier. GainRegion sends this list in a single message.
    gained.push_back(vid);
}
}  // namespace

// Expects LoseRegion to have run on the previous owner, because the share of common vassals and
// the defeat test both read that house's list without this region. Like LoseRegion, it may replace
// the caller's parcel pointer.
void cPlayer::GainRegion(cServerResourceParcel*& parcel, int32_t previousOwner)
{
    if (!parcel)
        return;
    const int32_t parcelID = parcel->GetId();
    cRegion* region = gGame.GetRegion(parcel->m_iRegionId);
    if (!region)
        return;
    VassalLog("Player ID = %d gains region ID = %d from a player ID = %d\n", m_iPlayerId, region->m_iId, previousOwner);
    if (IsComputerControlled() && m_pAI)
        m_pAI->OnRegionLostTo(parcel);
    cMessageSystem* messages = Messages();

    // The region has its new owner and no occupier before the repainting, the messages and the
    // vassal moves, so these already see the final state.
    region->m_iOwner = m_iPlayerId;
    region->SetOccupyingPlayer(-1);
    AddRegionID(region->m_iId);
    RepaintRegion(*region);
    if (messages)
        messages->GameServerMessageRegionOwner(m_iPlayerId, region->m_iId);

    const int32_t claimant = GetLegitimateClaimant(region->m_iId);
    // A house that wins back its own home region thinks better of the previous owner. If another
    // house has the claim, that one thinks worse of the gainer, until LoseRegion lifts the same
    // amount again.
    if (claimant == m_iPlayerId)
        RaiseDisposition(previousOwner, g_PoliticsTuning.iLegitimateClaimReturnBonus);
    else if (cPlayer* house = gGame.GetPlayer(claimant))
        house->LowerDisposition(m_iPlayerId, g_PoliticsTuning.iLegitimateClaimOccupationPenalty);

    cPlayer* loser = gGame.GetPlayer(previousOwner);
    std::vector<int32_t> gained;
    bool kingdomPassed = false;
    cKingdom* kingdom = region->GetKingdomID() != cRegion::kNoKingdom ? gGame.GetKingdom(region->GetKingdomID()) : nullptr;
    // The kingdom passes when the loser was its king and has no other region in it. A king of
    // regions 3, 4 and 5 who still owns 5 after losing 3 and 4 stays king; with the loss of 5 the
    // crown goes to whoever gains it.
    if (kingdom && loser && kingdom->m_iOwner == previousOwner &&
        !OwnsOtherRegionOfKingdom(*loser, *kingdom, region->m_iId))
    {
        kingdomPassed = true;
        RemoveSwapLast(loser->m_OwnedKingdoms, kingdom->m_iId);
        // Moving a vassal can alter the kingdom's list, so the loop runs over a copy. The region's
        // vassals are handled in the same way further down.
        const std::vector<cVassal*> vassals = kingdom->m_Vassals;
        for (cVassal* v : vassals)
            if (v)
                MoveVassalToGainer(*v, true, *this, gained);
        AddKingdomID(kingdom->m_iId);
        kingdom->m_iOwner = m_iPlayerId;
        if (g_pRatingSystem)
            if (cHouseRatings* ratings = g_pRatingSystem->GetHouseRatings(m_iPlayerId))
                ratings->BecomeKing();
        if (messages)
            messages->GameServerMessageKingdomOwner(kingdom->m_iId, m_iPlayerId, previousOwner);
        cUIMessageEvent king(EVENT_BECOME_KING);
        king.AddRecipient(m_iPlayerId);
        king.AddKeywordValue(kKingdomKeyword, kingdom->m_iId);
        SendEvent(king);
        cUIMessageEvent others(EVENT_BECOME_KING_OTHER);
        // Addressed to the human houses and then narrowed by removing the new king, who has
        // received an event of his own.
        others.AddRecipient(cUIMessageEvent::kAllHumanHouses);
        others.RemoveRecipient(m_iPlayerId);
        others.AddKeywordValue(kKingdomKeyword, kingdom->m_iId);
        others.AddKeywordValue(kHouseKeyword, m_iPlayerId);
        SendEvent(others);
    }

    // Comes after the kingdom is settled because the amount depends on it. A field army gets one
    // of the two gains, not both, and other armies of the house get none.
    if (g_pServerArmyList)
        for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
        {
            cServerResourceArmyData& army = node->item->GetArmyData();
            if (army.m_iOwnerPlayerId == m_iPlayerId && army.IsFieldArmy())
                army.ChangeMorale(kingdomPassed ? kKingdomGainMorale : kRegionGainMorale);
        }

    const std::vector<cVassal*> regionVassals = region->m_Vassals;
    for (cVassal* v : regionVassals)
        if (v)
            MoveVassalToGainer(*v, false, *this, gained);

    if (loser)
    {
        // The loser's unassigned common vassals are shared out before the defeat test. A house
        // with no region left gives them all up, and is then marked as defeated with the gainer as
        // its conqueror.
        loser->LoseCommonVassalsDueToLosingRegion(*this);
        if (loser->m_OwnedRegions.empty() && loser->IsInGame())
        {
            loser->SetDefeated();
            loser->m_iConqueredBy = m_iPlayerId;
            if (messages)
                messages->GameServerMessagePlayerDefeated(previousOwner, kDefeatLastRegionLost);
        }
    }
    // Nothing is sent when no vassal joined. The common vassals shared out above aren't in this
    // list, since each of them has a message of his own.
    if (!gained.empty() && messages)
        messages->GameServerMessageGainedVassals(m_iPlayerId, gained.data(), int32_t(gained.size()));
    // The vassal moves may have replaced the parcel, so the pointer is fetched again before it
    // goes back to the caller.
    if (g_pServerParcelTable)
        parcel = g_pServerParcelTable->GetParcel(parcelID);
    UpdateMainBuildings(*region);
}

// Takes a share of the unassigned vassals who have no requirements and belong to neither a region
// nor a kingdom. Those bound to land are moved by GainRegion according to that land.
void cPlayer::LoseCommonVassalsDueToLosingRegion(cPlayer& gainer)
{
    // IDs are collected first, because removing vassals while walking through m_UnassignedVassals
    // would disturb the loop.
    std::vector<int32_t> ids;
    for (const cVassal* v : m_UnassignedVassals)
        if (v && !v->HasRequirements() && !v->IsRegionVassal() && !v->IsKingdomVassal())
            ids.push_back(v->m_iVassalID);
    const int32_t a = int32_t(ids.size());
    if (a == 0)
        return;
    const int32_t regions = int32_t(m_OwnedRegions.size());
    // The lost region is already off the list, so one is added to count it again. With 7 vassals
    // and 2 regions left, 7 / 3 gives 2 to the gainer; with none left, all 7 go. The division
    // rounds down, so 1 vassal and 1 region left move nobody.
    const int32_t n = regions > 0 ? a / (regions + 1) : a;
    // Shuffling makes the choice of who leaves random. It is skipped when nobody or everybody
    // goes, as the order then makes no difference.
    if (n > 0 && n < a)
        g_randomGenerator.Shuffle(ids.data(), a);
    cMessageSystem* messages = Messages();
    for (int32_t i = 0; i < n; ++i)
    {
        cVassal* v = RemoveUnassignedVassal(ids[size_t(i)]);
        if (!v)
            continue;
        gainer.AddVassal2UnassignedPool(v, true);
        VassalLog("cPlayer::LoseCommonVassalsDueToLosingRegion - Server sends message VassalMovedFromPlayerToPlayer "
                  "VassalID = %d iFromPlayerID = %d iToPlayer = %d \n",
                  v->m_iVassalID, m_iPlayerId, gainer.GetPlayerId());
        if (messages)
            messages->GameServerMessageVassalMovedFromPlayerToPlayer(v->m_iVassalID, m_iPlayerId, gainer.GetPlayerId());
    }
}

// A bare change of owner: vassals, ratings, dispositions, kingdoms and the former owner's defeat
// are left untouched, and no message is sent from here. The full change of hands goes through
// LoseRegion and GainRegion.
void cPlayer::TakeOverRegion(int32_t regionID)
{
    cRegion* region = gGame.GetRegion(regionID);
    // A region already on the list is refused, so that it can't be entered twice.
    if (!region || Holds(m_OwnedRegions, regionID))
        return;
    // The former owner's list is corrected while m_iOwner still names him; after the assignment
    // below he could no longer be found.
    if (cPlayer* former = gGame.GetPlayer(region->m_iOwner); former && former != this)
        RemoveSwapLast(former->m_OwnedRegions, regionID);
    AddRegionID(regionID);
    region->m_iOwner = m_iPlayerId;
    region->SetOccupyingPlayer(-1);
    // Painting and buildings come last, once the region carries its new owner.
    RepaintRegion(*region);
    UpdateMainBuildings(*region);
}

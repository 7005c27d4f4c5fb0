// The army AI's order handlers: the progress check of the current order at
// each step's end, and its action once the route is walked; the behaviour of
// an army without orders, the combat checks at each step's end, and the
// setting up of the combats of the kingdom map when armies meet.
//
// The checks of AttackParcel, AttackArmy, Retreat and SeaTravel (and of a
// GotoCombat whose army is to leave) act only on every second call, counted
// in the order's check counter. Tile distances are squared; an army is near a
// tile below a squared distance of 5.
#include "ai/cServerResourceArmyAI.h"

#include "ai/ArmyAIShared.h"

#include <cmath>

#include "ai/cFindMove.h"
#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "core/RandomGenerator.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

using namespace army_ai;

namespace
{
// The squared tile distance within which an army waits for the army merging
// with it, and the distance an aimed-at army moves before the march is aimed
// again (merging, attacking).
constexpr int32_t kMergeWaitDistanceSquared = 2;
// Compared with >=, so an other army that moved one tile straight (1) leaves the route as it is,
// while one diagonal tile (1 + 1 = 2) aims the march again.
constexpr int32_t kMergeReaimDistanceSquared = 2;
// An enemy one diagonal tile (2) from the last aimed-at tile leaves the route alone; two tiles
// straight (4) ask for a new one.
constexpr int32_t kAttackReaimDistanceSquared = 4;
// The rings searched for an open tile of the enemy's parcel for a combat in the open.
constexpr int32_t kFieldCombatRings = 10;
// Retreat targets an army tries before its knights go home.
constexpr int32_t kMaxRetreatAttempts = 2;
// The enemy's flag: the combat is set up where the enemy stands.
constexpr uint32_t kCombatAtEnemyPosition = 0x8000;

// Null without an army list. Callers also pass remembered ids that may be -1, and treat null as an
// army that is gone.
cServerResourceArmy* ArmyOf(int32_t id) { return g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr; }

// A negative id (an army bound to no combat) is filtered out here, so callers need just the null
// test and read null as a combat that is gone.
cServerResourceBattleData* CombatOf(int32_t id)
{
    return g_pResourceBattleSystem && id >= 0 ? g_pResourceBattleSystem->GetCombat(id) : nullptr;
}

// The cast is unchecked: the kingdom map has to be a cKingdomMap. A null map stays null, and the
// callers test for it.
cKingdomMap* KingdomMap() { return static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }

// Both values are zeroed first, so that the tile is defined whatever GetTilePosition leaves
// untouched.
void TileOf(const cServerResourceArmyData& army, int32_t& x, int32_t& y)
{
    x = y = 0;
    army.GetTilePosition(x, y);
}

void CombatTile(const cServerResourceBattleData& combat, int32_t& x, int32_t& y)
{
    combat.GetTilePosition(gGame.GetKingdomMap(), x, y);
}

// Near is wider than beside: two tiles straight (4) are below the limit of 5, two across and one
// down (4 + 1 = 5) are not.
bool IsNearCombat(const cServerResourceArmyData& army, const cServerResourceBattleData& combat)
{
    int32_t x = 0, y = 0;
    CombatTile(combat, x, y);
    return army.IsNearTile(x, y);
}

// The army stands within one tile of the combat's tile.
bool IsBesideCombat(const cServerResourceArmyData& army, const cServerResourceBattleData& combat)
{
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    TileOf(army, x, y);
    CombatTile(combat, cx, cy);
    return IsWithinOneTile(x, y, cx, cy);
}

// An army joining an open-field combat (not its first army) counts as there
// within one tile of it.
bool HasJoinedOpenFieldCombat(const cServerResourceArmyData& army, const cServerResourceBattleData& combat)
{
    // The kind matters: at a parcel's combat, or as the first army of an open field, an army must
    // reach the combat's exact tile. The later armies stop beside it, so the opponents do not
    // stand on one tile.
    return combat.m_iKind == cServerResourceBattleData::KIND_OPEN_FIELD && combat.IsNotFirstArmy(army) &&
           IsBesideCombat(army, combat);
}

// Counts a call of a paced check; true on every second one.
bool IsCheckDue(int32_t& counter)
{
    // From a counter of 0 the calls return false, true, false, true. The call itself counts, so in
    // a condition it has to stand before the other tests, or short-circuiting would skip the
    // count.
    if (++counter < 2)
        return false;
    counter = 0;
    return true;
}

// The comparison relies on the order of the relation values: an alliance and whatever ranks above
// it count as allied.
bool AreAllied(int32_t a, int32_t b)
{
    return GetPoliticalRelationships().GetRelation(a, b) >= cPoliticalRelationships::RELATION_ALLIANCE;
}

// Both houses' ratings record a battle at the parcel (null: none), each against the other.
void RecordBattle(int32_t a, int32_t b, const cServerResourceParcel* parcel)
{
    // Without a rating system nothing is recorded. A house without ratings is skipped by itself,
    // and the other house's entry is still made.
    if (!g_pRatingSystem)
        return;
    if (cHouseRatings* ratings = g_pRatingSystem->GetHouseRatings(a))
        ratings->StartBattle(parcel, b);
    if (cHouseRatings* ratings = g_pRatingSystem->GetHouseRatings(b))
        ratings->StartBattle(parcel, a);
}

// Null without a battle system, so callers must test the result before an army joins the combat.
cServerResourceBattleData* CreateCombat(int32_t kind, const float position[3], const cServerResourceParcel* parcel)
{
    return g_pResourceBattleSystem ? g_pResourceBattleSystem->CreateAndAddCombat(kind, position, parcel) : nullptr;
}

bool HasCastleSite(int32_t parcelID)
{
    const cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    // When the parcel table has no object for the id, the region is asked from the game instead,
    // so such a destination can still count as a castle site.
    const cParcelRegion* region = parcel ? parcel->GetParcelRegion() : gGame.GetParcelRegion(parcelID);
    return region && region->HasCastleSite();
}

// A retreat may end on the parcel: no hostile army on an own parcel, neither a
// hostile army nor one of the owner on another house's.
bool IsSafeRetreat(const cServerResourceParcel& parcel, int32_t house)
{
    if (parcel.GetOwnerPlayerID() == house)
        return !parcel.HasHostileArmy();
    // On another house's parcel an army of the owner rules it out even when it is not hostile. On
    // an own parcel friendly armies do not matter.
    return !parcel.HasHostileArmy() && !parcel.HasOwnerArmy();
}

// The parcel of the army's leading knight's vassal, -1 when none.
int32_t HomeParcelID(const cServerResourceArmyData& army)
{
    // Either link may be missing: an army without a leading knight, or a knight without a vassal.
    // DoOrderRetreat checks the result against the parcel table's range before using it as an id.
    const cKnight* leader = army.GetLeadingKnight();
    const cVassal* vassal = leader ? leader->GetData().GetVassal() : nullptr;
    return vassal ? vassal->m_iAssignedParcel : -1;
}
}  // namespace

// ---------------------------------------------------------------------------
// orders carried out

bool cServerResourceArmyAI::CheckOrder()
{
    // True tells the caller that the order was ended or aimed again, so an order pointer taken
    // before the call may be dangling afterwards. False lets the walk go on.
    const cServerArmyOrder* order = Data().GetCurrentOrder();
    if (!order)
        return false;
    switch (order->GetKind())
    {
    case cServerArmyOrder::KIND_MOVE:
        return CheckOrderMove();
    case cServerArmyOrder::KIND_MERGE_ARMY:
        return CheckOrderMergeArmy();
    case cServerArmyOrder::KIND_MOVE_TO_PARCEL:
        return CheckOrderMoveToParcel();
    case cServerArmyOrder::KIND_ATTACK_PARCEL:
        return CheckOrderAttackParcel();
    case cServerArmyOrder::KIND_ATTACK_ARMY:
        return CheckOrderAttackArmy();
    case cServerArmyOrder::KIND_GOTO_COMBAT:
        return CheckOrderGotoCombat();
    case cServerArmyOrder::KIND_RETREAT:
        return CheckOrderRetreat();
    case cServerArmyOrder::KIND_SEA_TRAVEL:
        return CheckOrderSeaTravel();
    // A Pillaging order has no progress check; its work is done in DoOrder, which counts the
    // passes by its own calls.
    default:
        return false;
    }
}

void cServerResourceArmyAI::DoOrder()
{
    cServerResourceArmyData& d = Data();
    const cServerArmyOrder* order = d.GetCurrentOrder();
    if (!order)
    {
        // 0xe000 is 0x8000 + 0x4000 + 0x2000. An army with one of these bits, such as one on a
        // ship (0x4000) or in its post-combat pause (0x2000), stays idle instead of looking for an
        // enemy or claiming land.
        if (!d.IsInCombat() && !(d.m_uFlags & 0xe000))
            DoNoOrder();
        return;
    }
    switch (order->GetKind())
    {
    // An order of kind 0 carries no action: it is removed, and the army acts as one without orders
    // in the same call.
    case 0:
        FinishOrder();
        DoNoOrder();
        break;
    case cServerArmyOrder::KIND_MOVE:
        DoOrderMove();
        break;
    case cServerArmyOrder::KIND_MERGE_ARMY:
        DoOrderMergeArmy();
        break;
    case cServerArmyOrder::KIND_MOVE_TO_PARCEL:
        DoOrderMoveToParcel();
        break;
    case cServerArmyOrder::KIND_ATTACK_PARCEL:
        DoOrderAttackParcel();
        break;
    case cServerArmyOrder::KIND_ATTACK_ARMY:
        DoOrderAttackArmy();
        break;
    case cServerArmyOrder::KIND_GOTO_COMBAT:
        DoOrderGotoCombat();
        break;
    case cServerArmyOrder::KIND_PILLAGING:
        DoOrderPillaging();
        break;
    case cServerArmyOrder::KIND_RETREAT:
        DoOrderRetreat();
        break;
    case cServerArmyOrder::KIND_SEA_TRAVEL:
        DoOrderSeaTravel();
        break;
    // An unlisted kind stays the current order while the army behaves as if it had none.
    default:
        DoNoOrder();
        break;
    }
}

// ---------------------------------------------------------------------------
// Move

bool cServerResourceArmyAI::CheckOrderMove()
{
    // Ends a Move one tile short when another army already stands on the target tile. In the other
    // cases the walk goes on and DoOrderMove decides at the end of the route.
    const auto& order = static_cast<const cServerArmyOrderMove&>(*Data().GetCurrentOrder());
    int32_t x = 0, y = 0;
    TileOf(Data(), x, y);
    // Copied out of the order because FinishOrder removes it, and both values are still used
    // afterwards.
    const int32_t tx = order.m_iTargetColumn, ty = order.m_iTargetRow;
    if (!IsWithinOneTile(x, y, tx, ty) || !g_pServerArmyList || !g_pServerArmyList->GetArmyOnTile(tx, ty) ||
        Army().IsOnTile(tx, ty))
        return false;
    // Two armies may pass over one tile but should not come to rest on it: if this army shares its
    // present tile, it is sent on to a free one.
    const bool crowded = g_pServerArmyList->IsTileTakenByOtherArmy(x, y, &Army());
    // The old order has to end before MoveToFreeTileBeside gives a new one; the other way round,
    // the new Move order would be removed at once.
    FinishOrder();
    if (crowded)
        MoveToFreeTileBeside(tx, ty);
    return true;
}

// Runs whenever the army has no route left, so it both asks for the first route and judges the end
// of a walked one. Arrival posts the event and ends the order; otherwise the distance left decides
// between another route and giving up.
void cServerResourceArmyAI::DoOrderMove()
{
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderMove&>(*d.GetCurrentOrder());
    const int32_t tx = order.m_iTargetColumn, ty = order.m_iTargetRow;
    if (Army().IsOnTile(tx, ty))
    {
        const cKnight* leader = d.GetLeadingKnight();
        // Posted before the order ends, with the leading knight's vassal, or -1 when there is
        // none.
        d.PostEvent(kEventArmyReachedDestination, leader ? leader->GetData().GetVassalID() : -1);
        FinishOrder();
        return;
    }
    int32_t x = 0, y = 0;
    TileOf(d, x, y);
    // On the start tile no step was made yet, so a route is asked for even to a near target.
    // Elsewhere a route that ended within 9 counts as close enough: three tiles straight (9) end
    // the order without the arrival event, three and one (9 + 1 = 10) ask again. Without this
    // limit an army before an unreachable tile would go on asking for routes.
    if ((x == order.m_iStartColumn && y == order.m_iStartRow) ||
        SquaredDistance(x, y, tx, ty) > kMoveGiveUpDistanceSquared)
        FindMoveTo(tx, ty);
    else
        FinishOrder();
}

// The array goes in holding the target tile and comes back with the tile found. When no tile is
// found, or without a map, no order is given and the army stays where it stands. Callers end the
// previous order first.
void cServerResourceArmyAI::MoveToFreeTileBeside(int32_t tx, int32_t ty)
{
    int32_t x = 0, y = 0;
    TileOf(Data(), x, y);
    int32_t free[2] = {tx, ty};
    if (const cKingdomMap* map = KingdomMap(); map && map->FindFreeAdjacentTile(x, y, free))
        OrderMove(free[0], free[1]);
}

// ---------------------------------------------------------------------------
// MergeArmy

bool cServerResourceArmyAI::CheckOrderMergeArmy()
{
    // Follows the other army while it moves, makes it wait once the two are close, and ends the
    // order when the merge cannot happen. The merge itself is left to DoOrderMergeArmy on the
    // other army's tile.
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderMergeArmy&>(*d.GetCurrentOrder());
    cServerResourceArmy* other = ArmyOf(order.m_iArmyID);
    if (!other)
    {
        FinishOrder();
        return true;
    }
    cServerResourceArmyData& od = other->GetArmyData();
    // An other army that is fighting ends the merge as soon as this army comes near the combat's
    // tile. Farther away the march goes on, as the combat may be over before it arrives.
    if (const cServerResourceBattleData* combat = od.IsInCombat() ? CombatOf(od.m_iCombatID) : nullptr;
        combat && IsNearCombat(d, *combat))
    {
        FinishOrder();
        return true;
    }
    int32_t x = 0, y = 0, ox = 0, oy = 0;
    TileOf(d, x, y);
    TileOf(od, ox, oy);
    // The other army waits here for this one.
    if (const cServerArmyOrder* theirs = od.GetCurrentOrder();
        theirs && SquaredDistance(x, y, ox, oy) <= kMergeWaitDistanceSquared)
    {
        // Only orders that would carry the other army off are ended, among them a merge aimed back
        // at this army: when two armies merge into each other, one has to stand still or they
        // would keep changing places. Its other orders, such as an attack, are left alone.
        const int32_t kind = theirs->GetKind();
        if (kind == cServerArmyOrder::KIND_MOVE || kind == cServerArmyOrder::KIND_MOVE_TO_PARCEL ||
            (kind == cServerArmyOrder::KIND_MERGE_ARMY && theirs->IsTarget(d.GetID())))
            other->GetArmyAI()->FinishOrder();
    }
    // The last column and row are where the route was aimed, not where the other army stood at the
    // last check, so slow movement adds up until it reaches the limit.
    if (SquaredDistance(ox, oy, order.m_iLastColumn, order.m_iLastRow) >= kMergeReaimDistanceSquared)
    {
        order.m_iLastColumn = ox;
        order.m_iLastRow = oy;
        FindMoveTo(ox, oy);
        return true;
    }
    if (!IsWithinOneTile(x, y, ox, oy))
        return false;
    int32_t troops = 0, others = 0;
    // A merge that is possible returns false on purpose: the army walks the last tile, and
    // DoOrderMergeArmy completes the merge there.
    if (d.CanMergeWith(od, troops, others, 0))
        return false;
    FinishOrder();
    // The list needs no null test here, since the other army was found through it.
    if (g_pServerArmyList->IsArmyOnTile(x, y, &Army()))
        MoveToFreeTileBeside(x, y);
    return true;
}

void cServerResourceArmyAI::DoOrderMergeArmy()
{
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderMergeArmy&>(*d.GetCurrentOrder());
    cServerResourceArmy* other = ArmyOf(order.m_iArmyID);
    if (!other)
    {
        FinishOrder();
        return;
    }
    int32_t ox = 0, oy = 0;
    other->GetTilePosition(ox, oy);
    // The tile must match exactly; being beside the other army asks for one more route.
    if (!Army().IsOnTile(ox, oy))
    {
        FindMoveTo(ox, oy);
        return;
    }
    // Ended before the merge because this army may no longer exist after it. From here on the
    // order must not be read; the other army was already looked up.
    FinishOrder();
    int32_t troops = 0, others = 0;
    // The other army takes this one's knights; this army (and this AI) may be
    // gone afterwards.
    if (d.CanMergeWith(other->GetArmyData(), troops, others, 1))
        other->GetArmyData().MergeArmy(d, 0);
}

// ---------------------------------------------------------------------------
// MoveToParcel

bool cServerResourceArmyAI::CheckOrderMoveToParcel()
{
    // Looks at the parcel just before the army steps on the target tile, so that one that cannot
    // be entered, or has a combat, stops it outside.
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderMoveToParcel&>(*d.GetCurrentOrder());
    int32_t x = 0, y = 0;
    TileOf(d, x, y);
    if (!IsWithinOneTile(x, y, order.m_iTargetColumn, order.m_iTargetRow))
        return false;
    const cServerResourceParcel* parcel = ArmyAIParcel(order.m_iParcelID);
    // A foreign parcel passes here whatever its state, because DoOrderMoveToParcel deals with it
    // by occupying, fighting or razing. CanEnter is asked for the house's own parcels alone.
    const bool mayEnter = parcel && (parcel->GetOwnerPlayerID() != d.m_iOwnerPlayerId || parcel->CanEnter(d));
    if (mayEnter && !parcel->HasCombatAtParcel())
        return false;
    FinishOrder();
    // The army ends its march on the tile it happens to stand on, so it must move aside if another
    // army is there already.
    if (g_pServerArmyList && g_pServerArmyList->IsArmyOnTile(x, y, &Army()))
        MoveToFreeTileBeside(x, y);
    return true;
}

// What happens on arrival depends on the parcel: an own one takes the army in, one whose region
// can be occupied is occupied and then razed, and another foreign one is fought for if defended,
// else razed.
void cServerResourceArmyAI::DoOrderMoveToParcel()
{
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderMoveToParcel&>(*d.GetCurrentOrder());
    if (!Army().IsOnTile(order.m_iTargetColumn, order.m_iTargetRow))
    {
        FindMoveTo(order.m_iTargetColumn, order.m_iTargetRow);
        return;
    }
    // Copied because the order is gone after FinishOrder, while the id is needed to find the
    // parcel, and to find it again after razing.
    const int32_t parcelID = order.m_iParcelID;
    // The order ends once, before anything the parcel starts: a combat's
    // GotoCombat order is not to be ended with it.
    FinishOrder();
    cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    if (!parcel)
        return;
    const int32_t house = d.m_iOwnerPlayerId;
    if (parcel->GetOwnerPlayerID() == house)
    {
        if (!parcel->CanEnter(d))
            return;
        // One field army is kept in the building: a newcomer merges into it, and otherwise enters
        // itself. The comparison with this army prevents a merge with itself. This army may be
        // gone after the merge, so nothing here touches it afterwards.
        if (cServerResourceArmy* kept = ArmyOf(parcel->GetFirstFieldArmyInBuilding()); kept && kept != &Army())
            kept->GetArmyData().MergeArmy(d, 0);
        else
            parcel->AddKingdomArmyToBuilding(&Army());
        return;
    }
    if (parcel->CanRegionBeOccupied())
    {
        // Razing follows only a successful occupation; when OccupyRegion refuses, the army stays
        // on the tile without an order.
        cPlayer* player = gGame.GetPlayer(house);
        if (!player || !player->OccupyRegion(parcel, false, &Army()))
            return;
        mRazeBuilding(parcelID);
        // Razing replaces the parcel object: the seed tile is the new one's.
        int32_t sx = -1, sy = -1;
        // The parcel pointer from above must not be used after mRazeBuilding, so the parcel is
        // looked up again by its id.
        if (const cServerResourceParcel* razed = ArmyAIParcel(parcelID))
            razed->GetSeedColRow(sx, sy);
        if (Army().IsOnTile(sx, sy))
            MoveToFreeTileBeside(sx, sy);
        return;
    }
    // A combat already under way is not joined, and the building is not razed while it lasts; the
    // army stays there without an order.
    if (parcel->HasCombatAtParcel())
        return;
    // Called before the defenders are counted, so that armies it brings into the building take
    // part in the test below.
    if (cServerResourceFief* fief = parcel->GetFief())
        fief->CallToArms();
    if (parcel->HasDefenders())
        AttackParcelDefenders(*parcel);
    else
        mRazeBuilding(parcelID);
}

// ---------------------------------------------------------------------------
// AttackParcel

bool cServerResourceArmyAI::CheckOrderAttackParcel()
{
    // Keeps the march going only while there is still something to attack: the parcel exists,
    // belongs to another house, is not yet occupied by this one, and no combat at it is near this
    // army.
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderAttackParcel&>(*d.GetCurrentOrder());
    if (!IsCheckDue(order.m_iCheckCounter))
        return false;
    const cServerResourceParcel* parcel = ArmyAIParcel(order.m_iParcelID);
    const cServerResourceBattleData* combat =
        g_pResourceBattleSystem && parcel ? g_pResourceBattleSystem->GetCombatAtParcel(parcel->GetId()) : nullptr;
    // A combat at the parcel ends the order only once the army is near it; from afar the march
    // continues, since the combat may be finished on arrival.
    if (parcel && parcel->GetOwnerPlayerID() != d.m_iOwnerPlayerId && !parcel->IsOccupiedBy(d.m_iOwnerPlayerId) &&
        !(combat && IsNearCombat(d, *combat)))
        return false;
    FinishOrder();
    return true;
}

void cServerResourceArmyAI::DoOrderAttackParcel()
{
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderAttackParcel&>(*d.GetCurrentOrder());
    const int32_t house = d.m_iOwnerPlayerId;
    cServerResourceParcel* parcel = ArmyAIParcel(order.m_iParcelID);
    // Tests who controls the parcel rather than who owns it, and does so before each route, so a
    // parcel won in the meantime is not marched on.
    if (!parcel || parcel->GetControllingPlayerID() == house)
    {
        FinishOrder();
        return;
    }
    if (!Army().IsOnTile(order.m_iTargetColumn, order.m_iTargetRow))
    {
        FindMoveTo(order.m_iTargetColumn, order.m_iTargetRow);
        return;
    }
    // The order is kept, so the attack is tried again at the next call, once the army can take
    // orders.
    if (!d.CanReceiveOrders())
        return;
    if (!parcel->HasCombatAtParcel())
    {
        if (cServerResourceFief* fief = parcel->GetFief())
            fief->CallToArms();
        if (parcel->HasDefenders())
        {
            ArmiesLog(u"Tick = %d cServerResourceArmyAI::DoOrderAttackParcel iArmyID = %d\n", GetServerGame().m_iTick,
                      d.GetID());
            // StartParcelCombat gives this army its GotoCombat order. Returning here keeps the
            // FinishOrder below from removing that order.
            AttackParcelDefenders(*parcel);
            return;
        }
    }
    FinishOrder();
    if (parcel->CanRegionBeOccupied())
    {
        if (cPlayer* player = gGame.GetPlayer(house))
            player->OccupyRegion(parcel, false, nullptr);
    }
    else
        mRazeBuilding(parcel->GetId());
}

// ---------------------------------------------------------------------------
// AttackArmy

bool cServerResourceArmyAI::CheckOrderAttackArmy()
{
    // Chases an enemy that may move. The fight can start from a distance, without this army
    // reaching the enemy's tile; DoOrderAttackArmy handles the case where it does reach it.
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderAttackArmy&>(*d.GetCurrentOrder());
    if (!IsCheckDue(order.m_iCheckCounter))
        return false;
    cServerResourceArmy* enemy = ArmyOf(order.m_iArmyID);
    const cServerResourceBattleData* combat =
        enemy && enemy->GetArmyData().IsInCombat() ? CombatOf(enemy->GetArmyData().m_iCombatID) : nullptr;
    // The chase also ends when the enemy boards a ship, or when this army comes near the combat
    // the enemy is already in.
    if (!enemy || enemy->IsOnShip() || (combat && IsNearCombat(d, *combat)))
    {
        FinishOrder();
        return true;
    }
    const cServerResourceArmyData& ed = enemy->GetArmyData();
    int32_t x = 0, y = 0, ex = 0, ey = 0;
    TileOf(d, x, y);
    TileOf(ed, ex, ey);
    // Both conditions are needed: an enemy within the radius but across a parcel border is still
    // marched on.
    if (d.GetParcelID() == ed.GetParcelID() && float(SquaredDistance(x, y, ex, ey)) < GetEngagementRadiusSquared(1))
    {
        // SetupCombat replaces the need for a route. An enemy that is not free to move cannot be
        // drawn into a combat, so the order is dropped instead of being tried at each check.
        if (ed.IsFreeToMove())
            SetupCombat(*enemy);
        else
            FinishOrder();
        return true;
    }
    // Measured from the tile the route was aimed at, which spares the path finder a request for
    // each single tile the enemy moves.
    if (SquaredDistance(ex, ey, order.m_iLastColumn, order.m_iLastRow) < kAttackReaimDistanceSquared)
        return false;
    order.m_iLastColumn = ex;
    order.m_iLastRow = ey;
    FindMoveTo(ex, ey);
    return true;
}

// Starts the march when the army has no route, and the combat when it stands on the enemy's tile.
void cServerResourceArmyAI::DoOrderAttackArmy()
{
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderAttackArmy&>(*d.GetCurrentOrder());
    cServerResourceArmy* enemy = ArmyOf(order.m_iArmyID);
    if (!enemy)
    {
        FinishOrder();
        return;
    }
    const cServerResourceArmyData& ed = enemy->GetArmyData();
    // Done before the tile test, so war is declared when the march starts and not first when the
    // armies meet.
    GetPoliticalRelationships().DeclareWarIfNotAtWar(d.m_iOwnerPlayerId, ed.m_iOwnerPlayerId);
    int32_t ex = 0, ey = 0;
    TileOf(ed, ex, ey);
    if (!Army().IsOnTile(ex, ey))
    {
        // CheckOrderAttackArmy compares the enemy's tile with these values; leaving them stale
        // would make it ask for a second route at once.
        order.m_iLastColumn = ex;
        order.m_iLastRow = ey;
        FindMoveTo(ex, ey);
        return;
    }
    // The states are tested only on arrival, since either army's may have changed during the
    // march.
    if (!d.CanReceiveOrders() || ed.IsInCombat() || !ed.IsFreeToMove())
    {
        FinishOrder();
        return;
    }
    ArmiesLog(u"Tick = %d cServerResourceArmyAI::DoOrderAttackArmy iArmyID = %d attacks iEnemyID = %d \n",
              GetServerGame().m_iTick, d.GetID(), ed.GetID());
    // A copy, because MovePointOffParcelSites may shift the point and the enemy itself must stay
    // where it is.
    float at[3] = {ed.m_Position[0], ed.m_Position[1], ed.m_Position[2]};
    if (const cKingdomMap* map = KingdomMap())
        map->MovePointOffParcelSites(at);
    StartFieldCombat(*enemy, at);
}

// ---------------------------------------------------------------------------
// GotoCombat

bool cServerResourceArmyAI::CheckOrderGotoCombat()
{
    // Two uses of one order: an army on its way to a combat, and one that is to leave it. The
    // leaving army waits until the combat no longer exists and then breaks its tie to it.
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderGotoCombat&>(*d.GetCurrentOrder());
    const cServerResourceBattleData* combat = CombatOf(order.m_iCombatID);
    if (order.m_uLeave)
    {
        // IsCheckDue stands first so that the counter runs even while the combat still exists.
        if (!IsCheckDue(order.m_iCheckCounter) || combat)
            return false;
        FinishOrder();
        d.LeaveCombat();
        return true;
    }
    // Only the route is dropped, not the order: with no route left, DoOrderGotoCombat runs and
    // marks the army as in position.
    if (combat && HasJoinedOpenFieldCombat(d, *combat))
        d.CancelPathRequests();
    return false;
}

// Brings the army to its place in the combat. Setting FLAG_IN_POSITION is what reports the
// arrival, so each way of arriving sets it, except for a leaving army.
void cServerResourceArmyAI::DoOrderGotoCombat()
{
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderGotoCombat&>(*d.GetCurrentOrder());
    cServerResourceBattleData* combat = CombatOf(order.m_iCombatID);
    if (!combat)
    {
        FinishOrder();
        return;
    }
    // Both are read before FinishOrder, because the order is gone by the time they are tested
    // again.
    const bool openField = combat->m_iKind == cServerResourceBattleData::KIND_OPEN_FIELD;
    const bool leaving = order.m_uLeave != 0;
    if (!leaving && HasJoinedOpenFieldCombat(d, *combat))
    {
        d.m_uFlags |= cServerResourceArmyData::FLAG_IN_POSITION;
        FinishOrder();
        combat->FaceCombatants();
        return;
    }
    int32_t cx = 0, cy = 0;
    CombatTile(*combat, cx, cy);
    // Reached by a first army, by an army of a parcel combat, by one still more than a tile away,
    // and by a leaving one; these go to the exact tile.
    if (!Army().IsOnTile(cx, cy))
    {
        FindMoveTo(cx, cy);
        return;
    }
    FinishOrder();
    if (leaving)
        return;
    d.m_uFlags |= cServerResourceArmyData::FLAG_IN_POSITION;
    // Armies are turned toward each other only in the open field; at a parcel the defenders are
    // inside its building.
    if (openField)
        combat->FaceCombatants();
}

bool cServerResourceArmyAI::CheckLeaveCombat()
{
    cServerResourceArmyData& d = Data();
    // A combat that no longer exists skips the tests and goes straight to leaving.
    if (const cServerResourceBattleData* combat = CombatOf(d.m_iCombatID))
    {
        // An army held in the building of the combat's parcel belongs to the combat although its
        // own position may be far from the combat's tile, so the distance must not decide for it.
        const bool heldAtCombat = (d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && combat->m_pParcel &&
                                  combat->m_pParcel->GetId() == d.m_iTargetParcelId;
        if (heldAtCombat || IsNearCombat(d, *combat))
            return false;
    }
    d.CancelPathRequests();
    d.LeaveCombat();
    FinishOrder();
    return true;
}

// ---------------------------------------------------------------------------
// Retreat

bool cServerResourceArmyAI::CheckOrderRetreat()
{
    // Acts once the army stands anywhere on the chosen parcel; the seed tile need not be reached.
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderRetreat&>(*d.GetCurrentOrder());
    // The paced check comes first so that it counts on each call. A negative id means that no
    // target has been chosen yet.
    if (!IsCheckDue(order.m_iCheckCounter) || order.m_iRetreatParcelID < 0 ||
        d.GetParcelID() != order.m_iRetreatParcelID)
        return false;
    const cServerResourceParcel* parcel = ArmyAIParcel(order.m_iRetreatParcelID);
    // Stricter than the test in DoOrderRetreat: an own parcel ends the retreat here, while a
    // foreign one is left for IsSafeRetreat to judge there.
    if (parcel && parcel->GetOwnerPlayerID() == d.m_iOwnerPlayerId && !parcel->HasHostileArmy())
    {
        FinishOrder();
        return true;
    }
    // Standing on the target: the retreat decides again once the route is dropped.
    d.CancelPathRequests();
    if (parcel)
        parcel->GetSeedColRow(order.m_iTargetColumn, order.m_iTargetRow);
    return true;
}

// Each call without a route first judges the parcel chosen before, then picks a new one if that
// has become unsafe. When the attempts are used up or no parcel qualifies, the knights are sent
// home.
void cServerResourceArmyAI::DoOrderRetreat()
{
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderRetreat&>(*d.GetCurrentOrder());
    if (order.m_iRetreatParcelID >= 0)
    {
        const cServerResourceParcel* target = ArmyAIParcel(order.m_iRetreatParcelID);
        if (target && IsSafeRetreat(*target, d.m_iOwnerPlayerId))
        {
            FinishOrder();
            return;
        }
        // Forgets the unsafe target, so that the checks on the way do not take it for a valid one.
        order.m_iRetreatParcelID = -1;
    }
    // Counted per chosen target: the first choice raises 0 to 1, the second 1 to 2, and a third
    // call that still needs a target goes to the end of the method.
    if (order.m_iAttempts < kMaxRetreatAttempts)
    {
        const cServerResourceParcel* chosen = FindRetreatParcel();
        // Off any parcel there are no neighbours to choose from, so the leading knight's home
        // parcel is the target, without a test of its safety beforehand. An army on a parcel with
        // no safe neighbour does not get this choice.
        if (!chosen && d.GetParcelID() < 0)
        {
            const int32_t home = HomeParcelID(d);
            // The id comes from the vassal's record and is checked against the table's range
            // before the lookup.
            if (home < 0 || home >= cServerParcelTable::kSlots)
            {
                FinishOrder();
                d.SendAllKnightsHome();
                return;
            }
            chosen = ArmyAIParcel(home);
        }
        if (chosen)
        {
            chosen->GetSeedColRow(order.m_iTargetColumn, order.m_iTargetRow);
            order.m_iRetreatParcelID = chosen->GetId();
            ++order.m_iAttempts;
            FindMoveTo(order.m_iTargetColumn, order.m_iTargetRow);
            return;
        }
    }
    FinishOrder();
    // An army that is not free to act keeps its knights and stays in place without an order.
    if (d.IsFreeToAct())
        d.SendAllKnightsHome();
}

// Sorts the neighbours of the parcel under the army into groups by owner, occupier and the armies
// present, then draws at random from the first group that is not empty. A neighbour that fits no
// group is left out.
cServerResourceParcel* cServerResourceArmyAI::FindRetreatParcel() const
{
    const cServerResourceArmyData& d = Data();
    cKingdomMap* map = KingdomMap();
    const int32_t here = d.GetParcelID();
    if (!map || here < 0)
        return nullptr;
    const int32_t house = d.m_iOwnerPlayerId;
    // From the safest group to the least safe one.
    enum
    {
        // The order of these values is the order of preference, because the loop at the end walks
        // the groups by index. A new group has to be inserted at its rank.
        OWN_GUARDED,
        OWN_EMPTY,
        HELD_BY_OUR_OCCUPATION,
        FOREIGN_EMPTY,
        OWN_SEAT_CONTESTED,
        GROUPS
    };
    std::vector<cServerResourceParcel*> groups[GROUPS];
    for (const int32_t id : map->GetBorderSystem().GetParcelNeighbours(here))
    {
        cServerResourceParcel* parcel = ArmyAIParcel(id);
        if (!parcel)
            continue;
        const bool seat = parcel->CanRegionBeOccupied();
        // A parcel without a region counts as unoccupied (-1).
        const int32_t occupier = parcel->m_pRegion ? parcel->m_pRegion->m_iOccupier : -1;
        const bool hostile = parcel->HasHostileArmy();
        if (parcel->GetOwnerPlayerID() == house)
        {
            const bool guarded = parcel->HasOwnerArmy();
            // An own parcel whose region can be occupied must also be unoccupied to count as
            // quiet. If it is occupied, or a hostile army is on it, it is the last resort, and
            // only while an own army holds out there. Another own parcel with a hostile army is no
            // candidate.
            if (!hostile && !(seat && occupier != -1))
                groups[guarded ? OWN_GUARDED : OWN_EMPTY].push_back(parcel);
            else if (seat && guarded)
                groups[OWN_SEAT_CONTESTED].push_back(parcel);
        }
        else if (seat && occupier == house)
        {
            // Our occupation must be backed by an army on the spot. An occupied seat that fails
            // this is dropped altogether, and is not tried as an empty foreign parcel.
            if (parcel->HasOccupierArmy() && !parcel->HasOwnerArmy() && !hostile)
                groups[HELD_BY_OUR_OCCUPATION].push_back(parcel);
        }
        else if (!parcel->HasOwnerArmy() && !hostile)
            groups[FOREIGN_EMPTY].push_back(parcel);
    }
    // Range includes both ends, hence size minus 1: three parcels draw an index from 0 to 2. The
    // test for an empty group keeps the upper bound from becoming -1.
    for (const auto& group : groups)
        if (!group.empty())
            return group[size_t(g_randomGenerator.Range(0, int32_t(group.size()) - 1))];
    return nullptr;
}

// ---------------------------------------------------------------------------
// SeaTravel

bool cServerResourceArmyAI::CheckOrderSeaTravel()
{
    // Drops the order when the boarding parcel stops being a friendly landing parcel, or when a
    // chosen destination has no castle site. A negative destination means none chosen yet and is
    // allowed.
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderSeaTravel&>(*d.GetCurrentOrder());
    if (!IsCheckDue(order.m_iCheckCounter))
        return false;
    const cServerResourceParcel* boarding = ArmyAIParcel(order.m_iBoardingParcelID);
    if (boarding && boarding->IsFriendlyLandingParcel(d.m_iOwnerPlayerId) &&
        (order.m_iDestinationParcelID < 0 || HasCastleSite(order.m_iDestinationParcelID)))
        return false;
    FinishOrder();
    return true;
}

// Works in stages over several calls: march to the castle site of the boarding parcel, wait there
// for a destination and an idle ship, then board.
void cServerResourceArmyAI::DoOrderSeaTravel()
{
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderSeaTravel&>(*d.GetCurrentOrder());
    const int32_t boardingID = order.m_iBoardingParcelID;
    const cServerResourceParcel* boarding = ArmyAIParcel(boardingID);
    if (!boarding || !boarding->IsFriendlyLandingParcel(d.m_iOwnerPlayerId))
    {
        FinishOrder();
        return;
    }
    int32_t cx = -1, cy = -1;
    boarding->GetCastleSiteTile(cx, cy);
    if (!Army().IsOnTile(cx, cy))
    {
        FindMoveTo(cx, cy);
        return;
    }
    // Without a destination the army waits at the landing; the order stays, so one set later is
    // picked up by the next call.
    const int32_t destination = order.m_iDestinationParcelID;
    if (destination < 0)
        return;
    if (!HasCastleSite(destination))
    {
        // An unusable destination is cleared but the order is kept, which puts the army back to
        // waiting at the landing.
        order.m_iDestinationParcelID = -1;
        return;
    }
    // With no idle ship the order stays and the search is repeated at the next call.
    cServerResourceShip* ship = g_pServerShipList ? g_pServerShipList->GetIdleShipAtParcel(boardingID) : nullptr;
    if (!ship)
        return;
    // Boarding uses the copied destination, and the order ends only once the ship has taken the
    // army.
    ship->GetShipData().TakeArmyAboardFor(d, destination);
    FinishOrder();
    // The ship just taken is replaced, so the landing has one again for the next army. The list is
    // known to exist because the ship came from it.
    g_pServerShipList->CreateShipAtParcel(boardingID);
}

// ---------------------------------------------------------------------------
// without orders, and the combat checks of a step's end

void cServerResourceArmyAI::ClaimParcel(cServerResourceParcel* parcel)
{
    // Without a parcel given, the one under the army is taken. Own parcels and those whose region
    // cannot be occupied are passed over, so callers need not test for them.
    cServerResourceArmyData& d = Data();
    if (!parcel)
        parcel = d.GetParcel();
    if (!parcel || parcel->GetOwnerPlayerID() == d.m_iOwnerPlayerId || !parcel->CanRegionBeOccupied())
        return;
    if (cPlayer* player = gGame.GetPlayer(d.m_iOwnerPlayerId))
        player->OccupyRegion(parcel, false, &Army());
}

void cServerResourceArmyAI::DoNoOrder()
{
    cServerResourceArmyData& d = Data();
    // A defensive army neither attacks nor claims land on its own.
    if (d.m_iAIControl == cServerResourceArmyData::STANCE_DEFENSIVE)
        return;
    cServerResourceParcel* parcel = d.GetParcel();
    if (!parcel)
        return;
    // The enemy found is remembered in the army's record, so the parcel is searched again only
    // when no army answers to the remembered id.
    cServerResourceArmy* enemy = ArmyOf(d.m_iEnemyArmyID);
    if (!enemy)
    {
        enemy = g_pServerArmyList ? g_pServerArmyList->FindEnemyArmyOnParcel(&Army(), parcel->GetId(), -1) : nullptr;
        d.m_iEnemyArmyID = enemy ? enemy->GetID() : -1;
    }
    if (enemy)
    {
        const cServerResourceArmyData& ed = enemy->GetArmyData();
        // The remembered enemy may have moved on or become an ally, so it is tested afresh. The
        // strength test is asked from the enemy's side: this army attacks only one that is not
        // strong enough against it.
        if (ed.CanReceiveOrders() && !AreAllied(d.m_iOwnerPlayerId, ed.m_iOwnerPlayerId) &&
            ed.GetParcelID() == parcel->GetId() && !ed.IsStrongEnoughAgainst(d))
            SetupCombat(*enemy);
    }
    ClaimParcel(parcel);
}

// Sorts out who may start something at a step's end. Orders that lead to a combat or away from
// enemies are left alone, an army already bound to a combat is only checked for leaving it, and
// just the rest may attack or claim.
void cServerResourceArmyAI::CheckForCombat()
{
    cServerResourceArmyData& d = Data();
    if (!d.GetParcel())
        return;
    if (const cServerArmyOrder* order = d.GetCurrentOrder())
    {
        switch (order->GetKind())
        {
        // An army still marching to its combat is far from it by nature; CheckLeaveCombat would
        // take it out again, so only a leaving army is checked.
        case cServerArmyOrder::KIND_GOTO_COMBAT:
            if (static_cast<const cServerArmyOrderGotoCombat*>(order)->m_uLeave)
                CheckLeaveCombat();
            return;
        // Retreating armies and those bound for a ship pass enemies without a fight and claim no
        // land.
        case cServerArmyOrder::KIND_RETREAT:
        case cServerArmyOrder::KIND_SEA_TRAVEL:
            return;
        default:
            break;
        }
    }
    if (d.IsInCombat())
    {
        CheckLeaveCombat();
        return;
    }
    // The same bits that keep DoOrder from acting for an army without orders.
    if (d.m_uFlags & 0xe000)
        return;
    // Other stances do not attack here, yet still take the region of a foreign parcel they stand
    // on.
    if (d.m_iAIControl == cServerResourceArmyData::STANCE_AGGRESSIVE)
        TryAttackOnParcel();
    else
        ClaimParcel(nullptr);
}

void cServerResourceArmyAI::TryAttackOnParcel()
{
    cServerResourceArmyData& d = Data();
    cServerResourceParcel* parcel = d.GetParcel();
    // An army without troop companies neither attacks nor claims land here.
    if (!parcel || d.GetTroopCompanyCount() == 0 || !g_pServerArmyList)
        return;
    const int32_t house = d.m_iOwnerPlayerId, here = parcel->GetId();
    // Replaces the remembered enemy, with -1 when none is found. A player of -1 searches without
    // naming a house.
    const auto remember = [&](int32_t player) {
        const cServerResourceArmy* found = g_pServerArmyList->FindEnemyArmyOnParcel(&Army(), here, player);
        d.m_iEnemyArmyID = found ? found->GetID() : -1;
    };
    const int32_t occupier = parcel->m_pRegion ? parcel->m_pRegion->m_iOccupier : -1;
    const bool own = parcel->GetOwnerPlayerID() == house;
    // The house's own region in another house's hands: here the occupier's army is the one to look
    // for, whatever enemy was remembered before.
    const bool occupiedOwn = own && parcel->CanRegionBeOccupied() && occupier != -1 && occupier != house;
    if (occupiedOwn)
        remember(occupier);
    else if (own && !parcel->HasHostileArmy())
    {
        ClaimParcel(parcel);
        return;
    }
    else if (d.m_iEnemyArmyID == -1)
        remember(-1);
    // A remembered enemy is worth fighting only in the open, on this same parcel, free to move and
    // not allied. Armies held in a building are left to the parcel attacks.
    const auto counts = [&](const cServerResourceArmy* enemy) {
        if (!enemy)
            return false;
        const cServerResourceArmyData& ed = enemy->GetArmyData();
        return !(ed.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && ed.GetParcelID() == here &&
               ed.IsFreeToMove() && !AreAllied(house, ed.m_iOwnerPlayerId);
    };
    cServerResourceArmy* enemy = ArmyOf(d.m_iEnemyArmyID);
    // The remembered enemy is out of date, so one fresh search is made. On an occupied own parcel
    // it is skipped, since the occupier was searched for just above.
    if (!counts(enemy) && !occupiedOwn)
    {
        remember(-1);
        enemy = ArmyOf(d.m_iEnemyArmyID);
    }
    // The enemy found last is tested again, as the second search may have returned none or an
    // unsuitable one. Land is claimed only when no combat is set up.
    if (counts(enemy) && enemy != &Army() && !enemy->GetArmyData().IsStrongEnoughAgainst(d))
        SetupCombat(*enemy);
    else
        ClaimParcel(parcel);
}

// ---------------------------------------------------------------------------
// setting up combats

void cServerResourceArmyAI::SetupCombat(cServerResourceArmy& enemy)
{
    cServerResourceArmyData& d = Data();
    cServerResourceArmyData& ed = enemy.GetArmyData();
    // Callers need not test these themselves: when either army cannot take part, nothing happens
    // and the orders stay as they are.
    if (!d.CanReceiveOrders() || !ed.IsFreeToMove())
        return;
    LeaveParcelBuilding(u"cServerResourceArmyAI::SetupCombat calls RemoveKingdomArmyFromBuilding\n");
    if (ed.IsInCombat())
        return;
    const auto log = [&] {
        ArmiesLog(u"Tick = %d cServerResourceArmyAI::SetupCombat iArmyID = %d attacks iEnemyID = %d \n",
                  GetServerGame().m_iTick, d.GetID(), ed.GetID());
    };
    // An enemy held in a building is fought at that parcel, together with the other armies inside.
    // False: no war is declared on the parcel's owner. If the parcel cannot be found, the combat
    // is set up in the open.
    if (ed.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING)
        if (cServerResourceParcel* held = ArmyAIParcel(ed.m_iTargetParcelId))
        {
            log();
            StartParcelCombat(*held, false);
            return;
        }
    float at[3];
    // Halfway between the armies: from x = 10 and x = 14 the combat is placed at x = 12. With the
    // enemy's flag set, its own position is used unchanged.
    for (int32_t i = 0; i < 3; ++i)
        at[i] = (ed.m_uFlags & kCombatAtEnemyPosition) ? ed.m_Position[i]
                                                                     : (d.m_Position[i] + ed.m_Position[i]) * 0.5f;
    // The midpoint may lie on a neighbouring parcel, so the nearest tile of the enemy's parcel is
    // looked for within 10 rings. If there is none, the midpoint stays. Either way the point is
    // then moved off the parcel sites.
    if (const cKingdomMap* map = KingdomMap(); map && !(ed.m_uFlags & kCombatAtEnemyPosition))
    {
        int32_t tile[2] = {0, 0};
        map->PointToTile(at[0], at[1], tile[0], tile[1]);
        int32_t parcelID = ed.GetParcelID();
        if (map->FindNearestParcelTile(parcelID, tile, kFieldCombatRings))
            map->GetTileWorldPosition(tile[0], tile[1], at);
        map->MovePointOffParcelSites(at);
    }
    log();
    StartFieldCombat(enemy, at);
}

// Without a combat neither army is changed. Otherwise both are bound to it, ordered to march
// there, and the battle enters both houses' ratings.
void cServerResourceArmyAI::StartFieldCombat(cServerResourceArmy& enemy, float point[3])
{
    cServerResourceArmyData& d = Data();
    cServerResourceArmyData& ed = enemy.GetArmyData();
    cServerResourceBattleData* combat = CreateCombat(cServerResourceBattleData::KIND_OPEN_FIELD, point, nullptr);
    if (!combat)
        return;
    for (cServerResourceArmyData* army : {&d, &ed})
    {
        // This army joins before the enemy. False: neither is in position yet; DoOrderGotoCombat
        // marks that on arrival. Joining comes before the order, so the army is bound to the
        // combat it is sent to.
        army->JoinCombat(*combat, false);
        army->OrderGotoCombat(combat->GetID());
    }
    const cKingdomMap* map = KingdomMap();
    // The parcel comes from the combat's point, not from either army's tile, and is null without a
    // map.
    RecordBattle(d.m_iOwnerPlayerId, ed.m_iOwnerPlayerId,
                 map ? ArmyAIParcel(map->GetParcelAtPoint(point[0], point[1])) : nullptr);
}

cServerResourceBattleData* cServerResourceArmyAI::StartParcelCombat(cServerResourceParcel& parcel, bool declareWar)
{
    // Creates the combat outside the building, sends this army there and enters the building's
    // armies as defenders. Callers test for defenders or pick a held enemy first.
    cServerResourceArmyData& d = Data();
    float at[3] = {0, 0, 0};
    int32_t ax = -1, ay = -1;
    parcel.GetApproachTile(ax, ay);
    // The tile is tested against the map before its centre is read, as GetApproachTile may leave
    // the -1 values in place.
    if (const cBaseMap* map = gGame.GetKingdomMap(); map && map->ContainsTile(ax, ay))
        map->GetTileMap().GetTileCenter(ax, ay, at[0], at[1], at[2]);
    cServerResourceBattleData* combat =
        CreateCombat(cServerResourceBattleSystem::CombatKindForParcel(&parcel), at, &parcel);
    if (!combat)
        return nullptr;
    d.JoinCombat(*combat, false);
    d.OrderGotoCombat(combat->GetID());
    // The armies in the building join as already in position (true) and get no march order, as
    // they fight from where they are.
    for (auto* node = parcel.GetGarrisonList().GetArmies().Head(); node; node = node->next)
        if (node->item)
            node->item->GetArmyData().JoinCombat(*combat, true);
    const int32_t owner = parcel.GetOwnerPlayerID();
    // War and the rating entries come after the combat exists, so a failed creation leaves no
    // political trace.
    if (declareWar)
        GetPoliticalRelationships().DeclareWarIfNotAtWar(d.m_iOwnerPlayerId, owner);
    RecordBattle(d.m_iOwnerPlayerId, owner, &parcel);
    return combat;
}

// An attack on a parcel is an act against its owner, hence the declaration of war, unlike the
// fight SetupCombat starts against an army held there.
void cServerResourceArmyAI::AttackParcelDefenders(cServerResourceParcel& parcel) { StartParcelCombat(parcel, true); }

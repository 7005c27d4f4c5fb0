/*
 * Drives one army on the kingdom map: the order methods record what it shall do, and Tick works
 * that off one server tick at a time. FindMove asks for a route, whose answer comes back later
 * through ProcessPath and fills the path queue. Tick takes one direction after another from it,
 * BeginStep sets up each tile step and Walk carries it out. A route that cannot be had ends the
 * order through FinishOrder. The methods share their state through the army's data, where flag
 * bits decide how far a tick gets.
 */
#include "ai/cServerResourceArmyAI.h"

#include "ai/ArmyAIShared.h"

#include <cmath>

#include "ai/cFindMove.h"
#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

using namespace army_ai;

cServerResourceArmyAI::cServerResourceArmyAI(cServerResourceObject* owner) : cServerResourceAI(owner) {}

// The constructor accepts any resource object, but this cast is unchecked, so the owner must be a
// cServerResourceArmy.
cServerResourceArmy& cServerResourceArmyAI::Army() const { return static_cast<cServerResourceArmy&>(*GetOwner()); }

cServerResourceArmyData& cServerResourceArmyAI::Data() const { return Army().GetArmyData(); }

int32_t cServerResourceArmyAI::TileIndex(int32_t x, int32_t y) const
{
    // Without a map, or with one that has no width, the answer is -1.
    const cBaseMap* map = gGame.GetKingdomMap();
    return map && map->GetWidthInTiles() > 0 ? map->GetTileIndex(x, y) : -1;
}

// ---------------------------------------------------------------------------
// the tick

void cServerResourceArmyAI::Tick()
{
    // Each check may end the tick, so only an army that has arrived on its target tile gets as far
    // as orders and new steps. A step begun here is first walked in the next tick.
    cServerResourceArmyData& d = Data();
    if (d.m_uFlags & (cServerResourceArmyData::FLAG_GARRISONS | cServerResourceArmyData::FLAG_ON_SHIP))
        return;
    if (d.m_uFlags & cServerResourceArmyData::FLAG_POST_COMBAT)
    {
        // m_iPostCombatPause counts ticks of pause here: a value of 3 ends on the third tick.
        // BeginStep and Walk use the same field for the moves left in a step.
        const bool ends = (d.m_uFlags & FLAG_SKIP_POST_COMBAT) != 0 || --d.m_iPostCombatPause < 1;
        if (ends)
        {
            d.m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_POST_COMBAT);
            ClaimLand(true);
        }
        return;
    }
    if (!d.IsInCombat())
    {
        d.RestTick();
        // A true result uses up the tick: the army neither claims land nor walks.
        if (DoForaging())
            return;
    }
    ClaimLand(false);
    d.m_uFlags &= ~uint32_t(FLAG_MOVED);
    if (d.m_uFlags & FLAG_WAITING_FOR_PATH)
    {
        // ProcessPath normally clears the flag. Past kMaxPathWait ticks the order is given up, so
        // that an absent reply cannot hold the army in place for good.
        if (++d.m_iPathWait > kMaxPathWait)
        {
            d.m_uFlags &= ~uint32_t(FLAG_WAITING_FOR_PATH);
            d.m_iPathWait = 0;
            FinishOrder();
        }
        return;
    }
    if (!d.IsInCombat())
        d.ForcedMarchTick(true);
    if (d.m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED)
    {
        RemoveArmy(u"cServerResourceArmyAI::Tick GameServerMessageResourceRemoveArmy#1 iArmyID = %d \n");
        return;
    }
    // False means the army is still turning or between tiles; the combat check, orders and new
    // directions wait until it has arrived.
    if (!StepAlongPath())
        return;
    CheckForCombat();
    if (CheckOrder())
        return;
    cPathQueue& q = d.m_PathQueue;
    if (q.m_iCurrent == -1 && !d.StartQueuedPath())
    {
        // Kept because d may be gone after DoOrder; the army is looked up afresh by this id.
        const int32_t id = d.GetID();
        DoOrder();
        // The order may have removed the army (and this AI), or asked for its removal.
        const cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr;
        if (army && (army->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED))
            army->GetArmyAI()->RemoveArmy(u"cServerResourceArmyAI::Tick GameServerMessageResourceRemoveArmy#2 iArmyID = %d \n");
        return;
    }
    const int32_t direction = q.TakeDirection(g_pFindMove ? &g_pFindMove->GetMoveBuffer() : nullptr);
    // No step can start, so the path requests are cancelled. The order itself is not popped here
    // and is looked at again in a later tick.
    if (direction < 0)
    {
        d.CancelPathRequests();
        return;
    }
    BeginStep(direction);
    d.m_uFlags |= FLAG_STEP_SOUND | FLAG_STEP_STARTED;
    d.FindNearestParcels();
    d.FindNearestArmies();
}

// Callers must not touch the army or this AI afterwards. The flag is cleared and the building left
// first, while the army still exists.
void cServerResourceArmyAI::RemoveArmy(const char16_t* logLine)
{
    cServerResourceArmyData& d = Data();
    d.m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_TO_BE_REMOVED);
    Army().RemoveFromParcelBuilding();
    const int32_t id = d.GetID(), owner = d.m_iOwnerPlayerId;
    ArmiesLog(logLine, id);
    // The message system deletes the army (and this AI) on the server.
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageResourceRemoveArmy(owner, id);
}

void cServerResourceArmyAI::ClaimLand(bool unlessCombat)
{
    cServerResourceParcel* parcel = Data().GetParcel();
    // FLAG_COMBAT on the parcel bars the claim in either mode; unlessCombat also bars it while
    // HasCombatAtParcel holds, which Tick asks for at the end of the post-combat pause.
    if (!parcel || !parcel->CanRegionBeOccupied() ||
        (parcel->GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT) ||
        (unlessCombat && parcel->HasCombatAtParcel()))
        return;
    if (cPlayer* house = gGame.GetPlayer(Data().m_iOwnerPlayerId))
        house->OccupyRegion(parcel, false, &Army());
}

// ---------------------------------------------------------------------------
// steps

void cServerResourceArmyAI::BeginStep(int32_t direction)
{
    // Sets up a step to the neighbouring tile without moving the army. Time is worked out per
    // tile, not per distance, so a longer step takes as many ticks as a shorter one under the same
    // conditions.
    cServerResourceArmyData& d = Data();
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map || direction < 0 || direction > 7)
        return;
    int32_t x = 0, y = 0;
    d.GetTilePosition(x, y);
    const int32_t nx = x + kArmyStepDx[direction], ny = y + kArmyStepDy[direction];
    map->GetTileWorldPosition(nx, ny, d.m_MoveTarget);
    d.m_iTargetHeading = int32_t(DirectionToDegrees(direction));
    const float distance = ArmyAIDistance(d.m_Position, d.m_MoveTarget);

    float seconds = ArmyAIApplyBonus(g_ArmyTuning.m_fBaseMovementRate, d.GetSpeedBonus());
    const int32_t foraging = d.m_iSupplyState;
    // The range check guards the table index; a supply state outside it brings no penalty.
    if (foraging >= 0 && foraging < cArmyTuning::kForagingStages)
        seconds *= ArmyAIApplyBonus(g_ArmyTuning.m_ForagingMovementPenalty[foraging], d.GetScroungerBonus());
    if (d.m_uFlags & cServerResourceArmyData::FLAG_FORCE_MARCH)
        seconds *= kForcedMarchFactor;
    if (d.IsRetreating())
        seconds *= kRetreatFactor;
    const uint32_t ground = uint32_t(map->GetTileFlags(nx, ny));
    // Only the tile being entered counts, and a road wins over slow ground: a tile with both flags
    // is not doubled.
    if (ground & kRoadTileFlags)
        seconds *= kRoadFactor;
    else if (ground & kSlowTileFlag)
        seconds *= 2.0f;

    // A tile that takes no time (or a step of no length) is reached at the next tick.
    const float perTick = seconds * float(cServerGame::kTicksPerSecond);
    if (perTick > 0.0f && distance > 0.0f)
    {
        // With 20 ticks for a distance of 5, the army moves 0.25 a tick and the count is 20. With
        // 20.5 ticks the count is also cut to 20, and Walk covers the short rest by placing the
        // army on the target.
        d.m_fStepLength = distance / perTick;
        d.m_iPostCombatPause = int32_t(distance / d.m_fStepLength);
    }
    else
    {
        d.m_fStepLength = distance;
        d.m_iPostCombatPause = 0;
    }

    cMessageSystem* messages = gGame.GetMessageSystem();
    // Only a step across a parcel border can raise the message to the owner, so walking on inside
    // the parcel does not repeat it.
    const int32_t into = map->GetParcelAtTile(nx, ny);
    if (messages && into != map->GetParcelAtTile(x, y))
        if (const cServerResourceParcel* parcel = ArmyAIParcel(into))
        {
            const int32_t owner = parcel->GetOwnerPlayerID();
            if (owner >= 0 &&
                GetPoliticalRelationships().GetRelation(owner, d.m_iOwnerPlayerId) <
                    cPoliticalRelationships::RELATION_ALLIANCE &&
                g_pServerArmyList && g_pServerArmyList->IsStrongEnoughToEnterParcel(d, into, false))
                messages->GameServerMessageOverwhelmingArmyEnterParcel(d.GetID(), into, owner);
        }
    if (messages)
        messages->GameServerMessageArmyState(d.GetID());
}

// Returns true only if the heading was already right before the call. The call that completes the
// turn still returns false, so walking starts one call later.
bool cServerResourceArmyAI::Turn(bool bookkeeping)
{
    cServerResourceArmyData& d = Data();
    if (d.m_iHeading == d.m_iTargetHeading)
        return true;
    const int32_t heading = ArmyAITurnHeading(d.m_iHeading, d.m_iTargetHeading, d.m_iTurnRate);
    if (bookkeeping)
        d.TurnTo(heading);
    else
        d.SetHeading(heading);
    return false;
}

// Makes one tick's move and returns true on arrival, and again on later calls while the army
// stands there facing its target heading. Bookkeeping chooses SetPosition over PlaceAt: Tick walks
// with it through StepAlongPath, ResumePath without it through StepTowardTarget.
bool cServerResourceArmyAI::Walk(bool bookkeeping)
{
    cServerResourceArmyData& d = Data();
    if (!(bookkeeping ? TurnStep() : TurnToward()))
    {
        d.m_uFlags |= FLAG_STEPPING;
        return false;
    }
    const auto place = [&](const float p[3]) {
        if (bookkeeping)
            d.SetPosition(p);
        else
            d.PlaceAt(p);
    };
    // Once the count has run out, the army is put on the target whatever distance is left, so a
    // step cannot outlast its ticks.
    if (!ArmyAISamePoint(d.m_Position, d.m_MoveTarget) && d.m_iPostCombatPause > 0)
    {
        const float remaining = ArmyAIDistance(d.m_Position, d.m_MoveTarget);
        if (remaining <= d.m_fStepLength)
        {
            place(d.m_MoveTarget);
            return true;
        }
        // The fraction is of the distance still left: with 4 to go and a step length of 1, f is
        // 0.25 and the army moves 1; with 3 to go, f is a third and it moves 1 again.
        const float f = d.m_fStepLength / remaining;
        float p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = d.m_Position[i] + (d.m_MoveTarget[i] - d.m_Position[i]) * f;
        place(p);
        d.m_uFlags |= FLAG_STEPPING;
        --d.m_iPostCombatPause;
        return false;
    }
    const float target[3] = {d.m_MoveTarget[0], d.m_MoveTarget[1], d.m_MoveTarget[2]};
    place(target);
    return true;
}

bool cServerResourceArmyAI::StepAlongPath() { return Walk(true); }

bool cServerResourceArmyAI::StepTowardTarget() { return Walk(false); }

void cServerResourceArmyAI::ResumePath()
{
    cServerResourceArmyData& d = Data();
    if (d.IsGarrison() || (d.m_uFlags & FLAG_WAITING))
        return;
    // The result of the walk is ignored; an arrival is acted on by the next Tick that gets that
    // far.
    d.m_uFlags &= ~uint32_t(FLAG_MOVED);
    StepTowardTarget();
}

// ---------------------------------------------------------------------------
// routes

bool cServerResourceArmyAI::FindMove(int32_t fromTile, int32_t toTile)
{
    cServerResourceArmyData& d = Data();
    d.CancelPathRequests();
    if (d.IsGarrison())
        return false;
    LeaveParcelBuilding(u"cServerResourceArmyAI::FindMove calls RemoveKingdomArmyFromBuilding\n");
    d.m_iPathWait = 0;
    // The flag makes Tick wait for ProcessPath. It is taken back below if the request was not
    // queued, since no reply would come.
    d.m_uFlags |= FLAG_WAITING_FOR_PATH;
    const bool queued =
        g_pFindMove &&
        g_pFindMove->AddRequest(cPathRequest::Of(PATH_REQUEST_FullPath, d.GetID(), PATH_REPLY_ARMY, fromTile, toTile));
    if (!queued)
        d.m_uFlags &= ~uint32_t(FLAG_WAITING_FOR_PATH);
    return queued;
}

void cServerResourceArmyAI::LeaveParcelBuilding(const char16_t* logLine)
{
    cServerResourceArmyData& d = Data();
    if (!(d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING))
        return;
    if (cServerResourceParcel* parcel = ArmyAIParcel(d.m_iTargetParcelId))
    {
        ArmiesLog(logLine);
        parcel->RemoveKingdomArmyFromBuilding(&Army(), false);
    }
}

bool cServerResourceArmyAI::FindMoveTo(int32_t x, int32_t y)
{
    int32_t ax = 0, ay = 0;
    Data().GetTilePosition(ax, ay);
    return FindMove(TileIndex(ax, ay), TileIndex(x, y));
}

void cServerResourceArmyAI::ProcessPath(const cPathResult& result)
{
    cServerResourceArmyData& d = Data();
    d.m_uFlags &= ~uint32_t(FLAG_WAITING_FOR_PATH);
    if (!d.IsGarrison())
    {
        if (result.m_info.m_NumMoves > 0 && g_pFindMove)
        {
            cPathQueue& q = d.m_PathQueue;
            cMoveBuffer& buffer = g_pFindMove->GetMoveBuffer();
            // The old paths go back to the buffer first, so the queue holds just the new route.
            q.ReleaseAll(buffer);
            q.Push(buffer.StorePath(result), result.m_info.m_iToTile);
            return;
        }
        // An army in combat that cannot reach it ends the combat's post-combat
        // phase; combats on the kingdom map come with the combat AI.
    }
    // Reached when the reply has no moves, there is no path finder, or the army has become a
    // garrison: the order cannot be followed and is popped.
    d.m_iPathWait = 0;
    FinishOrder();
}

void cServerResourceArmyAI::FinishOrder()
{
    Data().CancelPathRequests();
    Data().PopOrder();
}

// ---------------------------------------------------------------------------
// order entry

void cServerResourceArmyAI::OrderMove(int32_t x, int32_t y)
{
    cServerResourceArmyData& d = Data();
    if (!d.IsCommandable() || Army().IsOnTile(x, y))
        return;
    // The order is recorded before the route is requested. If the request fails the order stays,
    // and Tick comes back to it through DoOrder.
    d.OrderMove(x, y);
    FindMoveTo(x, y);
}

void cServerResourceArmyAI::OrderMoveToParcel(int32_t parcelID)
{
    cServerResourceArmyData& d = Data();
    const cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    // An army already besieging at this parcel stays there; the order would only pull it out.
    const bool held = (d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && d.m_iTargetParcelId == parcelID;
    if (!d.IsCommandable() || !parcel || held)
        return;
    int32_t x = -1, y = -1;
    parcel->GetSeedColRow(x, y);
    d.OrderMoveToParcel(parcelID, x, y);
}

bool cServerResourceArmyAI::OrderAttackParcel(int32_t parcelID)
{
    cServerResourceArmyData& d = Data();
    const cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    const int32_t house = d.m_iOwnerPlayerId;
    if (!d.IsCommandable() || !parcel || parcel->GetOwnerPlayerID() == house)
        return false;
    // This comes before the checks below, so it takes effect even when the attack is then refused
    // as a repeat of the current order.
    ArmyAIDeclareWarOnAlly(house, parcel->GetOwnerPlayerID());
    const int32_t occupier = parcel->m_pRegion ? parcel->m_pRegion->m_iOccupier : -1;
    if (occupier >= 0)
    {
        // A parcel the house already occupies is not attacked, only moved to; the result is true
        // even if OrderMoveToParcel ignores the request.
        if (occupier == house)
        {
            OrderMoveToParcel(parcelID);
            return true;
        }
        ArmyAIDeclareWarOnAlly(house, occupier);
    }
    if (d.CurrentOrderIs(cServerArmyOrder::KIND_ATTACK_PARCEL, parcelID))
        return false;
    int32_t x = -1, y = -1;
    parcel->GetApproachTile(x, y);
    d.OrderAttackParcel(parcelID, x, y);
    return true;
}

bool cServerResourceArmyAI::OrderAttackArmy(int32_t armyID)
{
    cServerResourceArmyData& d = Data();
    cServerResourceArmy* target = g_pServerArmyList ? g_pServerArmyList->GetArmy(armyID) : nullptr;
    if (!target)
        return false;
    // Runs ahead of the remaining checks, so a false result does not mean that relations are
    // unchanged.
    ArmyAIDeclareWarOnAlly(d.m_iOwnerPlayerId, target->GetOwnerPlayerID());
    if (!d.IsCommandable() || target == &Army() || d.CurrentOrderIs(cServerArmyOrder::KIND_ATTACK_ARMY, armyID))
        return false;
    d.OrderAttackArmy(armyID);
    return true;
}

bool cServerResourceArmyAI::OrderMergeArmy(int32_t armyID)
{
    cServerResourceArmyData& d = Data();
    cServerResourceArmy* target = g_pServerArmyList ? g_pServerArmyList->GetArmy(armyID) : nullptr;
    if (target && d.IsCommandable() && target->GetArmyData().IsCommandable() && target != &Army() &&
        !d.CurrentOrderIs(cServerArmyOrder::KIND_MERGE_ARMY, armyID))
    {
        d.OrderMergeArmy(armyID);
        return true;
    }
    // Combat on either side decides which event is posted. A missing target, the army itself or a
    // repeated merge order gets the general one, unless this army is in combat.
    const bool inCombat = d.IsInCombat() || (target && target->GetArmyData().IsInCombat());
    d.PostEvent(inCombat ? kEventCannotMergeInCombat : kEventCannotMergeNow, -1);
    return false;
}

void cServerResourceArmyAI::OrderSeaTravelToParcel(int32_t parcelID)
{
    cServerResourceArmyData& d = Data();
    const cServerResourceParcel* target = ArmyAIParcel(parcelID);
    // Aboard a ship the army's own order is left alone; the ship is redirected instead, and only
    // to a town or city.
    if (d.m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP)
    {
        if (target && target->IsTownOrCity())
            OrderShipToParcel(parcelID);
        return;
    }
    if (!d.CanReceiveOrders())
    {
        FinishOrder();
        return;
    }
    const cServerArmyOrder* current = d.GetCurrentOrder();
    // An army still on a friendly parcel with a sea order can have the destination changed in
    // place, without losing the order.
    if (current && current->GetKind() == cServerArmyOrder::KIND_SEA_TRAVEL && d.IsOnFriendlyParcel())
    {
        const int32_t here = d.GetParcelID();
        if (here == parcelID)
            return;
        cKingdomMap* map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
        // For a table entry of 255 the sea order is replaced by an ordinary move to the target's
        // castle site.
        if (map && target && ArmyAIParcel(here) &&
            map->GetBorderSystem().GetPathTable().GetNextHop(here, parcelID) == 255)
        {
            FinishOrder();
            int32_t x = -1, y = -1;
            target->GetCastleSiteTile(x, y);
            OrderMove(x, y);
            return;
        }
        static_cast<cServerArmyOrderSeaTravel*>(d.GetCurrentOrder())->m_iDestinationParcelID = parcelID;
        return;
    }
    // The current order is dropped even if the target then proves to be no friendly landing
    // parcel, which leaves no new sea order.
    if (current)
        FinishOrder();
    if (target && target->IsFriendlyLandingParcel(d.m_iOwnerPlayerId))
        d.OrderSeaTravel(parcelID, -1);
}

void cServerResourceArmyAI::OrderShipToParcel(int32_t parcelID)
{
    const cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    const cParcelRegion* region = parcel ? parcel->GetParcelRegion() : nullptr;
    cServerResourceShip* ship =
        (Data().m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP) && g_pServerShipList
            ? g_pServerShipList->GetShipCarryingArmy(&Army())
            : nullptr;
    // Without a castle site in the parcel's region the ship keeps its present destination.
    if (ship && region && region->HasCastleSite())
        ship->GetShipData().SetDestinationParcel(parcelID);
}

void cServerResourceArmyAI::OrderSeaTravelTo(int32_t x, int32_t y)
{
    cServerResourceArmyData& d = Data();
    if (!g_pServerShipList)
        return;
    if (d.m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP)
    {
        if (cServerResourceShip* ship = g_pServerShipList->GetShipCarryingArmy(&Army()))
            ship->GetShipData().SailTo(x, y);
        return;
    }
    if (!d.CanReceiveOrders() || !d.IsOnFriendlyParcel())
        return;
    const int32_t parcel = d.GetParcelID();
    cServerResourceShip* ship = g_pServerShipList->GetIdleShipAtParcel(parcel);
    if (!ship)
        return;
    FinishOrder();
    // The army boards the parcel's idle ship, and a new ship is created at the parcel to take its
    // place. The current order ends first, so it does not go along on the voyage.
    ship->GetShipData().TakeArmyAboard(d, x, y);
    g_pServerShipList->CreateShipAtParcel(parcel);
}

void cServerResourceArmyAI::OrderRazeParcel(int32_t parcelID)
{
    // Occupation is what counts here, not ownership: the request is ignored unless this army's
    // house occupies the parcel.
    if (const cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
        parcel && parcel->IsOccupiedBy(Data().m_iOwnerPlayerId))
        mRazeBuilding(parcelID);
}

void cServerResourceArmyAI::SplitArmy()
{
    cServerResourceArmyData& d = Data();
    int32_t x = 0, y = 0;
    d.GetTilePosition(x, y);
    // Knight 0 keeps this army; index 1 is taken each time because the rest move up. Four knights
    // give three passes and three new armies on the same tile. Each knight is detached before its
    // own army is created.
    while (d.GetKnightCount() > 1)
    {
        cKnight* knight = d.GetKnight(1);
        d.RemoveKnight(knight, false);
        knight->GetData().SetArmy(nullptr);
        knight->CreateArmyAt(x, y, x, y, false);
    }
}

void cServerResourceArmyAI::CancelOrders() { Data().CancelOrders(); }


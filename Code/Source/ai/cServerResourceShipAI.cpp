/*
 * Moves a ship tick by tick and turns the path finder's answers into steps. Tick first finishes
 * the step under way; once the ship stands on its target, it takes the next move from the path
 * queue and starts a new step. With no route left it lands the army, or asks for a route to the
 * destination's site. While FLAG_WAITING_FOR_PATH is set Tick goes no further, and ProcessPath
 * clears the flag when the answer arrives. The queue only refers to moves held in g_pFindMove's
 * move buffer, so the two are used together.
 */
#include "ai/cServerResourceShipAI.h"

#include "ai/ArmyAIShared.h"
#include "ai/cFindMove.h"
#include "maps/cBaseMap.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceShipData.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

using namespace army_ai;

cServerResourceShipData& cServerResourceShipAI::Data() const
{
    return static_cast<cServerResourceShip&>(*GetOwner()).GetShipData();
}

bool cServerResourceShipAI::FindMove(const cBaseMap* /*map*/, cServerResourceShipData& ship, int32_t fromTile,
                                     int32_t toTile)
{
    ship.CancelPathRequests();
    ship.m_uFlags |= cServerResourceShipData::FLAG_WAITING_FOR_PATH;
    const bool queued = g_pFindMove && g_pFindMove->AddRequest(cPathRequest::Of(PATH_REQUEST_ShipFlagged, ship.GetID(),
                                                                                 PATH_REPLY_SHIP, fromTile, toTile));
    // A refused request gets no answer, so the flag has to come off here; left set, it would make
    // Tick return early from then on.
    if (!queued)
        ship.m_uFlags &= ~uint32_t(cServerResourceShipData::FLAG_WAITING_FOR_PATH);
    return queued;
}

void cServerResourceShipAI::ProcessPath(const cPathResult& result)
{
    cServerResourceShipData& d = Data();
    d.m_uFlags &= ~uint32_t(cServerResourceShipData::FLAG_WAITING_FOR_PATH);
    d.CancelPathRequests();
    if (result.m_info.m_NumMoves > 0)
    {
        if (!g_pFindMove)
            return;
        cPathQueue& q = d.m_PathQueue;
        const int32_t at = g_pFindMove->GetMoveBuffer().StorePath(result);
        if (q.m_iCount < cPathQueue::kMaxQueued)
            q.Push(at, result.m_info.m_iToTile);
        q.m_iGoalTile = result.m_info.m_iToTile;
        return;
    }
    // No way by sea to the destination's site: the voyage is given up.
    if (d.m_iDestinationParcelID == -1)
        return;
    const cServerResourceParcel* parcel = ArmyAIParcel(d.m_iDestinationParcelID);
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!parcel || !map || map->GetWidthInTiles() <= 0)
        return;
    int32_t x = -1, y = -1;
    // Only a failed route to the destination's own site ends the voyage. A failure for some other
    // tile leaves the destination in force.
    if (GetShipSiteTile(*parcel, x, y) && result.m_info.m_iToTile == map->GetTileIndex(x, y))
        d.SetDestinationParcel(-1);
}

void cServerResourceShipAI::Tick()
{
    cServerResourceShipData& d = Data();
    // Cleared on each tick and set again by StepAlongPath while the ship turns or sails, so it is
    // off on the tick in which a step ends.
    d.m_uFlags &= ~uint32_t(cServerResourceShipData::FLAG_STEPPING);
    if (d.m_uFlags & cServerResourceShipData::FLAG_WAITING_FOR_PATH)
        return;
    if (!StepAlongPath())
        return;
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map || map->GetWidthInTiles() <= 0)
        return;
    cPathQueue& q = d.m_PathQueue;
    // A queued route is started only when none is current. With neither, the ship is at the site
    // and lands, or it requests a route from where it stands now.
    if (q.m_iCurrent == -1 && !q.StartQueued())
    {
        const cServerResourceParcel* parcel = ArmyAIParcel(d.m_iDestinationParcelID);
        if (d.m_iDestinationParcelID == -1 || !parcel)
            return;
        int32_t sx = -1, sy = -1, x = -1, y = -1;
        GetShipSiteTile(*parcel, sx, sy);
        d.GetTilePosition(map, x, y);
        if (x == sx && y == sy)
            d.LandArmyAt(d.m_iDestinationParcelID);
        else
            FindMove(map, d, map->GetTileIndex(x, y), map->GetTileIndex(sx, sy));
        return;
    }
    const int32_t direction = q.TakeDirection(g_pFindMove ? &g_pFindMove->GetMoveBuffer() : nullptr);
    // No usable move came out of the route: dropping it lets a later tick request a fresh one.
    if (direction < 0)
    {
        d.CancelPathRequests();
        return;
    }
    BeginStep(MergeMoves(direction));
}

int32_t cServerResourceShipAI::MergeMoves(int32_t direction)
{
    cServerResourceShipData& d = Data();
    cPathQueue& q = d.m_PathQueue;
    const cBaseMap* map = gGame.GetKingdomMap();
    cMoveBuffer* buffer = g_pFindMove ? &g_pFindMove->GetMoveBuffer() : nullptr;
    if (!buffer || !map || q.m_iCurrent < 0)
        return direction;
    const uint8_t next = buffer->GetDirection(q.m_iCurrent);
    if (next > 7)
        return direction;
    int32_t x = 0, y = 0;
    d.GetTilePosition(map, x, y);
    // Adds the two moves as offsets: (1,0) then (0,1) gives (1,1), a single diagonal step. (1,0)
    // twice gives (2,0), which is no neighbour, and opposite moves give (0,0), which is no step;
    // both keep the original direction.
    const int32_t dx = kArmyStepDx[direction] + kArmyStepDx[next];
    const int32_t dy = kArmyStepDy[direction] + kArmyStepDy[next];
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0))
        return direction;
    // The next move was only peeked at until here; it is consumed once the merge is certain,
    // otherwise it would be sailed a second time.
    buffer->GetStep(q.m_iCurrent, true);
    return Direction8(x, y, x + dx, y + dy);
}

void cServerResourceShipAI::BeginStep(int32_t direction)
{
    cServerResourceShipData& d = Data();
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map || direction < 0 || direction > 7)
        return;
    int32_t x = 0, y = 0;
    d.GetTilePosition(map, x, y);
    const int32_t nx = x + kArmyStepDx[direction], ny = y + kArmyStepDy[direction];
    map->GetTileWorldPosition(nx, ny, d.m_StepTarget);
    // Both ends of the step are put at water height before the distance is measured, since the
    // step count below depends on it.
    GetShipWaterHeight(nx, ny, d.m_StepTarget[2]);
    GetShipWaterHeight(x, y, d.m_Position[2]);
    d.m_iTargetHeading = int32_t(DirectionToDegrees(direction));
    const float distance = ArmyAIDistance(d.m_Position, d.m_StepTarget);
    // Rounded down: a distance of 10 with a step length of 3 gives 3 steps, and the tick after
    // them covers the last 1 by jumping to the target. A step length of 0 gives 0 steps, so the
    // ship jumps as soon as it has turned.
    d.m_iStepsLeft = d.m_fStepLength > 0.0f ? int32_t(distance / d.m_fStepLength) : 0;
}

bool cServerResourceShipAI::TurnToward()
{
    cServerResourceShipData& d = Data();
    if (d.m_iHeading == d.m_iTargetHeading)
        return true;
    d.m_iHeading = ArmyAITurnHeading(d.m_iHeading, d.m_iTargetHeading, d.m_iTurnRate);
    // False even if this turn reached the target heading, so sailing starts one tick later.
    return false;
}

bool cServerResourceShipAI::StepAlongPath()
{
    cServerResourceShipData& d = Data();
    if (!TurnToward())
    {
        d.m_uFlags |= cServerResourceShipData::FLAG_STEPPING;
        return false;
    }
    if (ArmyAISamePoint(d.m_Position, d.m_StepTarget))
        return true;
    // The army aboard has no movement of its own here: it is put at the ship's position after each
    // move, and its move target is reset to go with it.
    const auto carry = [&] {
        if (cServerResourceArmyData* army = d.GetArmyAboard())
        {
            army->SetPosition(d.m_Position);
            army->ResetMoveTarget();
        }
    };
    const float remaining = ArmyAIDistance(d.m_Position, d.m_StepTarget);
    if (d.m_iStepsLeft <= 0 || remaining < d.m_fStepLength)
    {
        const float target[3] = {d.m_StepTarget[0], d.m_StepTarget[1], d.m_StepTarget[2]};
        d.SetPosition(target);
        carry();
        return true;
    }
    const float f = d.m_fStepLength / remaining;
    float p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = d.m_Position[i] + (d.m_StepTarget[i] - d.m_Position[i]) * f;
    d.SetPosition(p);
    d.m_uFlags |= cServerResourceShipData::FLAG_STEPPING;
    --d.m_iStepsLeft;
    carry();
    return false;
}

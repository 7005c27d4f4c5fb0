/*
 * Keeps the state of a ship's voyage and takes an army through boarding, sailing and landing.
 * Boarding links ship and army by a pointer the ship does not own and by a flag on each record.
 * SailTo passes a tile-to-tile request to the ship's AI; the resulting routes sit in the path
 * queue and occupy the path finder's move buffer, so they must be released there. Landing puts the
 * army on a tile of the parcel and empties the ship. Save and Load share one fixed field order,
 * and the army is stored as an ID that Load looks up again.
 */
#include "resource/cServerResourceShipData.h"

#include <cstdlib>

#include "ai/cFindMove.h"
#include "ai/cServerResourceShipAI.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
// Keyword numbers under which the landing event carries the region ID and, next, the vassal ID of
// the army's leader.
constexpr int32_t kRegionKeyword = 5;
constexpr int32_t kVassalKeyword = 15;
// The rings searched for an open tile of a fief to land on.
constexpr int32_t kLandingRings = 10;
}  // namespace

bool GetShipWaterHeight(int32_t x, int32_t y, float& z)
{
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map)
        return false;
    const cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    const int32_t side = grid.GetTilesPerPatchSide();
    // Negative tiles must go before the division: -1 / 8 truncates to 0 and would pick the first
    // patch. With 8 tiles per side, tile (17, 3) lies in patch (2, 0).
    if (side <= 0 || x < 0 || y < 0)
        return false;
    const cTerrainPatch* patch = grid.GetPatch(x / side, y / side);
    if (!patch)
        return false;
    z = patch->m_fWaterHeight;
    return true;
}

bool GetShipSiteTile(const cServerResourceParcel& parcel, int32_t& x, int32_t& y)
{
    parcel.GetPlacedSiteTile(x, y);
    const cBaseMap* map = gGame.GetKingdomMap();
    if (x < 0 || y < 0)
        return false;
    // Without a map or a ship move grid there is nothing to test against, so the placed site
    // stands as it is.
    if (!map || !map->GetShipMoveGrid() || map->GetMoveCost(false, x, y) != kMoveBlocked)
        return true;
    const int32_t cx = x, cy = y;
    // Each pass visits only the border of a square around the site: r = 2 covers a 5 x 5 block but
    // tests its 16 outer tiles. Nearest therefore means the smallest ring, and within a ring the
    // first match by row, then column.
    for (int32_t r = 1; r <= kShipSiteRings; ++r)
        for (int32_t ty = cy - r; ty <= cy + r; ++ty)
            for (int32_t tx = cx - r; tx <= cx + r; ++tx)
                if ((std::abs(tx - cx) == r || std::abs(ty - cy) == r) && map->IsValidTile(tx, ty) &&
                    map->GetMoveCost(false, tx, ty) != kMoveBlocked)
                {
                    x = tx, y = ty;
                    return true;
                }
    // No ring had a match: x and y still hold the placed site, and the result is true.
    return true;
}

// The routes occupy the path finder's buffer, which outlives the ship, so they are given back
// here.
cServerResourceShipData::~cServerResourceShipData() { CancelPathRequests(); }

void cServerResourceShipData::SetPosition(const float position[3])
{
    // Read before the base call so that it judges the earlier move. At tick 100 a last move at 99
    // counts as moving and sends nothing; one at 98 sends the motion message.
    const bool wasStill = m_iLastMoveTick < GetServerGame().m_iTick - 1;
    cServerResourceMobileObjectData::SetPosition(position);
    if (wasStill)
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageArmyMotion(this);
}

void cServerResourceShipData::ResetMoveTarget()
{
    // With target equal to the present state there is nothing left to move or turn toward. The
    // steps left and the flags are not touched.
    std::copy(std::begin(m_Position), std::end(m_Position), m_StepTarget);
    m_iTargetHeading = m_iHeading;
}

void cServerResourceShipData::CancelPathRequests()
{
    // Without a path finder there is no move buffer to return the routes to, so the queue is just
    // replaced by an empty one.
    if (g_pFindMove)
        m_PathQueue.ReleaseAll(g_pFindMove->GetMoveBuffer());
    else
        m_PathQueue = cPathQueue();
    m_PathQueue.m_iCurrent = -1;
}

void cServerResourceShipData::SetDestinationParcel(int32_t parcelID)
{
    m_iDestinationParcelID = parcelID;
    // The old routes lead to the former goal. Clearing the destination with -1 keeps them.
    if (parcelID != -1)
        CancelPathRequests();
}

void cServerResourceShipData::SailTo(int32_t x, int32_t y)
{
    // The destination and the target tile are recorded before the checks, so they change even when
    // no route can be asked for.
    m_iDestinationParcelID = -1;
    m_iSailToColumn = x;
    m_iSailToRow = y;
    const cBaseMap* map = gGame.GetKingdomMap();
    auto* ai = m_pShip ? static_cast<cServerResourceShipAI*>(m_pShip->GetAI()) : nullptr;
    if (!ai || !map || map->GetWidthInTiles() <= 0 || x < 0 || y < 0)
        return;
    int32_t sx = -1, sy = -1;
    GetTilePosition(map, sx, sy);
    ai->FindMove(map, *this, map->GetTileIndex(sx, sy), map->GetTileIndex(x, y));
}

void cServerResourceShipData::BoardArmy(cServerResourceArmyData& army)
{
    m_pArmy = &army;
    m_uFlags |= FLAG_ARMY_ABOARD;
    army.m_uFlags |= cServerResourceArmyData::FLAG_ON_SHIP;
    // The army is moved to the ship and its move target reset there, so it does not go on toward
    // the goal it had on land.
    army.SetPosition(m_Position);
    army.ResetMoveTarget();
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageArmyAboardShip(army.GetID(), GetID());
}

void cServerResourceShipData::TakeArmyAboardFor(cServerResourceArmyData& army, int32_t destinationParcelID)
{
    // Written directly, so unlike SetDestinationParcel this leaves the path queue alone.
    m_iDestinationParcelID = destinationParcelID;
    BoardArmy(army);
}

void cServerResourceShipData::TakeArmyAboard(cServerResourceArmyData& army, int32_t x, int32_t y)
{
    m_iDestinationParcelID = -1;
    BoardArmy(army);
    SailTo(x, y);
}

void cServerResourceShipData::LandArmyAt(int32_t parcelID)
{
    // This return and the one below leave the ship as it was, with the army still on board.
    if (parcelID < 1 || parcelID >= kParcelRegionCount)
        return;
    const cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(parcelID) : nullptr;
    const cParcelRegion* region = parcel ? parcel->GetParcelRegion() : gGame.GetParcelRegion(parcelID);
    if (!region || !region->HasCastleSite())
        return;
    if (cServerResourceArmyData* army = m_pArmy)
    {
        army->m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_ON_SHIP);
        int32_t tile[2] = {region->m_Placed[0], region->m_Placed[1]};
        if (parcel && parcel->HasPort())
            parcel->GetCastleSiteTile(tile[0], tile[1]);
        else
        {
            if (parcel)
                parcel->GetPlacedSiteTile(tile[0], tile[1]);
            int32_t found = parcelID;
            // The cast is valid only for a kingdom map, hence the test first; on another map the
            // placed tile is used without a search.
            if (const cBaseMap* map = gGame.GetKingdomMap(); map && map->IsKingdomMap())
                static_cast<const cKingdomMap*>(map)->FindNearestParcelTile(found, tile, kLandingRings);
        }
        float at[3] = {0, 0, 0};
        if (const cBaseMap* map = gGame.GetKingdomMap())
            map->GetTileWorldPosition(tile[0], tile[1], at);
        army->SetPosition(at);
        army->ResetMoveTarget();
        if (cMessageSystem* messages = gGame.GetMessageSystem())
        {
            cUIMessageEvent event(kEventArmyDisembarked);
            event.AddRecipient(m_iOwnerPlayerId);
            const cKnight* leader = army->GetLeadingKnight();
            event.AddKeywordValue(kVassalKeyword, leader ? leader->GetData().GetVassalID() : -1);
            event.AddKeywordValue(kRegionKeyword, region->GetRegionID());
            // The event points at the ship's position, not at the tile where the army lands.
            event.SetPosition(m_Position[0], m_Position[1]);
            messages->GameServerMessageEvent(event);
        }
    }
    // Also reached with no army on board, so an empty ship loses its destination and landing
    // parcel too.
    ClearArmyAboard();
    m_iDestinationParcelID = -1;
    m_iParcelID = -1;
}

void cServerResourceShipData::Save(cByteWriter& out) const
{
    cServerResourceObjectData::Save(out);
    out.WriteU32(m_uFlags);
    out.WriteS32(m_iOwnerPlayerId);
    out.WriteS32(m_iParcelID);
    out.WriteS32(m_iDestinationParcelID);
    out.WriteS32(m_iTurnRate);
    out.WriteF32(m_fStepLength);
    for (float f : m_StepTarget)
        out.WriteF32(f);
    out.WriteS32(m_iTargetHeading);
    out.WriteS32(m_iHeading);
    out.WriteS32(m_iStepsLeft);
    out.WriteS32(m_pArmy ? m_pArmy->GetID() : -1);
    m_PathQueue.Save(out);
}

bool cServerResourceShipData::Load(cByteReader& in, int32_t version)
{
    if (!cServerResourceObjectData::Load(in, version))
        return false;
    in.ReadU32(m_uFlags);
    // The saved bit is dropped and set again only when the army is found below, so flag and
    // pointer agree. An ID that finds no army loads as an empty ship.
    m_uFlags &= ~uint32_t(FLAG_ARMY_ABOARD);
    m_pArmy = nullptr;
    in.ReadS32(m_iOwnerPlayerId);
    in.ReadS32(m_iParcelID);
    in.ReadS32(m_iDestinationParcelID);
    in.ReadS32(m_iTurnRate);
    in.ReadF32(m_fStepLength);
    for (float& f : m_StepTarget)
        in.ReadF32(f);
    if (version >= kIntegerHeadingVersion)
    {
        in.ReadS32(m_iTargetHeading);
        in.ReadS32(m_iHeading);
    }
    else
    {
        float target = 0, heading = 0;
        in.ReadF32(target);
        in.ReadF32(heading);
        // Truncated toward zero; a value no int32 holds reads as 0.
        const auto truncate = [](float f) { return f > -2147483648.0f && f < 2147483648.0f ? int32_t(f) : 0; };
        // NaN fails both comparisons and so becomes 0; 89.9 gives 89 and -89.9 gives -89.
        m_iTargetHeading = truncate(target);
        m_iHeading = truncate(heading);
    }
    in.ReadS32(m_iStepsLeft);
    int32_t armyID = -1;
    in.ReadS32(armyID);
    if (in.Failed())
        return false;
    // The armies must be in the list before the ships are loaded, or the link cannot be restored.
    if (armyID != -1 && g_pServerArmyList)
        if (cServerResourceArmy* army = g_pServerArmyList->GetArmy(armyID))
        {
            m_pArmy = &army->GetArmyData();
            m_uFlags |= FLAG_ARMY_ABOARD;
        }
    // The routes live in the path finder's move buffer, loaded from its own chunk.
    return m_PathQueue.Load(in, g_pFindMove ? g_pFindMove->GetMoveBuffer().GetLength() : 0) && !in.Failed();
}

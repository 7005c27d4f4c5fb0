// The kingdom map's clicks, queries, free-tile searches and political geography.
#include "maps/cKingdomMap.h"
#include "houses/cVassal.h"

#include "core/FileSystem.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "render/BaseMouseCursor.h"
#include "render/ter_BaseScene.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "scenario/cScriptImplementation.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// The neighbour order of the parcel and free-tile scans.
constexpr int32_t kKingdomScan[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
cServerArmyList& Armies() { return GetServerGame().GetResourceLevel().m_Armies; }
User& LocalUser() { return *g_pUser; }
// The voices of the first selected army after a selection and a parcel order.
constexpr int32_t kSelectVoice = 0, kSelectVoiceCount = 3;
constexpr int32_t kParcelOrderVoice = 7, kParcelOrderVoiceCount = 2;

// Looks the army up at the moment of the call, so a caller changes the selection first and plays
// the voice after. With nothing selected it stays silent.
void PlaySelectedArmyVoice(const User& user, int32_t event, int32_t count)
{
    if (const cServerResourceArmy* a = user.GetSelectedArmy())
        PlayArmyVoice(a->GetID(), event, count);
}
bool IsPaused() { return (gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0; }

// The user's house may join the combat's battle: unless the scenario keeps
// the battle view shut, the game is paused or the user is already entering a
// battle, the view switches to it.
void EnterCombatAt(const cServerResourceBattleData& combat, int32_t x, int32_t y)
{
    User& user = LocalUser();
    if (GetScriptInterface().IsBattleViewDisabled() || IsPaused() || user.m_bEnteringCombat)
        return;
    // Set before the switch, so that a further double click during the entry returns at the guard
    // above. Nothing in this function clears it again.
    user.m_bEnteringCombat = true;
    gGame.EnterCombat(combat.GetID(), user.m_iPlayerID, x, y);
}

// Visits the ring r around (cx, cy) clamped to [x0, x1] x [y0, y1]: the clamped
// ring's top and bottom rows column by column (top first), then its left and right
// columns row by row (left first). A ring reaching past an edge therefore visits
// that edge's row or column in its place. Stops at the first tile for which test
// answers true.
template <class tTest>
bool VisitRing(int32_t cx, int32_t cy, int32_t r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, tTest&& test)
{
    // Clamping can bring the centre into its own ring: around (0, 0) with r = 1 on a 10 x 10 map
    // the bounds are 0..1 both ways, so the rows visit (0, 0), (0, 1), (1, 0), (1, 1). The column
    // pass then visits the corners again, so a test must bear being asked twice about one tile.
    const int32_t left = std::max(cx - r, x0), right = std::min(cx + r, x1);
    const int32_t top = std::max(cy - r, y0), bottom = std::min(cy + r, y1);
    // Empty when the ring lies wholly beyond an edge: cx = -3 with r = 1 and x0 = 0 gives left 0
    // and right -2.
    if (left > right || top > bottom)
        return false;
    for (int32_t x = left; x <= right; ++x)
    {
        if (test(x, top))
            return true;
        if (test(x, bottom))
            return true;
    }
    for (int32_t y = top; y <= bottom; ++y)
    {
        if (test(left, y))
            return true;
        if (test(right, y))
            return true;
    }
    return false;
}

// Rings 1..limit around the point clamped to the map; the first tile that
// passes the test becomes the point. False after the limit, or once a ring
// covers the whole map.
template <class tTest>
bool SearchRings(int32_t point[2], int32_t limit, int32_t w, int32_t h, tTest&& test)
{
    // Starts at ring 1, so away from the map's edges the point's own tile is not tested;
    // FindOpenTile looks at it before calling. The point is written on success alone and keeps its
    // value when the search fails.
    for (int32_t r = 1; r <= limit; ++r)
    {
        if (VisitRing(point[0], point[1], r, 0, 0, w - 1, h - 1, [&](int32_t x, int32_t y) {
                return test(x, y) ? (point[0] = x, point[1] = y, true) : false;
            }))
            return true;
        // On a 10 x 10 map a point at (4, 4) ends here after ring 5, since 4 - 5 <= 0 and 4 + 5 >=
        // 9. Larger rings would clamp to the same border tiles, whatever the limit.
        if (point[0] - r <= 0 && point[1] - r <= 0 && point[0] + r >= w - 1 && point[1] + r >= h - 1)
            return false;
    }
    return false;
}
}

int64_t cKingdomMap::GetMapTicks() const { return gGame.m_Clock.m_iTickCount; }

void cKingdomMap::RebuildBorders()
{
    // Reads tile counts that must have been recorded beforehand, as BuildParcels does while it
    // fills the grid. Without that pass the regions would be marked from earlier counts.
    m_ParcelRegions.MarkParcelsOnMap(m_BorderSystem.GetTileCounts());
    m_BorderSystem.RebuildFromParcelGrid();
}

// ---- queries ----------------------------------------------------------------------------

int32_t cKingdomMap::GetRawParcelAtTile(int32_t x, int32_t y) const
{
    const int32_t i = x + y * m_iParcelColumns;
    if (!m_pParcels || x < 0 || y < 0 || x >= m_iParcelColumns || i >= m_iParcelCount)
        return -1;
    // No 1..499 filter here, unlike GetParcelAtTile: a caller can tell an empty cell (0) from a
    // tile outside the grid (-1).
    return m_pParcels[size_t(i)];
}

void cKingdomMap::PointToTile(float x, float y, int32_t& tx, int32_t& ty) const
{
    // With 50-unit tiles, x = 125 gives 2.5 and so column 2, while x = -120 gives -2 and is
    // clamped to 0. The inner max keeps the upper bound from falling to -1 on an empty map, where
    // std::clamp would get its bounds in the wrong order.
    tx = int32_t(x * (1.0f / m_fTileSizeX));
    ty = int32_t(y * (1.0f / m_fTileSizeY));
    tx = std::clamp(tx, 0, std::max(0, GetWidthInTiles() - 1));
    ty = std::clamp(ty, 0, std::max(0, GetHeightInTiles() - 1));
}

int32_t cKingdomMap::GetParcelAtPoint(float x, float y) const
{
    int32_t tx, ty;
    // Because the tile is clamped, a point beyond the map answers with the parcel of the border
    // tile it is clamped to, not with -1.
    PointToTile(x, y, tx, ty);
    return GetParcelAtTile(tx, ty);
}

int32_t cKingdomMap::GetRegionAtTile(int32_t x, int32_t y) const
{
    const cParcelRegion* r = m_ParcelRegions.GetUsed(GetParcelAtTile(x, y));
    return r ? r->GetRegionID() : -1;
}

cServerResourceParcel* cKingdomMap::FindParcelAt(int32_t x, int32_t y) const
{
    // Starts from the parcel the tile itself belongs to, so a footprint tile that the grid gives
    // to another parcel does not find this one. FindParcelBuildingAt works the other way: it goes
    // through the parcels and ignores the grid.
    const int32_t id = GetParcelAtTile(x, y);
    const cParcelRegion* r = m_ParcelRegions.Get(id);
    cServerResourceParcel* p = Parcels().GetParcel(id);
    return r && p && r->IsInSeedFootprint(x, y) ? p : nullptr;
}

cServerResourceParcel* cKingdomMap::FindCastleParcelAt(int32_t x, int32_t y) const
{
    const int32_t id = GetParcelAtTile(x, y);
    const cParcelRegion* r = m_ParcelRegions.Get(id);
    cServerResourceParcel* p = Parcels().GetParcel(id);
    return r && p && p->IsTownOrCity() && p->HasCastleSite() && r->IsInCastleFootprint(x, y) ? p : nullptr;
}

cServerResourceParcel* cKingdomMap::FindLandingParcelAt(int32_t x, int32_t y) const
{
    // Goes through the parcel table instead of the grid, so a tile beside the castle site counts
    // even when it belongs to another parcel or to none. The first match in table order wins.
    for (cServerResourceParcel* p : Parcels().GetAll())
    {
        int32_t cx = -1, cy = -1;
        p->GetCastleSiteTile(cx, cy);
        if (p->IsTownOrCity() && p->HasCastleSite() && IsWithinOneTile(cx, cy, x, y))
            return p;
    }
    return nullptr;
}

cServerResourceParcel* cKingdomMap::FindParcelBuildingAt(int32_t x, int32_t y) const
{
    // A parcel's main building stands on its seed tile; its square reaches 4 tiles right and down.
    for (cServerResourceParcel* p : Parcels().GetAll())
    {
        int32_t bx = -1, by = -1;
        p->GetSeedColRow(bx, by);
        // A seed tile at (10, 20) covers columns 10..14 and rows 20..24. The bx >= 0 test leaves
        // out parcels without a seed tile, whose -1, -1 would otherwise claim columns and rows
        // 0..3.
        if (bx >= 0 && x >= bx && x < bx + 5 && y >= by && y < by + 5)
            return p;
    }
    return nullptr;
}

// ---- free tiles -------------------------------------------------------------------------

bool cKingdomMap::IsOpenLandTile(int32_t x, int32_t y) const
{
    // Validity comes first, so flags and move cost are read for tiles on the map alone. The first
    // argument of GetMoveCost picks the grid: true for the army grid, false for the ship grid.
    return IsValidTile(x, y) && (GetTileFlags(x, y) & 0x10) && GetMoveCost(true, x, y) != kMoveBlocked;
}

bool cKingdomMap::IsSurroundingOpen(int32_t x, int32_t y, int32_t layer) const
{
    // Tests the eight neighbours, not the tile itself. A tile on the map's edge fails, since some
    // neighbour is off the map: for (0, 5) the first one tried is (-1, 4).
    for (const auto& s : kKingdomScan)
        if (!IsValidTile(x + s[0], y + s[1]) || !IsTileLayerUsed(x + s[0], y + s[1], layer))
            return false;
    return true;
}

// Looks for a free tile next to both points, first among the target's neighbours, then among the
// source's. The first pass cannot return the target tile itself; the second can, when the two
// adjoin. For a source (5, 5) and a target (8, 5) no tile is next to both, so it answers false and
// leaves target as it was. The scan order decides between several free tiles.
bool cKingdomMap::FindFreeAdjacentTile(int32_t sx, int32_t sy, int32_t target[2]) const
{
    auto free = [&](int32_t x, int32_t y) {
        return IsValidTile(x, y) && GetMoveCost(true, x, y) != kMoveBlocked && !Armies().IsArmyOnTile(x, y, nullptr);
    };
    for (const auto& s : kKingdomScan)
    {
        const int32_t x = target[0] + s[0], y = target[1] + s[1];
        if (free(x, y) && IsWithinOneTile(x, y, sx, sy))
            return target[0] = x, target[1] = y, true;
    }
    for (const auto& s : kKingdomScan)
    {
        const int32_t x = sx + s[0], y = sy + s[1];
        if (free(x, y) && IsWithinOneTile(x, y, target[0], target[1]))
            return target[0] = x, target[1] = y, true;
    }
    return false;
}

void cKingdomMap::MovePointOffParcelSites(float point[3]) const
{
    int32_t tx, ty;
    PointToTile(point[0], point[1], tx, ty);
    const cServerResourceParcel* p = Parcels().GetParcel(GetParcelAtTile(tx, ty));
    if (!p)
        return;
    int32_t ax, ay, sx, sy;
    p->GetApproachTile(ax, ay);
    p->GetSeedColRow(sx, sy);
    // Just the approach tile and the seed tile are cleared; elsewhere in the parcel the point
    // stays where it is.
    if (!((tx == ax && ty == ay) || (tx == sx && ty == sy)))
        return;
    // The same tile serves as source and target, so the first free neighbour in scan order is
    // taken. From (10, 10) that is (9, 9) if free, and with 50-unit tiles the point moves to (475,
    // 475) at that tile's height.
    int32_t found[2] = {tx, ty};
    if (!FindFreeAdjacentTile(tx, ty, found))
        return;
    point[0] = (float(found[0]) + 0.5f) * m_fTileSizeX;
    point[1] = (float(found[1]) + 0.5f) * m_fTileSizeY;
    point[2] = GetTileElevation(found[0], found[1]);
}

bool cKingdomMap::FindOpenSeedTile(int32_t point[2]) const
{
    // Does no validity test of its own: the check of the start tile and the ring bounds below keep
    // its coordinates on the map.
    auto seedOpen = [&](int32_t x, int32_t y) {
        return GetMoveCost(false, x, y) != kMoveBlocked && IsTileLayerUsed(x, y, 8);
    };
    if (IsValidTile(point[0], point[1]) && seedOpen(point[0], point[1]))
        return true;
    const int32_t w = GetWidthInTiles(), h = GetHeightInTiles();
    // The start tile passes on its own state, but a ring tile needs open surroundings as well. The
    // bounds 1..w - 2 and 1..h - 2 leave out the border, whose tiles could not pass
    // IsSurroundingOpen; on a map less than 3 tiles wide or high nothing is visited.
    for (int32_t r = 1; r <= 20; ++r)
        if (VisitRing(point[0], point[1], r, 1, 1, w - 2, h - 2, [&](int32_t x, int32_t y) {
                if (seedOpen(x, y) && IsSurroundingOpen(x, y, 8))
                    return point[0] = x, point[1] = y, true;
                return false;
            }))
            return true;
    return false;
}

bool cKingdomMap::FindNearestParcelTile(int32_t& parcel, int32_t point[2], int32_t ringLimit) const
{
    // With parcel -1 a tile of whichever parcel fits, and its id is written back to the caller;
    // with parcel 12 only tiles of 12 fit. The search stops at the first fit, so the id cannot
    // change the condition halfway through.
    auto fits = [&](int32_t x, int32_t y) {
        if (!IsOpenLandTile(x, y))
            return false;
        const int32_t p = GetParcelAtTile(x, y);
        if (parcel == -1 ? p == -1 : p != parcel)
            return false;
        parcel = p;
        return true;
    };
    // The start tile is accepted here for a named parcel only. With -1 the search goes straight to
    // the rings.
    if (parcel != -1 && IsOpenLandTile(point[0], point[1]) && GetParcelAtTile(point[0], point[1]) == parcel)
        return true;
    return SearchRings(point, ringLimit, GetWidthInTiles(), GetHeightInTiles(), fits);
}

bool cKingdomMap::FindOpenTile(int32_t point[2], int32_t ringLimit) const
{
    if (IsOpenLandTile(point[0], point[1]))
        return true;
    // Near means the lowest ring, not the shortest line: away from the edges an open tile at
    // offset (3, 3) is found in ring 3 before one at (4, 0) in ring 4, though its squared distance
    // is 18 against 16.
    return SearchRings(point, ringLimit, GetWidthInTiles(), GetHeightInTiles(),
                       [&](int32_t x, int32_t y) { return IsOpenLandTile(x, y); });
}

bool cKingdomMap::FindNearestTileOfParcel(int32_t parcel, int32_t point[2]) const
{
    cBorderRect rect;
    if (!const_cast<cBorderSystem&>(m_BorderSystem).GetParcelRect(parcel, rect))
        return false;
    int64_t best = -1;
    int32_t bx = 0, by = 0;
    // The parcel's bounding rectangle limits the scan; it may hold tiles of other parcels, which
    // the parcel test skips. Lower bounds are cut at 0, and IsValidTile takes care of the far
    // edges.
    for (int32_t y = std::max(rect.minY, 0); y <= rect.maxY; ++y)
        for (int32_t x = std::max(rect.minX, 0); x <= rect.maxX; ++x)
        {
            if (!IsValidTile(x, y) || GetParcelAtTile(x, y) != parcel || GetMoveCost(true, x, y) == kMoveBlocked)
                continue;
            const int64_t dx = x - point[0], dy = y - point[1];
            const int64_t d = dx * dx + dy * dy;
            // Here distance is the straight line, squared: from (10, 10), tile (13, 14) scores 9 +
            // 16 = 25 and loses to (10, 14) with 16. The strict comparison keeps the first of
            // equal tiles, row by row from the top. A best of -1 means nothing found so far.
            if (best < 0 || d < best)
                best = d, bx = x, by = y;
        }
    if (best < 0)
        return false;
    point[0] = bx, point[1] = by;
    return true;
}

void cKingdomMap::FindTileOfSameParcel(int32_t point[2]) const
{
    if (GetMoveCost(true, point[0], point[1]) != kMoveBlocked)
        return;
    // A start tile without a parcel gives -1, and then other tiles without a parcel match it.
    const int32_t parcel = GetParcelAtTile(point[0], point[1]);
    // Searches the 5 x 5 square that begins at the point and runs right and down, the same shape
    // as a parcel's building square. When nothing fits the point stays on its blocked tile, and
    // with no return value a caller has to test the tile again to know.
    for (int32_t y = point[1]; y < point[1] + 5; ++y)
        for (int32_t x = point[0]; x < point[0] + 5; ++x)
            if (IsValidTile(x, y) && GetMoveCost(true, x, y) != kMoveBlocked && GetParcelAtTile(x, y) == parcel)
            {
                point[0] = x, point[1] = y;
                return;
            }
}

void cKingdomMap::RestrictMovementGrids()
{
    cMoveGrid& army = m_TileMap.GetArmyGrid();
    cMoveGrid& ship = m_TileMap.GetShipGrid();
    const int32_t w = GetWidthInTiles(), h = GetHeightInTiles();
    if (w <= 0 || h <= 0 || !army.bytes || !ship.bytes || army.size < uint32_t(w * h) || ship.size < uint32_t(w * h))
        return;
    // Held exclusively until the function returns, so that other code taking this gate cannot see
    // the army grid already restricted and the ship grid not yet.
    std::unique_lock<std::shared_mutex> gate(m_MoveGridGate);
    // Worked out once for each parcel instead of once for each tile. Entry 0 stays false, and the
    // array must have room for the highest id GetParcelAtTile can answer.
    bool seeded[kParcelRegionCount] = {};
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
    {
        const cParcelRegion* r = m_ParcelRegions.GetUsed(n);
        seeded[n] = r && r->HasSeedTile();
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t& cell = army.bytes[size_t(x + y * w)];
            const int32_t p = GetParcelAtTile(x, y);
            // p < 1 is tested before the array is read, because GetParcelAtTile answers -1 for a
            // tile without a parcel.
            if (cell != kMoveBlocked && (p < 1 || !seeded[p]))
                cell = kMoveBlocked;
        }
    // Has to follow the army pass, since it looks at the army cells left open by it: land just
    // closed for want of a seed tile no longer closes the water beside it. A ship cell at (4, 4)
    // is collected when, say, army cell (5, 5) is still open.
    std::vector<size_t> collected;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            if (ship.bytes[size_t(x + y * w)] == kMoveBlocked)
                continue;
            for (const auto& s : kKingdomScan)
            {
                const int32_t nx = x + s[0], ny = y + s[1];
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && army.bytes[size_t(nx + ny * w)] != kMoveBlocked)
                {
                    collected.push_back(size_t(x + y * w));
                    break;
                }
            }
        }
    for (size_t i : collected)
        ship.bytes[i] = kMoveBlocked;
}

void cKingdomMap::BlockSeedTiles()
{
    // The same gate as in RestrictMovementGrids. A std::shared_mutex cannot be locked twice by one
    // thread, so this must not be called while the gate is held.
    std::unique_lock<std::shared_mutex> gate(m_MoveGridGate);
    m_ParcelRegions.BlockSeedTiles(m_TileMap.GetArmyGrid());
}

// ---- political geography ----------------------------------------------------------------

void cKingdomMap::RecordParcelBlocks()
{
    const int32_t w = GetWidthInTiles(), h = GetHeightInTiles();
    // Numbers the map in blocks of 8 x 8 tiles, row by row: on a map 64 tiles wide, tile (17, 9)
    // lies in block 2 + 8 x 1 = 10. A parcel reports a block again for each further tile it has
    // there.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (m_ParcelRegions.GetUsed(GetParcelAtTile(x, y)))
                m_ParcelRegions.Get(GetParcelAtTile(x, y))->AddNeighbour(x / 8 + (w / 8) * (y / 8));
}

void cKingdomMap::ResetParcelRegions() { m_ParcelRegions.MarkParcelsOnMap(m_BorderSystem.GetTileCounts()); }

void cKingdomMap::RefreshParcelRegions()
{
    RecordParcelBlocks();
    ResetParcelRegions();
}

void cKingdomMap::AssignRegionsAndKingdoms()
{
    m_Regions.ClearDefined();
    m_Kingdoms.ClearDefined();
    // Writes the region id, and the kingdom id unless it is -1, into the region's used parcels,
    // and answers whether one of them is on the map. Parcels off the map get their ids too. The
    // ids are cut to 8 bits, so they must stay below 256. The on-map flag is read here, so the
    // parcels have to be marked beforehand.
    auto assign = [&](cRegion& region, int32_t kingdom) {
        bool bOnMap = false;
        for (int32_t p : region.m_Parcels)
            if (p >= 1 && p < kParcelRegionCount && m_ParcelRegions.Get(p)->IsUsed())
            {
                cParcelRegion& r = *m_ParcelRegions.Get(p);
                r.m_uRegionID = uint8_t(region.m_iId);
                if (kingdom >= 0)
                    r.m_uKingdomID = uint8_t(kingdom);
                bOnMap = bOnMap || (r.m_uFlags & PARCEL_REGION_ON_MAP);
            }
        return bOnMap;
    };
    for (int32_t k = 0; k < kKingdomCount; ++k)
    {
        cKingdom* pKingdom = m_Kingdoms.GetKingdom(k);
        if (!pKingdom || pKingdom->m_Regions.empty())
            continue;
        bool bAny = false;
        // The assignment runs inside the condition, and its answer decides what becomes defined.
        // If kingdom 2 has region 5 on the map and region 6 off it, region 5 and the kingdom are
        // defined, while region 6 is not, though its used parcels carry ids 6 and 2.
        for (int32_t id : pKingdom->m_Regions)
            if (cRegion* pRegion = m_Regions.GetRegion(id); pRegion && assign(*pRegion, k))
            {
                bAny = true;
                pRegion->m_uFlags |= cRegion::FLAG_DEFINED;
                m_Regions.AddRegion(id, true);
            }
        if (bAny)
        {
            pKingdom->m_uFlags |= cKingdom::FLAG_DEFINED;
            m_Kingdoms.AddDefinedAtHead(k);
        }
    }
    // Picks up regions that no kingdom brought in. Passing -1 leaves the kingdom ids in the
    // parcels alone, so a region that failed above for lack of an on-map parcel is tried again
    // without losing its kingdom.
    for (int32_t id = 1; id < kRegionCount; ++id)
        if (cRegion* pRegion = m_Regions.GetRegion(id); pRegion && !m_Regions.Contains(id) && assign(*pRegion, -1))
        {
            pRegion->m_uFlags |= cRegion::FLAG_DEFINED;
            m_Regions.AddRegion(id, false);
        }
    m_Regions.RebuildAllParcelObjects();
}

void cKingdomMap::FinishLoad()
{
    if (m_BorderSystem.GetPosts().empty() && m_pParcels)
    {
        // Cleared first, since the loop below records the whole map tile by tile; the region marks
        // and the borders are then made from these fresh counts.
        m_BorderSystem.ClearTileCounts();
        for (int32_t y = 0; y < GetHeightInTiles(); ++y)
            for (int32_t x = 0; x < GetWidthInTiles(); ++x)
                m_BorderSystem.RecordParcelTile(GetParcelAtTile(x, y), x, y);
        ResetParcelRegions();
        m_BorderSystem.RebuildFromParcelGrid();
    }
    RefreshParcelRegions();
    // Comes after the refresh because it asks the regions which of them are used and have a seed
    // tile.
    RestrictMovementGrids();
    m_BorderSystem.RebuildAfterLoad();
}

// ---- clicks -----------------------------------------------------------------------------

bool cKingdomMap::IsBlockingDialogShown() const
{
    DlgSys* pDlg = gGame.GetDlgSys();
    if (!pDlg)
        return false;
    // A dialog that exists but is not open does not block.
    for (const char16_t* name : {u"pli_dlg", u"ScoringScreen_Dlg", u"BattleScoringScreen_Dlg", u"EndGamePopUp"})
        if (DlgItem* p = pDlg->FindItem(name, false); p && p->TestFlag(DLG_FLAG_OPEN))
            return true;
    return false;
}

// Offers the click to one taker after another, and the first that applies ends the search: the
// script, a pending mercenary target, vassal assignment, a field army, a landing, a parcel
// building, then the ground. An open blocking dialog stops it after the script has had its turn.
// True means the click was used, which includes clicks that are swallowed without effect.
bool cKingdomMap::HandleClick(int32_t x, int32_t y, int32_t button)
{
    if (x == -1 || y == -1)
        return false;
    if (GetScriptInterface().OnMapClick(x, y, button == 0))
        return true;
    if (IsBlockingDialogShown())
        return false;
    User& user = LocalUser();
    if (user.HasPendingMercenaryAction())
    {
        // Another button is swallowed and the mercenary action stays pending.
        if (button != 0)
            return true;
        // A combat on or next to the tile keeps the click for the combat.
        int32_t cx = x, cy = y;
        if (BaseMouseCursor::FindCombatNear(this, x, y, cx, cy))
            return false;
        // What the number means depends on the mode: a region id, a parcel id, an army id or the
        // player owning the parcel. If it stays -1 the click is used up but the action remains
        // pending, so the user can pick again.
        int32_t target = -1;
        switch (user.m_iMercenaryTargetMode)
        {
        case 0: target = GetRegionAtTile(x, y); break;
        case 1:
        {
            const int32_t id = GetParcelAtTile(x, y);
            target = id >= 0 && Parcels().GetParcel(id) ? id : -1;
            break;
        }
        case 2:
            if (const cServerResourceArmy* a = Armies().PickFieldArmyAt(x, y, user.m_iPlayerID))
                target = a->GetID();
            break;
        case 3:
            if (const cServerResourceParcel* p = Parcels().GetParcel(GetParcelAtTile(x, y)))
                target = p->GetOwnerPlayerID();
            break;
        default: break;
        }
        if (target == -1)
            return true;
        // Copied before SetMercenaryAction resets the pending action with -1, because the request
        // below still needs these values.
        const int32_t kind = user.m_iMercenaryKind, subType = user.m_iMercenarySubType;
        const int32_t vassal = user.m_iMercenaryVassalID;
        user.SetMercenaryAction(-1, -1, -1);
        gGame.GetMessageSystem()->RequestSelectMercenaryTarget(user.m_iPlayerID, kind, subType, vassal, target, 0);
        return true;
    }
    if (user.m_bVassalAssignMode)
    {
        // A left click with a vassal selected drops him on the tile; with another button, or no
        // vassal, the mode simply ends.
        if (const cVassal* pVassal = user.m_pResourceInterface->GetSelectedVassal(); button == 0 && pVassal)
            user.m_pResourceInterface->DropVassalOnParcel(this, pVassal->m_iVassalID, x, y);
        user.m_bVassalAssignMode = false;
        return true;
    }
    // Armies come before buildings, so an army standing inside a 5 x 5 building square can still
    // be clicked.
    if (cServerResourceArmy* pArmy = Armies().PickFieldArmyAt(x, y, user.m_iPlayerID))
        return ArmyClick(pArmy, button);
    // Landings take right clicks alone; a left click there goes on to the building or the ground.
    if (cServerResourceParcel* pLanding = FindLandingParcelAt(x, y); pLanding && button == 1)
        return RightClickLanding(pLanding);
    if (cServerResourceParcel* pParcel = FindParcelBuildingAt(x, y))
        return ParcelClick(pParcel, button);
    if (button == 0)
        return LeftClickGround(x, y);
    if (button == 1)
        return RightClickGround(x, y);
    return false;
}

bool cKingdomMap::HandleDoubleClick(int32_t sx, int32_t sy)
{
    if (!IsInView(sx, sy))
        return false;
    User& user = LocalUser();
    if (!gGame.IsPlayerActive(user.m_iPlayerID))
        return false;
    BaseScene* pScene = GetCurrentBaseScene();
    BaseMouseCursor* pCursor = pScene ? pScene->m_pCursor : nullptr;
    // A cursor picture from a file (a target being picked) keeps the double click.
    if ((pCursor && !pCursor->setCursorActive) || !user.IsInGame())
        return true;
    int32_t tile[2];
    if (!PickTile(sx, sy, tile))
        return false;
    SetHoverTile(tile[0], tile[1]);
    const int32_t x = tile[0], y = tile[1];
    // An own field army in a combat the user may join: its battle opens.
    const cServerResourceBattleSystem* pCombats = g_pResourceBattleSystem;
    // An army of another player, or one whose combat the user may not join, falls through to the
    // wider search below.
    if (const cServerResourceArmy* pArmy = Armies().PickFieldArmyAt(x, y, user.m_iPlayerID);
        pArmy && pArmy->GetArmyData().IsInCombat() && pArmy->GetOwnerPlayerID() == user.m_iPlayerID)
        if (const cServerResourceBattleData* pCombat =
                pCombats ? pCombats->GetCombat(pArmy->GetArmyData().m_iCombatID) : nullptr;
            pCombat && pCombat->CanPlayerJoinBattle(user.m_iPlayerID))
        {
            if (pCursor)
                pCursor->HideMouseHelp();
            EnterCombatAt(*pCombat, x, y);
            return true;
        }
    // Else a combat on or next to the tile that the user may join.
    int32_t cx = x, cy = y;
    // The combat found nearby supplies the battle, but the view is given the clicked tile x, y.
    // The double click counts as handled even when no combat is entered.
    if (const cServerResourceBattleObject* pNear = BaseMouseCursor::FindCombatNear(this, x, y, cx, cy))
        if (const cServerResourceBattleData& combat = pNear->GetBattleData(); combat.CanPlayerJoinBattle(user.m_iPlayerID))
            EnterCombatAt(combat, x, y);
    return true;
}

bool cKingdomMap::ArmyClick(cServerResourceArmy* pArmy, int32_t button)
{
    return button == 0 ? LeftClickArmy(pArmy) : button == 1 ? RightClickArmy(pArmy) : false;
}

bool cKingdomMap::ParcelClick(cServerResourceParcel* pParcel, int32_t button)
{
    return button == 0 ? LeftClickParcel(pParcel) : button == 1 ? RightClickParcel(pParcel) : false;
}

bool cKingdomMap::LeftClickArmy(cServerResourceArmy* pArmy)
{
    if (!pArmy || GetScriptInterface().IsArmySelectionBlocked(pArmy, 0))
        return true;
    User& user = LocalUser();
    // Another player's army is shown in the resource interface only. The user's own selected
    // armies stay selected, so a following right click can still order them.
    if (pArmy->GetOwnerPlayerID() != user.m_iPlayerID)
    {
        user.m_pResourceInterface->ClearSelection();
        user.m_pResourceInterface->SelectArmy(pArmy->GetID());
        return true;
    }
    if (pArmy->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_BESIEGING)
        return true;
    if (gGame.m_bShift)
        user.AddSelectedArmy(pArmy->GetOwnerPlayerID(), pArmy->GetID(), true);
    else
        user.SelectArmy(pArmy->GetOwnerPlayerID(), pArmy->GetID());
    PlaySelectedArmyVoice(user, kSelectVoice, kSelectVoiceCount);
    return true;
}

bool cKingdomMap::RightClickArmy(cServerResourceArmy* pArmy)
{
    User& user = LocalUser();
    if (!pArmy || IsPaused() || user.GetSelectedArmyCount() == 0 || GetScriptInterface().IsTroopMovementDisabled())
        return true;
    // Ownership alone decides between merging and attacking.
    if (pArmy->GetOwnerPlayerID() == user.m_iPlayerID)
        user.OrderSelectionMergeInto(pArmy->GetID());
    else
        user.OrderSelectionAttackArmy(pArmy->GetID());
    return true;
}

bool cKingdomMap::LeftClickParcel(cServerResourceParcel* pParcel)
{
    if (!pParcel)
        return true;
    User& user = LocalUser();
    // Only a parcel of the user's own joins the user's selection, replacing the old one unless the
    // script forbids deselecting. Whoever owns it, the parcel is then selected in the resource
    // interface.
    if (pParcel->GetOwnerPlayerID() == user.m_iPlayerID)
    {
        if (!GetScriptInterface().IsArmyDeselectDisabled())
            user.ClearSelection();
        pParcel->GetParcelData().m_uFlags &= ~1u;
        user.AddSelectedParcel(user.m_iPlayerID, pParcel->GetId());
    }
    user.m_pResourceInterface->SelectParcel(pParcel->GetId());
    return true;
}

bool cKingdomMap::RightClickParcel(cServerResourceParcel* pParcel)
{
    if (!pParcel || IsPaused())
        return true;
    User& user = LocalUser();
    if (user.GetSelectedArmyCount() > 0 && !GetScriptInterface().IsTroopMovementDisabled())
    {
        // Control counts here, not ownership: a parcel the user owns but another player controls
        // is attacked.
        if (pParcel->GetControllingPlayerID() == user.m_iPlayerID)
            user.OrderSelectionToParcel(pParcel->GetId());
        else
            user.OrderSelectionAttackParcel(pParcel->GetId());
        PlaySelectedArmyVoice(user, kParcelOrderVoice, kParcelOrderVoiceCount);
    }
    return true;
}

bool cKingdomMap::RightClickLanding(cServerResourceParcel* pParcel)
{
    User& user = LocalUser();
    // A refused order still answers true, so the click does not go on to the building or the
    // ground under the landing.
    if (!pParcel || IsPaused() || pParcel->GetOwnerPlayerID() != user.m_iPlayerID || user.GetSelectedArmyCount() == 0 ||
        GetScriptInterface().IsTroopMovementDisabled())
        return true;
    user.OrderSelectionSeaTravelToParcel(pParcel->GetId());
    return true;
}

bool cKingdomMap::LeftClickGround(int32_t x, int32_t y)
{
    User& user = LocalUser();
    if (!GetScriptInterface().IsArmyDeselectDisabled())
        user.ClearSelection();
    // Emptied before the lookup, so that ground without a used parcel leaves nothing selected in
    // the interface.
    user.m_pResourceInterface->ClearSelection();
    const int32_t id = GetParcelAtTile(x, y);
    if (m_ParcelRegions.GetUsed(id))
        if (const cServerResourceParcel* p = Parcels().GetParcel(id))
            user.m_pResourceInterface->SelectParcel(p->GetId());
    return true;
}

bool cKingdomMap::RightClickGround(int32_t x, int32_t y)
{
    User& user = LocalUser();
    const bool bDisabled = GetScriptInterface().IsTroopMovementDisabled();
    // The sea order stands last in the condition because it acts when called: the tile, pause and
    // script tests must pass first. If it answers false, the click goes on as a land order.
    if ((GetTileFlags(x, y) & 0x1000) && GetMoveCost(false, x, y) != kMoveBlocked && !IsPaused() && !bDisabled &&
        user.OrderSelectionSeaTravelToTile(x, y))
        return true;
    if (bDisabled || IsPaused())
        return true;
    // Shared by the two orders below, since one click can move the selected armies and also call
    // the selected parcels to arms.
    uint8_t bVoicePlayed = 0;
    if (user.GetSelectedArmyCount() > 0)
        user.OrderSelectionToTile(x, y, &bVoicePlayed);
    if (user.GetSelectedParcelCount() > 0)
        user.CallSelectedParcelsToArms(x, y, &bVoicePlayed);
    return true;
}

bool cKingdomMap::HandleLeftButtonUp(int32_t, int32_t)
{
    LocalUser().GetFirstSelectedParcel();
    return true;
}

void cKingdomMap::SelectInQuad(const float p0[3], const float p1[3], const float p2[3], const float p3[3], int32_t flag)
{
    User& user = LocalUser();
    // Only x and y of the corners are used; height plays no part.
    auto inside = [&](float x, float y) {
        return PointInQuad(x, y, p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]);
    };
    for (auto* node = Armies().GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmy* a = node->item;
        if (a->IsGarrison())
            continue;
        int32_t tx = 0, ty = 0;
        a->GetTilePosition(tx, ty);
        // An army counts by the centre of its tile: with 50-unit tiles, tile (3, 7) is tested at
        // (175, 375).
        const float wx = (float(tx) + 0.5f) * m_fTileSizeX, wy = (float(ty) + 0.5f) * m_fTileSizeY;
        if (inside(wx, wy) && !GetScriptInterface().IsArmySelectionBlocked(a, 0))
            user.AddSelectedArmy(a->GetOwnerPlayerID(), a->GetID(), flag != 0);
    }
    for (cServerResourceParcel* p : Parcels().GetAll())
    {
        int32_t sx, sy;
        p->GetSeedColRow(sx, sy);
        // Leaves out parcels without a seed tile, whose -1 would otherwise be tested as a point
        // half a tile outside the map.
        if (sx < 0 || sy < 0)
            continue;
        if (inside((float(sx) + 0.5f) * m_fTileSizeX, (float(sy) + 0.5f) * m_fTileSizeY))
            user.AddSelectedParcel(p->GetOwnerPlayerID(), p->GetId());
    }
}

// ---- import -----------------------------------------------------------------------------

bool cKingdomMap::ImportMap(const char16_t* pName, int32_t size)
{
    ImportBitmaps(pName, size, true);
    m_BorderSystem.CreatePostModels(false);
    return true;
}

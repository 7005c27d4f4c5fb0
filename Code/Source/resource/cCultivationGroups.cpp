// The tile groups of a parcel: the footprint table, and the generation that
// marks the parcel's cultivable tiles, clears a village core at the seed tile
// and places fields one at a time next to the land already used.
#include <algorithm>

#include "core/CrtRand.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cTileMap.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{

struct sOffset
{
    int8_t dx, dy;
};
// The number of valid cells for each type. The rows of kFootprints and kCrops have room for nine,
// and the rest is filled with zeros, so a loop must stop at this count or it would visit the
// anchor again.
constexpr int32_t kCells[5] = {1, 2, 4, 6, 9};
// Cells of each type and variant, in order.
constexpr sOffset kFootprints[5][4][9] = {
    {{{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 0}}},
    {{{0, 0}, {0, 1}}, {{0, 0}, {0, -1}}, {{0, 0}, {1, 0}}, {{0, 0}, {-1, 0}}},
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     {{0, 0}, {0, 1}, {-1, 0}, {-1, 1}},
     {{0, 0}, {0, -1}, {1, 0}, {1, -1}},
     {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
    {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},
     {{0, 0}, {0, 1}, {0, 2}, {-1, 0}, {-1, 1}, {-1, 2}},
     {{0, 0}, {0, -1}, {0, -2}, {1, 0}, {1, -1}, {1, -2}},
     {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {-1, -1}, {-2, -1}}},
    {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
     {{0, 0}, {0, 1}, {0, 2}, {-1, 0}, {-1, 1}, {-1, 2}, {-2, 0}, {-2, 1}, {-2, 2}},
     {{0, 0}, {0, -1}, {0, -2}, {1, 0}, {1, -1}, {1, -2}, {2, 0}, {2, -1}, {2, -2}},
     {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {-1, -1}, {-2, -1}, {0, -2}, {-1, -2}, {-2, -2}}},
};
// Runs parallel to kFootprints: entry i belongs to cell i of the same type and variant, so a
// change of cell order there needs the same change here.
constexpr int16_t kCrops[5][4][9] = {
    {{31}, {31}, {31}, {31}},
    {{42, 43}, {43, 42}, {40, 41}, {41, 40}},
    {{27, 28, 29, 30}, {5, 30, 3, 29}, {24, 27, 26, 28}, {26, 24, 5, 3}},
    {{3, 4, 5, 24, 25, 26}, {5, 21, 26, 3, 19, 24}, {24, 19, 3, 26, 21, 5}, {26, 25, 24, 5, 4, 3}},
    {{3, 4, 5, 19, 0, 21, 24, 25, 26},
     {5, 21, 26, 4, 0, 25, 3, 19, 24},
     {24, 19, 3, 25, 0, 4, 26, 21, 5},
     {26, 25, 24, 21, 0, 19, 5, 4, 3}},
};
// For each shape, the index of the cell with the smallest x and y. For type 3, variant 3 that is
// cell 5, at offset (-2, -1). It has to follow the cell order of kFootprints.
constexpr int32_t kTopLeft[5][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 2, 1, 3}, {0, 3, 2, 5}, {0, 6, 2, 8}};
// The eight cells that touch a tile; kRing holds the sixteen at distance two. Together they are
// the area in which a used tile affects the proximity class of another.
constexpr sOffset kNeighbours[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
constexpr sOffset kRing[16] = {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1}, {2, 0}, {2, 1},
                               {2, 2},   {1, 2},   {0, 2},  {-1, 2}, {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}};
// Counts tiles, not groups, and is tested between groups with a strict comparison: at exactly 1000
// tiles one more group may follow, so a 3x3 field can bring the total to 1009.
constexpr int32_t kMaxPlaced = 1000;
constexpr int32_t kMaxIterations = 1000;
constexpr int32_t kMinCandidateCapacity = 1000;

int32_t ClampType(int32_t type) { return std::clamp(type, 0, 4); }

}  // namespace

int32_t FootprintCellCount(int32_t type) { return kCells[ClampType(type)]; }

// All three subscripts are forced into range. An i past the cells of the type reads a zero entry
// and so gives the anchor itself.
void FootprintCell(int32_t type, int32_t variant, int32_t i, int32_t& dx, int32_t& dy)
{
    const sOffset o = kFootprints[ClampType(type)][variant & 3][std::clamp(i, 0, 8)];
    dx = o.dx, dy = o.dy;
}

int32_t cCultivationTileGroup::GetCellCount() const { return FootprintCellCount(GetType()); }

void cCultivationTileGroup::GetCell(int32_t i, int32_t& x, int32_t& y) const
{
    int32_t dx, dy;
    FootprintCell(GetType(), GetVariant(), i, dx, dy);
    x = m_iX + dx, y = m_iY + dy;
}

int32_t cCultivationTileGroup::GetCropGraphic(int32_t i) const
{
    return kCrops[ClampType(GetType())][GetVariant() & 3][std::clamp(i, 0, 8)];
}

// Width and height have to agree with the cells in kFootprints. Variants 1 and 2 of type 3 are
// turned a quarter, so they are 2 wide and 3 high. SpawnBuilding compares building footprints with
// this size.
void cCultivationTileGroup::GetSize(int32_t& width, int32_t& height) const
{
    const int32_t v = GetVariant() & 3;
    switch (GetType())
    {
    case 1: width = v < 2 ? 1 : 2, height = v < 2 ? 2 : 1; return;
    case 2: width = height = 2; return;
    case 3: width = (v == 0 || v == 3) ? 3 : 2, height = (v == 0 || v == 3) ? 2 : 3; return;
    case 4: width = height = 3; return;
    default: width = height = 1; return;
    }
}

// A group of type 3, variant 3 anchored at (10, 10) reaches left and up, and gives (8, 9).
void cCultivationTileGroup::GetTopLeft(int32_t& x, int32_t& y) const
{
    GetCell(kTopLeft[ClampType(GetType())][GetVariant() & 3], x, y);
}

// ---- generation

void cCultivationSystem::SizeGrid(int32_t width, int32_t height)
{
    // A grid of the right size is kept with its old contents; PrepareGrid then rewrites the cells
    // of its own rectangle.
    if (width == m_iGridWidth && height == m_iGridHeight && !m_Grid.empty())
        return;
    m_iGridWidth = std::max(width, 0), m_iGridHeight = std::max(height, 0);
    // Cell values: -2 is ruled out, -1 is taken, and 0 to 3 is an open cell's proximity class.
    // m_ListPos holds each cell's place in its candidate list, or -1.
    m_Grid.assign(size_t(m_iGridWidth) * size_t(m_iGridHeight), int8_t(-2));
    m_ListPos.assign(m_Grid.size(), -1);
}

// Ranks a cell by how near used land is: 0 with two or more used neighbours, 1 with exactly one, 2
// with used land only in the ring at distance two, 3 with none that close.
int32_t cCultivationSystem::ProximityClass(int32_t x, int32_t y)
{
    int32_t near = 0;
    for (const sOffset& o : kNeighbours)
        near += IsUsed(x + o.dx, y + o.dy);
    if (near >= 2)
        return 0;
    if (near == 1)
        return 1;
    for (const sOffset& o : kRing)
        if (IsUsed(x + o.dx, y + o.dy))
            return 2;
    return 3;
}

// The cell must not be in a list already, because m_ListPos can remember just one place. The
// position is taken before the push, when the list's size is the index the cell will get.
void cCultivationSystem::AddCandidate(int32_t x, int32_t y, int32_t cls)
{
    const int32_t cell = y * m_iGridWidth + x;
    std::vector<int32_t>& list = m_Candidates[cls].cells;
    m_ListPos[size_t(cell)] = int32_t(list.size());
    list.push_back(cell);
    GridAt(x, y) = int8_t(cls);
}

// Takes a cell out without searching: the last entry moves into the gap. Removing 12 from {12, 40,
// 57} leaves {57, 40}, with 57 now at place 0. The class is read from the grid, so call this
// before the cell's value is overwritten.
void cCultivationSystem::RemoveCandidate(int32_t x, int32_t y)
{
    const int32_t cls = GridAt(x, y);
    if (cls < 0 || cls > 3)
        return;
    const int32_t cell = y * m_iGridWidth + x;
    std::vector<int32_t>& list = m_Candidates[cls].cells;
    const int32_t at = m_ListPos[size_t(cell)];
    if (at < 0 || at >= int32_t(list.size()) || list[size_t(at)] != cell)
        return;
    list[size_t(at)] = list.back();
    m_ListPos[size_t(list[size_t(at)])] = at;
    list.pop_back();
    // Has to come last: if the removed cell was itself the last entry, the line that updates the
    // moved cell has just written its old place back.
    m_ListPos[size_t(cell)] = -1;
}

// Readies the grid for one parcel: marks its cultivable cells, reserves the groups, clears the
// village core, blocks the castle site and sorts the open cells into candidate lists. The
// rectangle excludes x1 and y1. It fails only without a map.
bool cCultivationSystem::PrepareGrid(const cParcelRegion& region, int32_t parcel, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1)
{
    cBaseMap* map = gGame.GetKingdomMap();
    if (!map)
        return false;
    SizeGrid(map->GetWidthInTiles(), map->GetHeightInTiles());
    m_iX0 = std::max(x0, 0), m_iY0 = std::max(y0, 0);
    m_iX1 = std::min(x1, m_iGridWidth), m_iY1 = std::min(y1, m_iGridHeight);
    const int64_t area = int64_t(x1 - x0) * int64_t(y1 - y0);
    const int64_t mapTiles = int64_t(m_iGridWidth) * int64_t(m_iGridHeight);
    for (sCandidateList& l : m_Candidates)
    {
        l.cells.clear();
        if (int64_t(l.capacity) > area)
            continue;
        // Above 1000 cells, the smallest of 1/32, 1/16 and so on up to 1/2 of the map that covers
        // the area is reserved, or else the whole map. On 262144 tiles an area of 10000 is more
        // than 8192, so 16384 is taken.
        int64_t capacity = kMinCandidateCapacity;
        if (area > kMinCandidateCapacity)
        {
            capacity = mapTiles;
            for (int32_t shift = 5; shift >= 1; --shift)
                if ((mapTiles >> shift) >= area)
                {
                    capacity = mapTiles >> shift;
                    break;
                }
        }
        l.capacity = size_t(std::max<int64_t>(capacity, 0));
        l.cells.reserve(l.capacity);
    }
    // The cultivable cells.
    const cTileMap& tiles = map->GetTileMap();
    // A place off the map counts as dry, so tiles at the map's edge are not ruled out for lacking
    // neighbours.
    const auto dry = [&](int32_t x, int32_t y) {
        if (!map->ContainsTile(x, y))
            return true;
        return map->GetTileElevation(x, y) >= 0.0f && !map->IsTileLayerUsed(x, y, 8);
    };
    m_iCultivableCells = 0;
    for (int32_t y = m_iY0; y < m_iY1; ++y)
        for (int32_t x = m_iX0; x < m_iX1; ++x)
        {
            bool ok = (map->GetTileFlags(x, y) & (0x8 | 0x40 | 0x200 | 0x800)) == 0 && dry(x, y);
            for (int32_t n = 0; ok && n < 8; ++n)
                ok = dry(x + kNeighbours[n].dx, y + kNeighbours[n].dy);
            if (ok)
            {
                // The terrain is range-checked before it indexes the tuning table, and the tile
                // must belong to this parcel, since the rectangle can also cover others.
                const int32_t terrain = map->GetTopTileLayer(x, y);
                ok = terrain >= 0 && terrain < cCultivationTuning::kTerrainTypes &&
                     g_CultivationTuning.m_CultivableTerrain[terrain] && map->GetParcelAtTile(x, y) == parcel;
            }
            // The 3 is a provisional mark for open. Real classes can be worked out only after the
            // core and the castle site have been entered below.
            GridAt(x, y) = ok ? 3 : -2;
            m_ListPos[size_t(y * m_iGridWidth + x)] = -1;
            m_iCultivableCells += ok;
        }
    (void)tiles;
    m_NewGroups.clear();
    m_iNewGroupCount = 0;
    if (m_iCultivableCells > 0)
    {
        // One group per cultivable cell is enough even if each field is a single tile. All of them
        // get an ID now, so with 40 cells and 12 groups placed, 28 IDs remain unused.
        m_NewGroups.resize(size_t(m_iCultivableCells));
        for (cCultivationTileGroup& g : m_NewGroups)
            g.m_uID = m_uNextGroupID++;
    }
    // The village core at the seed tile, the castle site blocked.
    if (region.HasSeedTile())
    {
        const int32_t side = cParcelRegion::FootprintSide(region.m_uSeedSize);
        int32_t width = 0, depth = 0;
        if (const cServerResourceParcel* p = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(parcel) : nullptr)
        {
            const int32_t type = p->GetMainBuildingType();
            if (type >= 0 && type < cCultivationTuning::kBuildingTypes)
                GetMapObjectFootprint(g_CultivationTuning.m_BuildingSprite[type], width, depth);
        }
        const int32_t sx = region.m_Seed[0], sy = region.m_Seed[1];
        // The core covers the larger of the seed site and the main building in each direction: a
        // side of 2 and a footprint of 3x2 clear 3x2 tiles.
        for (int32_t y = sy; y < sy + std::max(side, depth); ++y)
            for (int32_t x = sx; x < sx + std::max(side, width); ++x)
            {
                // The core counts as used land, so the fields start beside it. If no open cell
                // lies within two tiles of used land, lists 0 to 2 are empty and PlaceTileGroups
                // ends before its first group.
                if (InRect(x, y))
                    GridAt(x, y) = -1;
                if (map->ContainsTile(x, y))
                    map->RemoveTileObject(x, y);
            }
    }
    if (region.HasCastleSite())
    {
        // Entered after the core, so it wins where the two overlap. It is ruled out, not used, and
        // so does not draw fields towards it.
        const int32_t side = cParcelRegion::FootprintSide(region.m_uCastleSize);
        for (int32_t y = region.m_Castle[1]; y < region.m_Castle[1] + side; ++y)
            for (int32_t x = region.m_Castle[0]; x < region.m_Castle[0] + side; ++x)
                if (InRect(x, y))
                    GridAt(x, y) = -2;
    }
    for (int32_t y = m_iY0; y < m_iY1; ++y)
        for (int32_t x = m_iX0; x < m_iX1; ++x)
            if (GridAt(x, y) == 3)
                AddCandidate(x, y, ProximityClass(x, y));
    return true;
}

// Class 3 is left out because PlaceTileGroups never picks from it; such cells come into play once
// a field nearby moves them to a lower class.
bool cCultivationSystem::StopPlacing() const
{
    return m_iTilesPlaced > kMaxPlaced ||
           (m_Candidates[0].cells.empty() && m_Candidates[1].cells.empty() && m_Candidates[2].cells.empty());
}

// Takes the footprint's cells, moves the open cells around them to their new classes and fills the
// next reserved group. The caller makes sure that the shape fits.
void cCultivationSystem::PlaceGroup(int32_t ax, int32_t ay, int32_t type, int32_t variant)
{
    const int32_t cells = FootprintCellCount(type);
    for (int32_t i = 0; i < cells; ++i)
    {
        int32_t dx, dy;
        FootprintCell(type, variant, i, dx, dy);
        const int32_t x = ax + dx, y = ay + dy;
        if (!IsOpen(x, y))
            continue;
        // The order matters: RemoveCandidate finds the list through the grid value that the next
        // line replaces.
        RemoveCandidate(x, y);
        GridAt(x, y) = -1;
        const auto refresh = [&](int32_t nx, int32_t ny) {
            if (!IsOpen(nx, ny))
                return;
            const int32_t cls = ProximityClass(nx, ny);
            if (cls != GridAt(nx, ny))
            {
                RemoveCandidate(nx, ny);
                AddCandidate(nx, ny, cls);
            }
        };
        for (const sOffset& o : kNeighbours)
            refresh(x + o.dx, y + o.dy);
        for (const sOffset& o : kRing)
            refresh(x + o.dx, y + o.dy);
    }
    if (m_iNewGroupCount < int32_t(m_NewGroups.size()))
    {
        cCultivationTileGroup& g = m_NewGroups[size_t(m_iNewGroupCount++)];
        // Type and variant share one byte, the type in the upper four bits: type 3, variant 2 is
        // stored as 50.
        g.m_uShape = uint8_t((type << 4) | variant);
        g.m_iX = ax, g.m_iY = ay;
        // The top two bits get a random 0, 1 or 2, so the state starts as 0, 64 or 128.
        g.m_uState = uint8_t((CrtRand() % 3) << 6);
    }
    m_iTilesPlaced += cells;
}

// Grows the fields outwards, one group per round. A draw picks the preferred proximity class, a
// second picks a cell from that list, and a third picks the footprint, which shrinks until it
// fits. Each placed group changes the lists for the next round.
void cCultivationSystem::PlaceTileGroups()
{
    m_iTilesPlaced = 0;
    const cCultivationTuning& t = g_CultivationTuning;
    for (int32_t iteration = 0; iteration < kMaxIterations && !StopPlacing(); ++iteration)
    {
        const auto empty = [&](int32_t c) { return m_Candidates[c].cells.empty(); };
        const auto inRange = [](const int32_t range[2], int32_t r) { return r >= range[0] && r <= range[1]; };
        int32_t r = g_randomGenerator.Range(t.m_iGroupChanceMin, t.m_iGroupChanceMax);
        // Each range falls back to the other classes when its own list is empty. A draw that hits
        // no range stays at class 0, and if that list is empty the round passes without a group.
        int32_t cls = 0;
        if (inRange(t.m_GroupChance[0], r))
            cls = !empty(0) ? 0 : !empty(1) ? 1 : 2;
        else if (inRange(t.m_GroupChance[1], r))
            cls = !empty(1) ? 1 : !empty(0) ? 0 : 2;
        else if (inRange(t.m_GroupChance[2], r))
            cls = !empty(2) ? 2 : !empty(1) ? 1 : 0;
        std::vector<int32_t>& list = m_Candidates[cls].cells;
        if (list.empty())
            continue;
        const int32_t pick = list.size() > 1 ? g_randomGenerator.Next(int32_t(list.size()) - 1) : 0;
        const int32_t cell = list[size_t(pick)];
        // Undoes y * width + x: on a grid 200 wide, cell 1005 is (5, 5).
        const int32_t cx = cell % m_iGridWidth, cy = cell / m_iGridWidth;
        r = g_randomGenerator.Range(t.m_iFootprintChanceMin, t.m_iFootprintChanceMax);
        int32_t type = 0;
        for (int32_t f = 0; f < 5; ++f)
            if (inRange(t.m_FootprintChance[f], r))
            {
                type = f;
                break;
            }
        // Tries all four variants of a type and then the next smaller type. A 3x3 that fits
        // nowhere becomes a 3x2, then a 2x2, then a 1x2.
        for (; type >= 1; --type)
        {
            int32_t fits[4], n = 0;
            for (int32_t v = 0; v < 4; ++v)
            {
                bool ok = true;
                for (int32_t i = 0; ok && i < FootprintCellCount(type); ++i)
                {
                    int32_t dx, dy;
                    FootprintCell(type, v, i, dx, dy);
                    ok = IsOpen(cx + dx, cy + dy);
                }
                if (ok)
                    fits[n++] = v;
            }
            if (n > 0)
            {
                if (n > 1)
                    g_randomGenerator.Shuffle(fits, n);
                PlaceGroup(cx, cy, type, fits[0]);
                break;
            }
        }
        // Reached with type 0 only when nothing larger fitted or a single tile was drawn. No test
        // is needed, as the picked cell is itself open.
        if (type == 0)
            PlaceGroup(cx, cy, 0, 0);
    }
}

// Turns the placed groups into the parcel's record. The parcel and its kinds come from m_Applying,
// which ApplyParcelKind must have filled. Nothing is made without a group or when the parcel
// already has a record.
void cCultivationSystem::CreateParcelCultivation()
{
    const cParcelKindEntry& e = m_Applying;
    if (m_iNewGroupCount <= 0 || GetParcelCultivation(e.m_iParcelID))
        return;
    auto record = std::make_unique<cParcelCultivation>();
    record->m_Entry = {e.m_iParcelID, e.m_iPreviousKind, e.m_iKind, 0, 0};
    // Cuts off the reserved groups that were not used before the vector is handed over.
    m_NewGroups.resize(size_t(m_iNewGroupCount));
    record->m_Groups = std::move(m_NewGroups);
    m_NewGroups.clear();
    record->m_iTotalTiles = m_iTilesPlaced;
    record->m_iStartValue = e.m_iValue;
    // The plain pointer stays valid after the move, since only the ownership changes hands and not
    // the object's address.
    cParcelCultivation* made = record.get();
    m_Records.push_back(std::move(record));
    // A parcel that goes from kind -1 to kind 0 or 1 gets its record without a main or port
    // building here.
    if (!(e.m_iPreviousKind == -1 && (e.m_iKind == 0 || e.m_iKind == 1)))
    {
        made->RebuildMainBuilding();
        made->BuildPortBuilding();
    }
}

// Reacts to a change of a parcel's kind. With a record, it updates the kinds and chooses which
// reduction runs next; without one, it generates the fields and makes the record.
void cCultivationSystem::ApplyParcelKind(int32_t parcel, int32_t previousKind, int32_t kind, int32_t value,
                                         bool razed)
{
    if (cParcelCultivation* r = GetParcelCultivation(parcel))
    {
        // An unchanged kind needs no work, apart from a castle, whose buildings are refreshed. A
        // repeated -1 is let through.
        if (previousKind == kind && kind != -1)
        {
            if (kind == cServerResourceParcel::KIND_CASTLE)
                r->RefreshBuildings();
            return;
        }
        const int32_t before = r->m_Entry.m_iKind;
        r->m_Entry.m_iPreviousKind = previousKind;
        r->m_Entry.m_iKind = kind;
        r->m_iRecordedStage = 0;
        // Coming from -1, the parcel takes the new kind and keeps its flags and tick counter.
        if (previousKind == -1)
            return;
        using F = cParcelCultivation;
        cServerResourceParcel* p = r->GetParcel();
        const bool owned = p && p->GetOwnerPlayerID() != -1;
        // Razing is tested first and so overrides the choice by owner and kind below.
        if (razed)
        {
            r->RefreshBuildings();
            r->m_uFlags &= ~uint32_t(F::FLAG_RUNNING | F::FLAG_PREPARED | F::FLAG_KIND_REDUCTION | F::FLAG_STOPPED);
            r->m_uFlags |= F::FLAG_RAZED;
        }
        else if (owned && kind != 0 && kind != 1)
        {
            r->RefreshBuildings();
            r->m_uFlags &=
                ~uint32_t(F::FLAG_RUNNING | F::FLAG_PREPARED | F::FLAG_NO_VASSAL_REDUCTION | F::FLAG_STOPPED);
            // A change from kind 2 to 3 starts the kind reduction; one from 0 or 1 to 3 only
            // clears the flags.
            if (!(previousKind == 0 || previousKind == 1))
                r->m_uFlags |= F::FLAG_KIND_REDUCTION;
        }
        else if (owned)
        {
            r->RefreshBuildings();
            r->m_uFlags &= ~uint32_t(F::FLAG_RUNNING | F::FLAG_PREPARED | F::FLAG_KIND_REDUCTION);
            r->m_uFlags |= F::FLAG_NO_VASSAL_REDUCTION;
        }
        else
        {
            r->m_uFlags &= ~uint32_t(F::FLAG_RUNNING | F::FLAG_PREPARED | F::FLAG_KIND_REDUCTION | F::FLAG_STOPPED);
            r->m_uFlags |= F::FLAG_NO_VASSAL_REDUCTION;
        }
        (void)before;
        // The ticks counted under the old kind must not shorten the first wait under the new
        // flags.
        r->m_iTickCounter = 0;
        return;
    }
    if (previousKind == kind && kind != -1)
        return;
    auto* map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    const cParcelRegion* region = gGame.GetParcelRegion(parcel);
    cBorderRect rect;
    if (!map || !region || !map->GetBorderSystem().GetParcelRect(parcel, rect) || rect.IsEmpty())
        return;
    // Filled before the grid work because CreateParcelCultivation takes no arguments and reads it
    // at the end.
    m_Applying = {parcel, previousKind, kind, value, uint8_t(razed)};
    // The border rectangle includes its last tile, while PrepareGrid excludes the end: 10 to 14
    // becomes 10 to 15, five columns.
    if (!PrepareGrid(*region, parcel, rect.minX, rect.minY, rect.maxX + 1, rect.maxY + 1))
        return;
    if (m_iCultivableCells <= 0)
        return;
    PlaceTileGroups();
    CreateParcelCultivation();
}

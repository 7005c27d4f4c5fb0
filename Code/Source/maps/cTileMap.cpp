/*
 * Stores the tile array and derives from it the tile centres, the wrap-around neighbour steps and
 * the two movement grids. Create allocates the tiles and hands them to Reset, which blanks them
 * and reallocates the grids, so costs must be built again afterwards. Neither refreshes the
 * neighbour steps: UpdateTileCenters or ComputeNeighbourOffsets has to run after a change of size,
 * before any neighbour is asked for. A flag records whether the stored centres fit the current
 * tile size, which lets UpdateTileCenters skip rewriting them.
 */
#include "maps/cTileMap.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
constexpr int32_t kShallowWaterLayer = 7;
constexpr int32_t kTileMapDeepWaterLayer = 8;
}

void cMoveGrid::Free()
{
    bytes.reset();
    width = 0;
    height = 0;
    size = 0;
}

bool cMoveGrid::Allocate(int32_t w, int32_t h)
{
    Free();
    const uint32_t n = uint32_t(w) * uint32_t(h);
    // The trailing parentheses zero the bytes, and nothrow turns a failed allocation into the null
    // tested below; Free has already left the grid empty for that case.
    bytes.reset(new (std::nothrow) uint8_t[n]());
    if (!bytes)
        return false;
    width = w;
    height = h;
    size = n;
    return true;
}

void cTileMap::Init()
{
    m_iWidth = 0;
    m_iHeight = 0;
    m_pTiles.reset();
    m_pDeepOcean = m_pDeepRiver = m_pShallowWater = nullptr;
    m_ShipGrid.Free();
    m_ArmyGrid.Free();
    for (int32_t& n : m_iNeighbour)
        n = 0;
    m_bCentresSet = false;
    SetTileSize(4.0f, 4.0f);
}

// Stored centres are not moved here; a changed size only marks them stale until the next
// UpdateTileCenters. Neither size may be 0, because the reciprocals are taken at once.
void cTileMap::SetTileSize(float x, float y)
{
    if (x != m_fTileSizeX || y != m_fTileSizeY)
        m_bCentresSet = false;
    m_fTileSizeX = x;
    m_fTileSizeY = y;
    m_fRecipTileSizeX = 1.0f / x;
    m_fRecipTileSizeY = 1.0f / y;
}

bool cTileMap::Create(int32_t width, int32_t height, bool bSetCentres)
{
    if (width < 1 || height < 1)
    {
        Free();
        return false;
    }
    // An array of the right size is kept and only blanked again by Reset. On a failed allocation
    // Free has already set width and height to 0, so the grid stays consistently empty.
    if (width != m_iWidth || height != m_iHeight || !m_pTiles)
    {
        Free();
        const size_t count = size_t(width) * size_t(height);
        // The new records hold indeterminate values until Reset fills them.
        m_pTiles.reset(new (std::nothrow) cMapTile[count]);
        if (!m_pTiles)
            return false;
    }
    m_iWidth = width;
    m_iHeight = height;
    // Must follow the two assignments above, since Reset takes its tile count and grid sizes from
    // them.
    Reset(bSetCentres);
    return true;
}

// Overlay graphics start at 0, not at the -1 that ClearTileGraphics leaves; it is the overlay
// value 0 that marks a page as empty.
void cTileMap::MakeBlankTile(cMapTile& tile)
{
    tile.macroWidth = tile.macroHeight = tile.macroColumn = tile.macroRow = 0;
    for (uint16_t& g : tile.layerGraphic)
        g = kNoLayerGraphic;
    tile.x = tile.y = tile.z = 0.0f;
    for (int32_t p = 0; p < kOverlayPages; ++p)
    {
        tile.overlayGraphic[p] = 0;
        tile.overlayValue[p] = 0;
    }
    tile.usedLayers = 0;
    tile.flags = 0;
    tile.battleTerrain = 0;
}

// Walks the records in storage order, so the tile pointer just steps by one. An empty grid makes
// no calls.
template <class tSet>
void cTileMap::ForEachTileCentre(tSet&& set)
{
    // Each column's world x once (the same expression SetTileCenter uses).
    std::vector<float> columns(size_t(std::max(m_iWidth, 0)));
    for (int32_t x = 0; x < m_iWidth; ++x)
        columns[size_t(x)] = (float(x) + 0.5f) * m_fTileSizeX;
    cMapTile* t = m_pTiles.get();
    for (int32_t y = 0; y < m_iHeight; ++y)
    {
        const float wy = (float(y) + 0.5f) * m_fTileSizeY;
        for (int32_t x = 0; x < m_iWidth; ++x, ++t)
            set(*t, columns[size_t(x)], wy);
    }
}

void cTileMap::Reset(bool bSetCentres)
{
    cMapTile blank;
    MakeBlankTile(blank);
    if (bSetCentres)
        ForEachTileCentre([&blank](cMapTile& t, float x, float y) {
            t = blank;
            t.x = x;
            t.y = y;
        });
    else
        std::fill(m_pTiles.get(), m_pTiles.get() + GetTileCount(), blank);
    // Blank tiles have x and y 0, so without bSetCentres the flag must drop or UpdateTileCenters
    // would leave them there.
    m_bCentresSet = bSetCentres && m_pTiles;
    m_ShipGrid.Allocate(m_iWidth, m_iHeight);
    m_ArmyGrid.Allocate(m_iWidth, m_iHeight);
}

void cTileMap::Free()
{
    m_bCentresSet = false;
    m_pTiles.reset();
    m_iWidth = 0;
    m_iHeight = 0;
    m_ShipGrid.Free();
    m_ArmyGrid.Free();
    // The materials belong to the renderer's material cache; dropping the references
    // is all the grid does.
    m_pDeepOcean = m_pDeepRiver = m_pShallowWater = nullptr;
}

void cTileMap::GetTileCenter(int32_t x, int32_t y, float& wx, float& wy, float& wz) const
{
    const cMapTile& t = GetTile(x, y);
    wx = t.x;
    wy = t.y;
    wz = t.z;
}

// With tiles 4 wide, column 3 spans 12 to 16 and its centre is 14.
void cTileMap::SetTileCenter(int32_t x, int32_t y)
{
    cMapTile& t = GetTile(x, y);
    t.x = (float(x) + 0.5f) * m_fTileSizeX;
    t.y = (float(y) + 0.5f) * m_fTileSizeY;
}

void cTileMap::SetAllTileCenters()
{
    ForEachTileCentre([](cMapTile& t, float x, float y) {
        t.x = x;
        t.y = y;
    });
    m_bCentresSet = m_pTiles != nullptr;
}

void cTileMap::UpdateTileCenters()
{
    if (!m_bCentresSet)
        SetAllTileCenters();
    // Runs even when the centres were skipped: Create may have set them for a new size while the
    // neighbour steps still belong to the old one.
    ComputeNeighbourOffsets();
}

// Clamps where GetNeighbour wraps: with tiles of 4 and width 10, x = 14 gives column 3, x = 100
// gives 9 and x = -5 gives 0.
void cTileMap::WorldToTile(float x, float y, int32_t& tx, int32_t& ty) const
{
    tx = ClampTileCoordinate(x * m_fRecipTileSizeX, m_iWidth);
    ty = ClampTileCoordinate(y * m_fRecipTileSizeY, m_iHeight);
}

bool cTileMap::IsWaterTile(int32_t x, int32_t y) const
{
    const uint16_t used = GetTile(x, y).usedLayers;
    return (used & ((1u << kShallowWaterLayer) | (1u << kTileMapDeepWaterLayer))) != 0;
}

// The stored -1 for no graphic comes out as 0xFFFF.
uint16_t cTileMap::GetOverlayGraphic(int32_t x, int32_t y, int32_t page) const
{
    return uint16_t(GetTile(x, y).overlayGraphic[page]);
}

void cTileMap::SetOverlayGraphic(int32_t x, int32_t y, int32_t page, uint16_t graphic)
{
    GetTile(x, y).overlayGraphic[page] = int16_t(graphic);
}

int32_t cTileMap::GetOverlayTilesetAt(int32_t index, int32_t page) const
{
    return int32_t(m_pTiles[index].overlayValue[page]) - 1;
}

int32_t cTileMap::GetOverlayTileset(int32_t x, int32_t y, int32_t page) const
{
    return GetOverlayTilesetAt(x + y * m_iWidth, page);
}

void cTileMap::SetOverlayTileset(int32_t x, int32_t y, int32_t page, int32_t value)
{
    SetOverlayTilesetAt(x + y * m_iWidth, page, value);
}

// The used layers and flags stay too, so the tile keeps its terrain and loses only its chosen
// graphics.
void cTileMap::ClearTileGraphics(int32_t index)
{
    if (index < 0 || index >= GetTileCount())
        return;
    cMapTile& t = m_pTiles[index];
    t.macroWidth = t.macroHeight = t.macroColumn = t.macroRow = 0;
    for (uint16_t& g : t.layerGraphic)
        g = kNoLayerGraphic;
    for (int16_t& g : t.overlayGraphic)
        g = -1;
}

// Stores positive index distances that GetNeighbour adds or subtracts, so opposite directions
// share an entry. A grid 4 wide and 3 high gives 8, 3, 7, 9, 5, 5, 7, 11.
void cTileMap::ComputeNeighbourOffsets()
{
    const int32_t w = m_iWidth;
    const int32_t h = m_iHeight;
    m_iNeighbour[0] = w * (h - 1);
    m_iNeighbour[1] = w - 1;
    m_iNeighbour[2] = 2 * w - 1;
    m_iNeighbour[3] = w * (h - 1) + 1;
    m_iNeighbour[4] = w * (h - 2) + 1;
    m_iNeighbour[5] = w + 1;
    m_iNeighbour[6] = w * (h - 1) - 1;
    m_iNeighbour[7] = w * h - 1;
}

// Finds which edges the tile touches and picks the matching distance. In a 4 x 3 grid, direction 7
// from tile 0 crosses two edges and gives 0 + 11, the last tile; direction 1 from tile 7 crosses
// only the right edge and gives 7 - 7 = 0. The distances must belong to the current size, and the
// width must not be 0.
int32_t cTileMap::GetNeighbour(int32_t index, int32_t direction) const
{
    const int32_t w = m_iWidth;
    const int32_t* c = m_iNeighbour;
    const bool top = index < w;
    const bool bottom = index >= c[0];
    const int32_t column = index % w;
    const bool left = column == 0;
    const bool right = column == w - 1;
    switch (direction)
    {
    case 0:
        return top ? index + c[0] : index - w;
    case 1:
        if (top)
            return right ? index + c[4] : index + c[3];
        return right ? index - c[2] : index - c[1];
    case 2:
        return right ? index - c[1] : index + 1;
    case 3:
        if (bottom)
            return right ? index - c[7] : index - c[6];
        // At the right edge the wrapped target is the first tile of the next row, which is simply
        // the next index.
        return right ? index + 1 : index + c[5];
    case 4:
        return bottom ? index - c[0] : index + w;
    case 5:
        if (bottom)
            return left ? index - c[4] : index - c[3];
        return left ? index + c[2] : index + c[1];
    case 6:
        return left ? index + c[1] : index - 1;
    case 7:
        if (top)
            return left ? index + c[7] : index + c[6];
        return left ? index - 1 : index - c[5];
    default:
        return index;
    }
}

void cTileMap::GetNeighbours(int32_t index, int32_t (&neighbours)[8]) const
{
    const int32_t w = m_iWidth;
    const int32_t column = index % w;
    // m_iNeighbour[0] is the index of the first tile in the bottom row, so this too relies on
    // up-to-date distances.
    if (index < w || index >= m_iNeighbour[0] || column == 0 || column == w - 1)
    {
        for (int32_t d = 0; d < 8; ++d)
            neighbours[d] = GetNeighbour(index, d);
        return;
    }
    // Off the edges no step wraps.
    neighbours[0] = index - w;
    neighbours[1] = index - w + 1;
    neighbours[2] = index + 1;
    neighbours[3] = index + w + 1;
    neighbours[4] = index + w;
    neighbours[5] = index + w - 1;
    neighbours[6] = index - 1;
    neighbours[7] = index - w - 1;
}

void cTileMap::BuildMoveGrid(bool bArmy, const int8_t* pCosts, int32_t iCostCount, uint16_t uFlagMask,
                             uint8_t uMaskValue, bool bBlockedBorder)
{
    const sMoveGridBuild build{bArmy, pCosts, iCostCount, uFlagMask, uMaskValue};
    BuildMoveGrids(&build, 1, bBlockedBorder);
}

// Uses at most the first two builds and drops those whose grid has no bytes. Each remaining build
// gets a cost table by layer, then one pass over the tiles writes every grid. The bytes are
// indexed by tile number, which fits because Reset allocates the grids at the tile array's size.
void cTileMap::BuildMoveGrids(const sMoveGridBuild* pBuilds, int32_t iCount, bool bBlockedBorder,
                              const sFlagUpdate* pFlags)
{
    if (!m_pTiles)
        return;
    // Per grid: its bytes, and the cost of each deciding layer (entry 0: none).
    struct sGrid
    {
        uint8_t* bytes;
        uint16_t mask;
        uint8_t maskValue;
        uint8_t byLayer[kTileLayers + 1];
    } grids[2];
    int32_t n = 0;
    for (int32_t g = 0; g < std::min(iCount, 2); ++g)
    {
        const sMoveGridBuild& b = pBuilds[g];
        uint8_t* bytes = (b.bArmy ? m_ArmyGrid : m_ShipGrid).bytes.get();
        if (!bytes)
            continue;
        sGrid& grid = grids[n++];
        grid.bytes = bytes;
        grid.mask = b.uFlagMask;
        grid.maskValue = b.uMaskValue;
        // Entries are shifted by one so that layer -1, no used layer, lands on a blocked entry
        // without a separate test.
        grid.byLayer[0] = kMoveBlocked;
        // Costs are signed in the table and unsigned in the grid, so a cost of -1 becomes 255,
        // blocked.
        for (int32_t layer = 0; layer < kTileLayers; ++layer)
            grid.byLayer[layer + 1] =
                layer < b.iCostCount && b.pCosts ? uint8_t(b.pCosts[layer]) : kMoveBlocked;
    }
    const int32_t count = GetTileCount();
    for (int32_t i = 0; i < count; ++i)
    {
        cMapTile& t = m_pTiles[i];
        // Has to come before the flag tests below, which then see the updated bits. Apply goes by
        // the highest used layer, while the cost goes by the lowest unless there is water: with
        // layers 1 and 3 used, the flags follow 3 and the cost follows 1.
        if (pFlags)
            pFlags->Apply(t);
        // The deciding layer: deep water, else shallow water, else the lowest used
        // layer. A tile without any used layer is not terrain anyone can enter.
        int32_t layer = -1;
        if (t.usedLayers & (1u << kTileMapDeepWaterLayer))
            layer = kTileMapDeepWaterLayer;
        else if (t.usedLayers & (1u << kShallowWaterLayer))
            layer = kShallowWaterLayer;
        else if (t.usedLayers)
            layer = __builtin_ctz(uint32_t(t.usedLayers));
        const bool blocked = t.flags & TILE_FLAG_BLOCK;
        for (int32_t g = 0; g < n; ++g)
        {
            const sGrid& grid = grids[g];
            // The block flag wins over the mask, and the mask over the layer, so a masked tile
            // gets the mask value even in deep water.
            grid.bytes[i] = blocked ? kMoveBlocked : t.flags & grid.mask ? grid.maskValue : grid.byLayer[layer + 1];
        }
    }
    if (!bBlockedBorder)
        return;
    // Done after the pass because it overwrites costs already written. In a 4 x 3 grid only tiles
    // 5 and 6 keep theirs.
    const int32_t w = m_iWidth;
    const int32_t h = m_iHeight;
    for (int32_t g = 0; g < n; ++g)
    {
        uint8_t* bytes = grids[g].bytes;
        std::fill(bytes, bytes + w, kMoveBlocked);
        std::fill(bytes + (h - 1) * w, bytes + h * w, kMoveBlocked);
        for (int32_t y = 0; y < h; ++y)
        {
            bytes[y * w] = kMoveBlocked;
            bytes[y * w + w - 1] = kMoveBlocked;
        }
    }
}

bool cTileMap::InitWaterMaterials(cBaseMap* pMap)
{
    CreateWaterMaterials(pMap);
    return true;
}

cMaterial* cTileMap::CreateWaterMaterials(cBaseMap*)
{
    return m_pShallowWater;
}

// Codes run clockwise from 0 for smaller y, as in GetNeighbour. A straight direction is chosen
// when half the longer distance, rounded down, reaches the shorter one: a step of (1, 2) gives 4,
// while (1, 1) and (2, 3) give the diagonal 3.
int32_t Direction8(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Without this test equal points would pass the next comparison as 0 >= 0 and come out as 4.
    if (x1 == x2 && y1 == y2)
        return kDirectionSame;
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = std::abs(y2 - y1);
    if (dy / 2 >= dx)
        return y2 < y1 ? 0 : 4;
    if (dx / 2 >= dy)
        return x2 < x1 ? 6 : 2;
    if (x2 < x1)
        return y2 < y1 ? 7 : 5;
    return y2 < y1 ? 1 : 3;
}

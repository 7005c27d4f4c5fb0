/*
 * Keeps a map's tile grid and what is derived from it: terrain flags, movement grids, ground
 * patches, tile ids, saved camera views and the binary map record. A load reads the header, makes
 * blank grids, decodes the tiles, matches them, and builds flags and movement grids before the
 * patches, during whose build the rivers are read from the same stream. Building from a server
 * combat map follows the same steps with the tiles taken from that record. The movement grids are
 * freed and rebuilt under m_MoveGridGate. The camera functions swap axes, because the camera keeps
 * map y first and map x last.
 */
#include "maps/cBaseMap.h"

#include "scenario/cScriptImplementation.h"

#include <cstdlib>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "client/cClientObjectList.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/cFileLoader.h"
#include "maps/cMapList.h"
#include "maps/cTileset.h"
#include "resource/cServerCombatMap.h"
#include "shell/util_Game.h"
#include "render/cBillboardSprite.h"
#include "render/cCamera.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kBaseMapDeepWaterLayer = 8;
// Skipped when a version 0 record is read, so that the camera values after it are found.
constexpr int32_t kDroppedOldBytes = 60;
constexpr uint16_t kOverlayRoadPage = 6;
constexpr uint16_t kOverlayRiverPage = 5;
// 4 bytes of flags, 4 of elevation, 2 of used layers, 2 of tile id and 1 of battle terrain make
// 13. The older record has one byte for the used layers, which makes 12.
constexpr int32_t kTileRecordBytes = 13;     // base version 3 and later
constexpr int32_t kOldTileRecordBytes = 12;  // base versions 0 to 2
// The heights in ResetViewRect are given for a screen this high and scaled to the real one.
constexpr int32_t kDesignHeight = 600;
constexpr int32_t kCostTableLength = 256;
constexpr uint16_t kArmyRoadMask = 0x0808;
constexpr int32_t kMaxBitmapBackups = 1000;

// Steps to the eight neighbours, starting at y - 1 and turning towards x + 1: index 2 is (1, 0),
// index 4 is (0, 1). The two tables are read with the same index and must stay in step.
const int32_t kBaseMapStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int32_t kBaseMapStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Null when there is no current scene, so callers have to test the result.
cCamera* SceneCamera()
{
    Scene* pScene = gGraphics.getCurrentScene();
    return pScene ? pScene->GetCamera() : nullptr;
}

float Lerp(float t, float a, float b)
{
    return (1.0f - t) * a + t * b;
}

bool ReadFloats(cByteReader& in, float* v, int n)
{
    for (int i = 0; i < n; ++i)
        in.ReadF32(v[i]);
    return !in.Failed();
}

void WriteFloats(cByteWriter& out, const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        out.WriteF32(v[i]);
}
}

cBaseMap::cBaseMap()
{
    m_PatchGrid.SetOwnerMap(this);
    m_TileMap.Init();
    // The bounds start inside out, so IsPointInBounds answers false until ComputeWorldBounds has
    // run.
    m_fMinX = FLT_MAX;
    m_fMaxX = -FLT_MAX;
    m_fMinY = FLT_MAX;
    m_fMaxY = -FLT_MAX;
}

cBaseMap::~cBaseMap() = default;

// Reads the rivers from wherever m_pRiverStream stands, and does nothing outside a load, when that
// pointer is null. A failure can't be returned from here; it is left in m_bRiverReadFailed, which
// the loading functions check after the patch build. The patch count assumes 8 tiles to a patch
// side: 64 tiles give 8 patches.
void cBaseMap::PostTerrainPatch()
{
    if (HasRiverData() && m_pRiverStream && !m_PatchGrid.ReadRivers(*m_pRiverStream, GetWidthInTiles() / 8))
        m_bRiverReadFailed = true;
}

// The result is that of the ground patches alone. CallbackRan tells whether the build has already
// run PostTerrainPatch; the test keeps the river block from being read twice from a stream that
// has moved on.
bool cBaseMap::BuildPatchGrid(int32_t patchesPerSide)
{
    const bool ok = m_PatchGrid.Build(gGraphics.getCurrentScene(), patchesPerSide, this, this);
    // The rivers belong to the map record whether or not the ground can be drawn.
    if (!m_PatchGrid.CallbackRan())
        PostTerrainPatch();
    return ok;
}

bool cBaseMap::initialize()
{
    SetViewRectToScreen();
    m_pObjectList = std::make_unique<cClientObjectList>();
    m_pLateObjectList = std::make_unique<cClientObjectList>();
    return true;
}

void cBaseMap::cleanup()
{
    FreeGrids();
    m_pObjectList.reset();
    m_pLateObjectList.reset();
}

// Any index but 0 and 1 gives null, and so do both lists before initialize and after cleanup.
cClientObjectList* cBaseMap::GetClientObjectList(int32_t which) const
{
    return which == 0 ? m_pObjectList.get() : which == 1 ? m_pLateObjectList.get() : nullptr;
}

// The base map makes no id grid. Load ignores the false; without a grid SetTileId does nothing and
// GetTileId answers 0.
bool cBaseMap::CreateTileIdGrid(int32_t, int32_t, bool)
{
    return false;
}

// A grid of the same size is kept and zeroed. Otherwise the old grid is freed before the new size
// is looked at, so a size below 1 or a failed allocation leaves the map without one.
bool cBaseMap::AllocateTileIdGrid(int32_t columns, int32_t rows)
{
    const int32_t count = columns * rows;
    if (m_pTileIds && columns == m_iTileIdColumns && rows == m_iTileIdRows)
    {
        std::fill(m_pTileIds.get(), m_pTileIds.get() + count, uint16_t(0));
        return true;
    }
    FreeTileIdGrid();
    if (columns < 1 || rows < 1)
        return false;
    m_pTileIds.reset(new (std::nothrow) uint16_t[size_t(count)]());
    if (!m_pTileIds)
        return false;
    m_iTileIdColumns = columns;
    m_iTileIdRows = rows;
    m_iTileIdCount = count;
    return true;
}

void cBaseMap::FreeTileIdGrid()
{
    m_pTileIds.reset();
    m_iTileIdRows = m_iTileIdColumns = m_iTileIdCount = 0;
}

uint16_t cBaseMap::GetTileId(int32_t x, int32_t y) const
{
    // y has no upper test of its own, because a row past the end gives an index of at least
    // m_iTileIdCount. x needs one: with 4 columns, (5, 0) would be index 5, which is tile (1, 1).
    const int32_t i = x + y * m_iTileIdColumns;
    if (!m_pTileIds || x < 0 || y < 0 || x >= m_iTileIdColumns || i >= m_iTileIdCount)
        return 0;
    return m_pTileIds[size_t(i)];
}

void cBaseMap::SetTileId(int32_t x, int32_t y, uint16_t id)
{
    const int32_t i = x + y * m_iTileIdColumns;
    if (!m_pTileIds || x < 0 || y < 0 || x >= m_iTileIdColumns || i >= m_iTileIdCount)
        return;
    m_pTileIds[size_t(i)] = id;
}

bool cBaseMap::CreateTileMap(int32_t width, int32_t height)
{
    Clear();
    // This takes and releases m_MoveGridGate itself, so it has to come before the lock below; the
    // mutex isn't recursive, and a second lock on the same thread could hang.
    FreeMoveGrids();
    std::unique_lock<std::shared_mutex> gate(m_MoveGridGate);
    // The tile size first, so that the blank tiles get their centres as they are made.
    ApplyTileSizeToGrid();
    if (!m_TileMap.Create(width, height, true))
    {
        m_bCreated = false;
        return false;
    }
    m_TileMap.UpdateTileCenters();
    m_iWidth = width;
    m_iHeight = height;
    m_bCreated = true;
    return true;
}

void cBaseMap::ApplyTileSizeToGrid()
{
    m_TileMap.SetTileSize(m_fTileSizeX, m_fTileSizeY);
}

void cBaseMap::ClearBase()
{
    // The patch lists are emptied first, so that they don't go on naming objects the loop below
    // deletes.
    ClearPatchObjectLists();
    for (cClientObjectList* pList : {m_pObjectList.get(), m_pLateObjectList.get()})
        if (pList)
            pList->DeleteAll();
}

void cBaseMap::Clear()
{
    ClearBase();
}

void cBaseMap::FreeMoveGrids()
{
    std::unique_lock<std::shared_mutex> gate(m_MoveGridGate);
    m_TileMap.GetShipGrid().Free();
    m_TileMap.GetArmyGrid().Free();
}

void cBaseMap::FreeGrids()
{
    {
        // The block ends the lock before Clear deletes the client objects, so readers of the
        // movement grids don't wait for that.
        std::unique_lock<std::shared_mutex> gate(m_MoveGridGate);
        m_TileMap.Free();
    }
    Clear();
    m_PatchGrid.Clear();
    FreeTileIdGrid();
}

// The size reaches the tile map through ApplyTileSizeToGrid, which CreateTileMap calls, so set it
// before the grid is made. Until then GetTileSize answers the new size and GetTileSizeX the one
// the grid has.
void cBaseMap::SetTileSize(float x, float y)
{
    m_fTileSizeX = x;
    m_fTileSizeY = y;
}

// ---------------------------------------------------------------------------
// Tile queries

int32_t cBaseMap::GetWidthInTiles() const
{
    return m_TileMap.HasTiles() ? m_TileMap.GetWidth() : -1;
}

int32_t cBaseMap::GetHeightInTiles() const
{
    return m_TileMap.HasTiles() ? m_TileMap.GetHeight() : -1;
}

// The coordinates aren't checked: at width 64, (64, 0) gives 64, which is the index of tile (0,
// 1).
int32_t cBaseMap::GetTileIndex(int32_t x, int32_t y) const
{
    return m_TileMap.HasTiles() ? x + y * m_TileMap.GetWidth() : -1;
}

// The reverse of GetTileIndex: at width 64, index 130 gives x 2 and y 2. The index itself isn't
// checked; true means just that the map has tiles.
bool cBaseMap::GetTileCoords(int32_t index, int32_t& x, int32_t& y) const
{
    if (!m_TileMap.HasTiles())
        return false;
    const uint32_t w = uint32_t(m_TileMap.GetWidth());
    x = int32_t(uint32_t(index) % w);
    y = int32_t(uint32_t(index) / w);
    return true;
}

bool cBaseMap::IsValidTile(int32_t x, int32_t y) const
{
    return x >= 0 && x < m_TileMap.GetWidth() && y >= 0 && y < m_TileMap.GetHeight();
}

// As an unsigned number -1 becomes 4294967295, so one comparison catches both ends of the range.
// The accessors below rely on this test before they touch a tile.
bool cBaseMap::ContainsTile(int32_t x, int32_t y) const
{
    return m_TileMap.HasTiles() && uint32_t(x) < uint32_t(m_TileMap.GetWidth()) &&
           uint32_t(y) < uint32_t(m_TileMap.GetHeight());
}

bool cBaseMap::IsSize(int32_t width, int32_t height) const
{
    return m_bCreated && m_TileMap.GetWidth() == width && m_TileMap.GetHeight() == height;
}

void cBaseMap::ClampTileRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
{
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > m_TileMap.GetWidth() - 1)
        x1 = m_TileMap.GetWidth() - 1;
    if (y1 > m_TileMap.GetHeight() - 1)
        y1 = m_TileMap.GetHeight() - 1;
}

// The -1 for a tile outside the map has every bit set, so a caller that masks the result must
// check the tile first. TestTileFlags answers false there.
int32_t cBaseMap::GetTileFlags(int32_t x, int32_t y) const
{
    return ContainsTile(x, y) ? m_TileMap.GetTile(x, y).flags : -1;
}

void cBaseMap::SetTileFlags(int32_t x, int32_t y, uint16_t uBits, bool bSet)
{
    if (!ContainsTile(x, y))
        return;
    uint16_t& f = m_TileMap.GetTile(x, y).flags;
    f = bSet ? uint16_t(f | uBits) : uint16_t(f & ~uBits);
}

void cBaseMap::OrTileFlags(int32_t x, int32_t y, uint16_t uBits)
{
    SetTileFlags(x, y, uBits, true);
}

bool cBaseMap::TestTileFlags(int32_t x, int32_t y, uint16_t uBits) const
{
    return ContainsTile(x, y) && (m_TileMap.GetTile(x, y).flags & uBits) != 0;
}

float cBaseMap::GetTileElevation(int32_t x, int32_t y) const
{
    return ContainsTile(x, y) ? m_TileMap.GetTile(x, y).z : 0.0f;
}

void cBaseMap::SetTileElevation(int32_t x, int32_t y, float z)
{
    if (ContainsTile(x, y))
        m_TileMap.GetTile(x, y).z = z;
}

uint8_t cBaseMap::GetTerrainByte(int32_t x, int32_t y) const
{
    return ContainsTile(x, y) ? m_TileMap.GetTile(x, y).battleTerrain : 0;
}

void cBaseMap::SetTerrainByte(int32_t x, int32_t y, uint8_t b)
{
    if (ContainsTile(x, y))
        m_TileMap.GetTile(x, y).battleTerrain = b;
}

// The number of the highest set bit. For used layers 0x0105 (bits 0, 2 and 8) there are 23 leading
// zeros, and 31 - 23 gives 8. Zero is caught first because __builtin_clz has no defined result for
// it.
int32_t cBaseMap::GetTopTileLayer(int32_t x, int32_t y) const
{
    if (!ContainsTile(x, y))
        return -1;
    const uint16_t used = m_TileMap.GetTile(x, y).usedLayers;
    return used ? 31 - __builtin_clz(uint32_t(used)) : -1;
}

bool cBaseMap::IsTileLayerUsed(int32_t x, int32_t y, int32_t layer) const
{
    return ContainsTile(x, y) && layer >= 0 && layer < kTileLayers &&
           (m_TileMap.GetTile(x, y).usedLayers >> layer) & 1;
}

// Looks at the eight neighbours and not at the tile itself. Neighbours outside the map count as
// not using the layer.
bool cBaseMap::IsIsolatedOnLayer8(int32_t x, int32_t y) const
{
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && IsTileLayerUsed(x + dx, y + dy, 8))
                return false;
    return true;
}

// Mode 1 drops the other layers, mode 0 drops those above the painted one, and another value just
// adds it. With layers 1, 3 and 5 in use, painting 3 leaves 3 in mode 1, 1 and 3 in mode 0, and 1,
// 3 and 5 otherwise. The terrain flags depend on the top layer and aren't refreshed here;
// UpdateTileFlagsFromTerrain does that.
void cBaseMap::SetTileLayer(int32_t x, int32_t y, int32_t layer, int32_t iPaintMode)
{
    if (!ContainsTile(x, y) || layer < 0 || layer >= kTileLayers)
        return;
    uint16_t& used = m_TileMap.GetTile(x, y).usedLayers;
    if (iPaintMode == 1)
        used = 0;
    else if (iPaintMode == 0)
    {
        const int32_t top = GetTopTileLayer(x, y);
        for (int32_t n = layer + 1; n <= top; ++n)
            used &= uint16_t(~(1u << n));
    }
    used |= uint16_t(1u << layer);
}

bool cBaseMap::IsWaterTileAt(int32_t x, int32_t y) const
{
    return ContainsTile(x, y) && m_TileMap.IsWaterTile(x, y);
}

// The tile's own layers aren't looked at, neighbours beyond the edge are skipped, and a map
// without tiles counts as clear.
bool cBaseMap::IsClearOfDeepWater(int32_t x, int32_t y) const
{
    if (!m_TileMap.HasTiles())
        return true;
    for (int32_t d = 0; d < 8; ++d)
    {
        const int32_t nx = x + kBaseMapStepX[d];
        const int32_t ny = y + kBaseMapStepY[d];
        if (nx < 0 || ny < 0 || nx >= m_iWidth || ny >= m_iHeight || !ContainsTile(nx, ny))
            continue;
        if (m_TileMap.GetTile(nx, ny).usedLayers & (1u << kBaseMapDeepWaterLayer))
            return false;
    }
    return true;
}

const uint8_t* cBaseMap::GetShipMoveGrid() const
{
    return m_TileMap.HasTiles() ? m_TileMap.GetShipGrid().bytes.get() : nullptr;
}

const uint8_t* cBaseMap::GetArmyMoveGrid() const
{
    return m_TileMap.HasTiles() ? m_TileMap.GetArmyGrid().bytes.get() : nullptr;
}

// A missing grid and a place outside it both read as blocked, so the searches below need no case
// for them. As with the tile ids, y is bounded through the index, here in 64 bits.
uint8_t cBaseMap::GetMoveCost(bool bArmy, int32_t x, int32_t y) const
{
    const cMoveGrid& g = bArmy ? m_TileMap.GetArmyGrid() : m_TileMap.GetShipGrid();
    const int64_t i = int64_t(y) * m_iWidth + x;
    if (!g.bytes || x < 0 || y < 0 || x >= m_iWidth || i >= int64_t(g.size))
        return kMoveBlocked;
    return g.bytes[size_t(i)];
}

// Tries square rings of growing radius. The test on the distances keeps to the border of the
// square, so inner tiles aren't tried twice: radius 2 tries 16 of its 25 tiles. Within a ring the
// order is row by row, so the hit is in the nearest ring but need not be the nearest in a straight
// line. A negative radius finds nothing.
template <class tOk>
bool cBaseMap::FindTileInRings(int32_t x, int32_t y, int32_t iRadius, tOk ok, int32_t& outX, int32_t& outY) const
{
    for (int32_t r = 0; r <= iRadius; ++r)
        for (int32_t ty = y - r; ty <= y + r; ++ty)
            for (int32_t tx = x - r; tx <= x + r; ++tx)
                if ((std::abs(tx - x) == r || std::abs(ty - y) == r) && IsValidTile(tx, ty) && ok(tx, ty))
                {
                    outX = tx, outY = ty;
                    return true;
                }
    return false;
}

bool cBaseMap::FindLandingTileNear(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const
{
    constexpr int32_t kMaxRadius = 20;
    auto landing = [&](int32_t tx, int32_t ty) {
        return GetMoveCost(true, tx, ty) != kMoveBlocked && GetMoveCost(false, tx, ty) != kMoveBlocked;
    };
    // Set beforehand so that a failed search hands back the starting tile.
    outX = x, outY = y;
    return FindTileInRings(x, y, kMaxRadius, landing, outX, outY);
}

bool cBaseMap::FindPassableTileNear(int32_t& x, int32_t& y, int32_t iRings) const
{
    auto passable = [&](int32_t tx, int32_t ty) {
        return (GetTileFlags(tx, ty) & 0x10) && GetMoveCost(true, tx, ty) != kMoveBlocked;
    };
    // The start and the result are the same variables here. That works because FindTileInRings
    // takes its centre by value, and on failure x and y keep their values.
    return FindTileInRings(x, y, iRings, passable, x, y);
}

// Scans the whole map for the least squared distance, kept in 64 bits, among the parcel's tiles
// open to armies. The strict comparison keeps the first tile in row order on a tie. When there is
// no such tile the outputs are left as they were.
bool cBaseMap::FindClosestTileInParcel(int32_t parcel, int32_t x, int32_t y, int32_t& outX, int32_t& outY) const
{
    int64_t best = -1;
    for (int32_t ty = 0; ty < GetHeightInTiles(); ++ty)
        for (int32_t tx = 0; tx < GetWidthInTiles(); ++tx)
        {
            if (GetParcelAtTile(tx, ty) != parcel || GetMoveCost(true, tx, ty) == kMoveBlocked)
                continue;
            const int64_t d = int64_t(tx - x) * (tx - x) + int64_t(ty - y) * (ty - y);
            if (best < 0 || d < best)
            {
                best = d;
                outX = tx, outY = ty;
            }
        }
    return best >= 0;
}

// Takes the first match in row order from a 5x5 block. (x, y) is the low corner of that block, not
// its centre.
bool cBaseMap::FindUsableTileInParcel(int32_t parcel, int32_t x, int32_t y, int32_t& outX, int32_t& outY) const
{
    for (int32_t ty = y; ty < y + 5; ++ty)
        for (int32_t tx = x; tx < x + 5; ++tx)
            if (IsValidTile(tx, ty) && GetParcelAtTile(tx, ty) == parcel && GetMoveCost(true, tx, ty) != kMoveBlocked)
            {
                outX = tx, outY = ty;
                return true;
            }
    return false;
}

int32_t cBaseMap::GetNeighbourTile(int32_t index, int32_t direction) const
{
    return m_TileMap.HasTiles() ? m_TileMap.GetNeighbour(index, direction) : -1;
}

void cBaseMap::GetNeighbourTiles(int32_t index, int32_t (&neighbours)[8]) const
{
    if (m_TileMap.HasTiles())
        m_TileMap.GetNeighbours(index, neighbours);
    else
        std::fill(std::begin(neighbours), std::end(neighbours), -1);
}

int64_t cBaseMap::s_iNeighbourSteps = 0;

// Gives the same answer as GetNeighbourTile; the count is static and so shared by the maps.
int32_t cBaseMap::GetNeighbourTileCounted(int32_t index, int32_t direction)
{
    ++s_iNeighbourSteps;
    return GetNeighbourTile(index, direction);
}

int32_t cBaseMap::GetDirectionBetweenTiles(int32_t a, int32_t b) const
{
    if (!m_TileMap.HasTiles())
        return -1;
    if (a == b)
        return kDirectionSame;
    int32_t x1, y1, x2, y2;
    GetTileCoords(a, x1, y1);
    GetTileCoords(b, x2, y2);
    return Direction8(x1, y1, x2, y2);
}

// For a tile outside the map the tile coordinates themselves come back as the position. The height
// is the interpolated ground at the tile's centre, not the tile's own z, and so agrees with
// GetElevationAtPoint.
void cBaseMap::GetTileWorldPosition(int32_t x, int32_t y, float out[3]) const
{
    if (!ContainsTile(x, y))
    {
        out[0] = float(x), out[1] = float(y), out[2] = 0.0f;
        return;
    }
    const cMapTile& tile = GetTileMap().GetTile(x, y);
    out[0] = tile.x, out[1] = tile.y;
    out[2] = GetElevationAtPoint(out[0], out[1]);
}

void cBaseMap::GetTileSize(float& x, float& y) const
{
    x = m_fTileSizeX;
    y = m_fTileSizeY;
}

int32_t cBaseMap::GetTileSizeX() const
{
    return int32_t(m_TileMap.GetTileSizeX());
}

int32_t cBaseMap::GetTileSizeY() const
{
    return int32_t(m_TileMap.GetTileSizeY());
}

// Vertex (x, y) is the corner shared by tile (x, y) and the tiles before it in x and y. It gets
// the mean of those that exist: 2, 4, 6 and 8 give 5, while at vertex (0, 0) tile (0, 0) alone
// counts.
float cBaseMap::GetVertexElevation(int32_t x, int32_t y) const
{
    float sum = 0.0f;
    int32_t n = 0;
    const int32_t cx[4] = {x, x - 1, x - 1, x};
    const int32_t cy[4] = {y, y, y - 1, y - 1};
    for (int i = 0; i < 4; ++i)
        if (ContainsTile(cx[i], cy[i]))
        {
            sum += m_TileMap.GetTile(cx[i], cy[i]).z;
            ++n;
        }
    return n ? sum / float(n) : 0.0f;
}

float cBaseMap::GetElevationAtPoint(float x, float y) const
{
    if (!m_TileMap.HasTiles())
        return 0.0f;
    int32_t tx, ty;
    m_TileMap.WorldToTile(x, y, tx, ty);
    // The fractions place the point between the four corners of its tile: with size 16 and x = 40,
    // 40 mod 16 is 8, so fx is 0.5. The corners are then blended along x and after that along y.
    // One size serves both axes, which takes the tiles to be square.
    const int32_t s = GetTileSizeX();
    // A tile smaller than one world unit has no whole size to interpolate over.
    const float fx = s > 0 ? std::fmod(x, float(s)) / float(s) : 0.0f;
    const float fy = s > 0 ? std::fmod(y, float(s)) / float(s) : 0.0f;
    const float v00 = GetVertexElevation(tx, ty);
    const float v10 = GetVertexElevation(tx + 1, ty);
    const float v01 = GetVertexElevation(tx, ty + 1);
    const float v11 = GetVertexElevation(tx + 1, ty + 1);
    return Lerp(fy, Lerp(fx, v00, v10), Lerp(fx, v01, v11));
}

// The bounds run through the centres of the corner tiles, so the outer half of an edge tile lies
// outside them. They have to be computed again after the grid or the tile centres change.
void cBaseMap::ComputeWorldBounds()
{
    m_fMinX = FLT_MAX;
    m_fMaxX = -FLT_MAX;
    m_fMinY = FLT_MAX;
    m_fMaxY = -FLT_MAX;
    if (!m_TileMap.HasTiles())
        return;
    const int32_t lx = m_TileMap.GetWidth() - 1;
    const int32_t ly = m_TileMap.GetHeight() - 1;
    const int32_t cx[4] = {0, 0, lx, lx};
    const int32_t cy[4] = {0, ly, 0, ly};
    for (int i = 0; i < 4; ++i)
    {
        const cMapTile& t = m_TileMap.GetTile(cx[i], cy[i]);
        m_fMinX = std::min(m_fMinX, t.x);
        m_fMaxX = std::max(m_fMaxX, t.x);
        m_fMinY = std::min(m_fMinY, t.y);
        m_fMaxY = std::max(m_fMaxY, t.y);
    }
}

bool cBaseMap::IsPointInBounds(float x, float y) const
{
    return m_fMinX <= x && x <= m_fMaxX && m_fMinY <= y && y <= m_fMaxY;
}

// Takes over the tile sets assigned to the kind; the kind itself isn't stored. It must run before
// code that asks GetTileset, such as the flag and movement passes.
void cBaseMap::SetMapKind(int32_t kind)
{
    m_iTilesetId = gGame.GetTilesetList().GetAssigned(kind);
    m_iOverlayTilesetId = gGame.GetOverlayTilesetList().GetAssigned(kind);
}

// A set given by pointer takes precedence over the one found by id.
cTileset* cBaseMap::GetTileset() const
{
    return m_pTileset ? m_pTileset : gGame.GetTileset(m_iTilesetId);
}

cOverlayTileset* cBaseMap::GetOverlayTileset() const
{
    return m_pOverlayTileset ? m_pOverlayTileset : gGame.GetOverlayTileset(m_iOverlayTilesetId);
}

// ---------------------------------------------------------------------------
// Flags and movement grids from the terrain

namespace
{
// The flag bits that terrain decides. An update clears these and sets them anew, while the tile's
// other flags stay.
constexpr uint16_t kTerrainFlagBits = TILE_FLAG_LAND | TILE_FLAG_IMPASSABLE | TILE_FLAG_BUILDING | TILE_FLAG_WATER;

// The terrain flag bits of a tile whose top layer is t (-1: none).
uint16_t TerrainFlags(const cTileset& tileset, int32_t t)
{
    const int32_t f = tileset.GetTerrainProperty(t, 0);
    uint16_t bits = 0;
    // A negative property has to leave here, since -1 has every bit set and would pass the land
    // and water tests below.
    if (f < 0)
        return bits;
    if (f & TERRAIN_MOVE_LAND)
        bits |= TILE_FLAG_LAND;
    if (f & TERRAIN_MOVE_WATER)
        bits |= TILE_FLAG_WATER;
    if (f == TERRAIN_MOVE_BLOCKED)
        bits |= IsLandBlockingTerrainType(t) ? uint16_t(0x0030) : uint16_t(0x1020);
    return bits;
}
}

void cBaseMap::UpdateTileFlagsFromTerrain(int32_t x, int32_t y)
{
    const cTileset* pTileset = GetTileset();
    if (!pTileset || !ContainsTile(x, y))
        return;
    uint16_t& flags = m_TileMap.GetTile(x, y).flags;
    flags = uint16_t((flags & ~kTerrainFlagBits) | TerrainFlags(*pTileset, GetTopTileLayer(x, y)));
}

void cBaseMap::ClearTreeTileFlags(int32_t x, int32_t y)
{
    if (!ContainsTile(x, y))
        return;
    uint16_t& flags = m_TileMap.GetTile(x, y).flags;
    flags = uint16_t(flags & ~uint16_t(TILE_FLAG_TREE | TILE_FLAG_IMPASSABLE));
    // Removing the tree must not open ground that is closed by its own terrain, so the impassable
    // bit is worked out again from the top layer.
    if (const cTileset* pTileset = GetTileset())
        flags |= uint16_t(TerrainFlags(*pTileset, GetTopTileLayer(x, y)) & TILE_FLAG_IMPASSABLE);
}

// Works out the flags once for each possible top layer, so that a pass over the tiles doesn't have
// to ask the tile set again. The index is shifted by one: byTop[0] is for a tile without layers,
// byTop[9] for top layer 8. False means there is no tile set, and the callers then leave the flags
// alone.
bool cBaseMap::TerrainFlagTable(cTileMap::sFlagUpdate& update) const
{
    const cTileset* pTileset = GetTileset();
    if (!pTileset)
        return false;
    update.mask = kTerrainFlagBits;
    for (int32_t t = -1; t < kTileLayers; ++t)
        update.byTop[t + 1] = TerrainFlags(*pTileset, t);
    return true;
}

void cBaseMap::UpdateAllTileFlags()
{
    cTileMap::sFlagUpdate update;
    if (!m_TileMap.HasTiles() || !TerrainFlagTable(update))
        return;
    const int32_t count = m_TileMap.GetTileCount();
    for (int32_t i = 0; i < count; ++i)
        update.Apply(m_TileMap.GetTileAt(i));
}

void cBaseMap::BuildMoveGrids()
{
    BuildMoveGridsWith(nullptr);
}

// Without a tile set the grids are still built, but with no flag update.
void cBaseMap::UpdateFlagsAndBuildMoveGrids()
{
    cTileMap::sFlagUpdate update;
    BuildMoveGridsWith(TerrainFlagTable(update) ? &update : nullptr);
}

void cBaseMap::BuildMoveGridsWith(const cTileMap::sFlagUpdate* pFlags)
{
    int8_t army[kCostTableLength];
    int8_t ship[kCostTableLength];
    // Terrain starts out blocked, so types past the set's count and types skipped below stay
    // closed in both grids.
    for (int32_t i = 0; i < kCostTableLength; ++i)
        army[i] = ship[i] = int8_t(kMoveBlocked);
    const cTileset* pTileset = GetTileset();
    const int32_t types = pTileset ? std::min(pTileset->GetTypeCount(), kCostTableLength) : 0;
    for (int32_t i = 0; i < types; ++i)
    {
        const int32_t f = pTileset->GetTerrainProperty(i, 0);
        // A higher property 1 means cheaper ground: 5 gives a cost of 1, and 1 gives a cost of 5.
        const int8_t c = int8_t(6 - pTileset->GetTerrainProperty(i, 1));
        if (f & TERRAIN_MOVE_BLOCKED)
            continue;
        const bool land = f & TERRAIN_MOVE_LAND;
        const bool water = f & TERRAIN_MOVE_WATER;
        if (land)
            army[i] = c;
        // On the kingdom map a type open to both land and water goes to armies alone; on other
        // maps it is open in both grids.
        if (water && !(land && IsKingdomMap()))
            ship[i] = c;
    }
    // Taken after the cost tables are ready, so that readers are shut out just for the build
    // itself.
    std::unique_lock<std::shared_mutex> gate(m_MoveGridGate);
    const cTileMap::sMoveGridBuild builds[2] = {
        {false, ship, kCostTableLength, 0, 1},
        {true, army, kCostTableLength, kArmyRoadMask, 1},
    };
    m_TileMap.BuildMoveGrids(builds, 2, true, pFlags);
}

void cBaseMap::SetBitmapName(int32_t index, const char16_t* pName)
{
    if (index >= 0 && index < kBitmapNames)
        m_BitmapNames[index] = pName ? pName : u"";
}

// Renames the bitmap to the first free numbered name: "map.bmp" becomes "map0.bmp", or "map1.bmp"
// if that exists. Numbers run from 0 to 1000; when none is free, or no name is set, the answer is
// false and outName is untouched. The stored name stays as it was.
bool cBaseMap::BackupBitmapFile(int32_t index, std::u16string& outName)
{
    if (index < 0 || index >= kBitmapNames || m_BitmapNames[index].empty())
        return false;
    const std::u16string& name = m_BitmapNames[index];
    const std::u16string stem = name.substr(0, name.find(u'.'));
    for (int32_t i = 0; i <= kMaxBitmapBackups; ++i)
    {
        std::u16string candidate = stem;
        for (char c : std::to_string(i))
            candidate.push_back(char16_t(c));
        candidate += u".bmp";
        if (FileExists(candidate.c_str()))
            continue;
        outName = candidate;
        cFileSystem::Rename(name, candidate);   // a missing bitmap is not reported
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// View rectangle, presets and camera

void cBaseMap::SetViewRectToScreen()
{
    int32_t r[4];
    // The renderer gives left, top, width and height, whereas the map keeps left, top, right and
    // bottom.
    gGraphics.GetViewRect(r);
    m_iViewLeft = r[0];
    m_iViewTop = r[1];
    m_iViewRight = r[0] + r[2];
    m_iViewBottom = r[1] + r[3];
}

// Sets top and bottom from 600-high design numbers and leaves left and right alone. On a kingdom
// map with a 1200-high screen and no editor, top is 1200 * 30 / 600 = 60 and bottom is 60 + 1200 *
// 448 / 600 = 956. Clearing the active mark lets the next BeginViewport apply the new rectangle.
void cBaseMap::ResetViewRect(bool bEditorActive)
{
    int32_t r[4];
    gGraphics.GetViewRect(r);
    const int64_t h = r[3];
    const int64_t t = bEditorActive ? 0 : 30;
    const int64_t b = GetMapKind() == KINGDOM ? 478 : 474;
    const int64_t top = h * t / kDesignHeight;
    m_iViewTop = int32_t(top);
    m_iViewBottom = int32_t(top + h * (b - t) / kDesignHeight);
    m_bViewportActive = false;
}

namespace
{
// Applies the renderer's view rectangle as the device viewport and refreshes the
// scene's projection (without a device only the rectangle changes).
void ApplyRendererViewport()
{
    if (!g_pRenderStateManager)
        return;
    gGraphics.SetViewportFromRect(true);
    if (Scene* pScene = gGraphics.getCurrentScene())
        pScene->SetupProjection();
}
}

// True means the viewport was switched and the caller owes an EndViewport. A nested call gets
// false and must not end it; the early return also keeps the saved rectangle from being
// overwritten with the map's own.
bool cBaseMap::BeginViewport()
{
    if (m_bViewportActive)
        return false;
    gGraphics.GetViewRect(m_SavedViewport);
    gGraphics.SetViewRect(m_iViewLeft, m_iViewTop, m_iViewRight - m_iViewLeft, m_iViewBottom - m_iViewTop);
    ApplyRendererViewport();
    m_bViewportActive = true;
    return true;
}

// Puts back whatever BeginViewport saved without checking that it ran, so call it just after a
// BeginViewport that answered true.
void cBaseMap::EndViewport()
{
    gGraphics.SetViewRect(m_SavedViewport[0], m_SavedViewport[1], m_SavedViewport[2], m_SavedViewport[3]);
    ApplyRendererViewport();
    m_bViewportActive = false;
}

void cBaseMap::GetViewRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    left = m_iViewLeft;
    top = m_iViewTop;
    right = m_iViewRight;
    bottom = m_iViewBottom;
}

void cBaseMap::SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_iViewLeft = left;
    m_iViewTop = top;
    m_iViewRight = right;
    m_iViewBottom = bottom;
}

// w is in units of an 800-wide screen: 600 on a screen 1600 wide puts the right edge 1200 pixels
// from the left one.
void cBaseMap::SetViewRectWidth(int32_t w)
{
    int32_t r[4];
    gGraphics.GetViewRect(r);
    m_iViewRight = m_iViewLeft + int32_t(int64_t(r[2]) * w / 800);
    m_bViewportActive = false;
}

void cBaseMap::SaveCameraView()
{
    cCamera* pCamera = SceneCamera();
    if (!pCamera)
        return;
    const D3DXVECTOR3& t = pCamera->GetTarget();
    const D3DXVECTOR3& e = pCamera->GetPosition();
    m_SavedTarget[0] = t.x;
    m_SavedTarget[1] = t.y;
    m_SavedTarget[2] = t.z;
    m_SavedEye[0] = e.x;
    m_SavedEye[1] = e.y;
    m_SavedEye[2] = e.z;
}

void cBaseMap::CenterViewOn(float x, float y)
{
    cCamera* pCamera = SceneCamera();
    if (!pCamera)
        return;
    // Copies, because the offset from target to eye is still needed after SetTarget has changed
    // the camera.
    const D3DXVECTOR3 t = pCamera->GetTarget();
    const D3DXVECTOR3 e = pCamera->GetPosition();
    // The camera keeps (map y, height, map x).
    pCamera->SetTarget(y, 0.0f, x);
    // The eye keeps its offset from the target. With target (100, 0, 200) and eye (100, 60, 150),
    // centring on map x 300, y 400 gives target (400, 0, 300) and eye (400, 60, 250).
    pCamera->SetPosition(y + (e.x - t.x), e.y - t.y, x + (e.z - t.z));
    SaveCameraView();
}

void cBaseMap::LookAtTile(int32_t x, int32_t y)
{
    if (!ContainsTile(x, y))
        return;
    const cMapTile& t = m_TileMap.GetTile(x, y);
    CenterViewOn(t.x, t.y);
}

void cBaseMap::PlayerLookAtTile(int32_t x, int32_t y)
{
    // Player requests obey the scripts' lock on the camera; a direct LookAtTile does not.
    if (!GetScriptInterface().IsCameraControlDisabled())
        LookAtTile(x, y);
}

// Kept in map order, x from the camera's z and y from its x, because RestoreViewPoint passes the
// values straight to CenterViewOn.
void cBaseMap::StoreViewPoint()
{
    if (cCamera* pCamera = SceneCamera())
    {
        m_SavedViewPoint[0] = pCamera->GetTarget().z;
        m_SavedViewPoint[1] = pCamera->GetTarget().x;
        m_SavedViewPoint[2] = 0.0f;
    }
}

void cBaseMap::RestoreViewPoint()
{
    CenterViewOn(m_SavedViewPoint[0], m_SavedViewPoint[1]);
}

void cBaseMap::RestoreCameraView()
{
    cCamera* pCamera = SceneCamera();
    if (!pCamera)
        return;
    const float dx = m_SavedEye[0] - m_SavedTarget[0];
    const float dy = m_SavedEye[1] - m_SavedTarget[1];
    const float dz = m_SavedEye[2] - m_SavedTarget[2];
    // The horizontal part of the eye's offset. With dx 30, dz 40 and dy 50 it is 50, which gives a
    // pitch of 45 degrees and a distance of about 70.7.
    const float across = std::sqrt(dx * dx + dz * dz);
    const float distance = std::sqrt(across * across + dy * dy);
    // No view saved yet (eye on the target): the camera stays as it is.
    if (!(distance > 1e-3f))
        return;
    // The orbit angles that put the eye back where it was, so that the next
    // orbit placement and the yaw easing keep it there.
    const float yaw = std::atan2(dz, dx) * 180.0f / kPi;
    const float pitch = std::atan2(dy, across) * 180.0f / kPi;
    pCamera->SetTarget(m_SavedTarget[0], m_SavedTarget[1], m_SavedTarget[2]);
    pCamera->SetOrbit(yaw, pitch, distance);
    pCamera->SetYaw(yaw);
    if (m_iCurrentPreset >= 0 && m_iCurrentPreset < kViewPresets)
        ApplyPresetProjection(m_Presets[m_iCurrentPreset]);
}

// Presets hold radians and the camera takes degrees. An index out of range changes nothing, so the
// current preset isn't replaced by a bad one. With bSave false the saved view stays as it was, and
// RestoreCameraView can still return to it.
void cBaseMap::SetViewPreset(int32_t index, bool bSave)
{
    if (index < 0 || index >= kViewPresets)
        return;
    m_iCurrentPreset = index;
    const cViewPreset& p = m_Presets[index];
    Scene* pScene = gGraphics.getCurrentScene();
    if (pScene && pScene->GetCamera())
        pScene->GetCamera()->SetOrbit(p.yaw * 180.0f / kPi, p.pitch * 180.0f / kPi, p.distance);
    if (bSave)
        SaveCameraView();
    ApplyPresetProjection(p);
}

// The sign of the field of view picks the projection: 45 asks for perspective, -45 for none, and
// both store 45 degrees as about 0.785 radians.
void cBaseMap::ApplyPresetProjection(const cViewPreset& p)
{
    if (Scene* pScene = gGraphics.getCurrentScene())
    {
        pScene->m_bPerspectiveRequested = p.fieldOfView >= 0.0f;
        pScene->m_fFieldOfView = std::fabs(p.fieldOfView) * kPi / 180.0f;
        if (g_pRenderStateManager)
            pScene->SetupProjection();
    }
}

void cBaseMap::SetDefaultView()
{
    if (m_TileMap.HasTiles())
    {
        const cMapTile& t = m_TileMap.GetTile(m_TileMap.GetWidth() / 2, m_TileMap.GetHeight() / 2);
        if (cCamera* pCamera = SceneCamera())
        {
            pCamera->SetDefaultTarget(t.y, 0.0f, t.x);
            pCamera->SetTarget(t.y, 0.0f, t.x);
        }
    }
    // Comes after the target is set, because the orbit is placed around the target and the
    // resulting view is then saved as the map's own.
    SetViewPreset(m_iCurrentPreset, true);
}

void cBaseMap::GetSavedCamera(float target[3], float eye[3]) const
{
    for (int i = 0; i < 3; ++i)
    {
        target[i] = m_SavedTarget[i];
        eye[i] = m_SavedEye[i];
    }
}

void cBaseMap::SetSavedCamera(const float target[3], const float eye[3])
{
    for (int i = 0; i < 3; ++i)
    {
        m_SavedTarget[i] = target[i];
        m_SavedEye[i] = eye[i];
    }
}

void cBaseMap::GetSavedViewPoint(float p[3]) const
{
    for (int i = 0; i < 3; ++i)
        p[i] = m_SavedViewPoint[i];
}

// ---------------------------------------------------------------------------
// The map record

void cBaseMap::Save(cByteWriter& out)
{
    if (IsKingdomMap())
    {
        const cBaseMap* pCurrent = m_pMapList ? m_pMapList->GetCurrentMap() : nullptr;
        if (pCurrent && pCurrent->IsCombatMap())
            m_uMapFlags |= MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT;
        else
            m_uMapFlags &= ~MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT;
    }
    // The fields from here on must keep the order ReadRecordHeader expects. A change of layout
    // needs a new kMapBaseVersion and a branch there for the older records.
    out.WriteS32(kMapBaseVersion);
    out.WriteU32(m_uMapFlags);
    out.WriteS32(m_TileMap.GetWidth());
    out.WriteS32(m_TileMap.GetHeight());
    out.WriteS32(m_iSavedValue1);
    out.WriteS32(m_iSavedValue2);
    // While a combat map is current the scene's camera belongs to the battle, so the kingdom map
    // writes the view it saved earlier instead of taking that one over.
    if (!(IsKingdomMap() && (m_uMapFlags & MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT)))
        SaveCameraView();
    WriteFloats(out, m_SavedTarget, 3);
    WriteFloats(out, m_SavedEye, 3);
    WriteFloats(out, m_SavedViewPoint, 3);
}

// Reads into locals and changes the map after the whole header has been read, so a bad header
// leaves the members as they were. With bKeepAll false just the version, which the tile decoding
// needs, and the view point are kept. Fields are read in record order, and values no longer used
// are read too, since the next ones would otherwise come from the wrong place.
bool cBaseMap::ReadRecordHeader(cByteReader& in, int32_t& width, int32_t& height, bool bKeepAll)
{
    int32_t version = 0;
    uint32_t flags = 0;
    int32_t dropped = 0;
    in.ReadS32(version);
    in.ReadU32(flags);
    in.ReadS32(width);
    in.ReadS32(height);
    if (in.Failed() || version < 0)
        return false;
    // Sizes are checked before anything is allocated for them. Any grid the tile map can
    // hold loads (a grid that is not square or not of whole patches simply gets no terrain
    // patches); the tile bytes themselves are checked against the record by the caller.
    if (width < 1 || height < 1 || width > kMaxMapTiles || height > kMaxMapTiles)
        return false;
    if (version < 4)
        for (int i = 0; i < 4; ++i)
            in.ReadS32(dropped);
    int32_t v1 = 0, v2 = 0;
    in.ReadS32(v1);
    in.ReadS32(v2);
    if (version < 4)
        in.ReadS32(dropped);
    if (version < 1)
        in.Skip(kDroppedOldBytes);
    if (version < 4)
        in.ReadS32(dropped);
    float target[3], eye[3], viewPoint[3] = {100.0f, 100.0f, 0.0f};
    ReadFloats(in, target, 3);
    ReadFloats(in, eye, 3);
    // Records before version 5 have no view point and keep the preset (100, 100, 0).
    if (version >= 5)
        ReadFloats(in, viewPoint, 3);
    std::u16string description;
    if (version < 2 && !ReadOldText(in, description, SIZE_MAX, true))
        return false;
    if (in.Failed())
        return false;
    m_iLoadedVersion = version;
    for (int i = 0; i < 3; ++i)
        m_SavedViewPoint[i] = viewPoint[i];
    if (!bKeepAll)
        return true;
    m_uMapFlags = flags;
    m_iSavedValue1 = v1;
    m_iSavedValue2 = v2;
    SetSavedCamera(target, eye);
    m_Description = description;
    return true;
}

bool cBaseMap::Load(cByteReader& in)
{
    Clear();
    m_PatchGrid.Clear();
    StepLoadProgress();
    int32_t width = 0, height = 0;
    if (!ReadRecordHeader(in, width, height, true) || !ReadAfterRecordHeader(in))
        return false;
    // The tiles must be in the record before a grid is made for them.
    if (size_t(width) * size_t(height) * size_t(TileRecordBytes()) > in.Remaining())
        return false;
    // The tile sets must be chosen before the flag and movement pass below, which looks them up by
    // these ids.
    SetMapKind(GetMapKind());
    if (!CreateTileMap(width, height))
        return false;
    // The id grid (and the kingdom's parcel grid) has the record's own rows, so that a
    // map taller than it is wide keeps the ids and parcels of its lower rows.
    CreateTileIdGrid(width, height, false);
    if (!ReadTiles(in))
        return false;
    StepLoadProgress();
    MatchTiles();
    StepLoadProgress();
    // The flags from the terrain and the movement grids from both, in one pass.
    UpdateFlagsAndBuildMoveGrids();
    // After ReadTiles the stream stands behind the last tile, where the rivers begin. The pointer
    // is lent for the patch build and cleared after it, so that a later build doesn't read from a
    // stream that may be gone.
    m_pRiverStream = &in;
    m_bRiverReadFailed = false;
    BuildTerrainPatches(width / 8);
    m_pRiverStream = nullptr;
    if (m_bRiverReadFailed)
        return false;
    StepLoadProgress();
    StepLoadProgress();
    return true;
}

void cBaseMap::CollectTileInfo(int32_t index, uint16_t tileId, cTileInfo& info) const
{
    const cMapTile& t = m_TileMap.GetTileAt(index);
    // TILE_FLAG_BLOCK is left out, so it isn't written to a map record.
    info.flags = uint32_t(t.flags) & ~uint32_t(TILE_FLAG_BLOCK);
    info.elevation = t.z;
    info.usedLayers = t.usedLayers;
    info.tileId = tileId;
    info.battleTerrain = t.battleTerrain;
}

void cBaseMap::GetTileInfo(int32_t x, int32_t y, cTileInfo& info) const
{
    CollectTileInfo(x + y * m_TileMap.GetWidth(), GetTileId(x, y), info);
}

// Gives the id grid when it has the shape of the tile grid, so that one index serves both. On null
// the callers go through GetTileId or SetTileId, which check the coordinates.
uint16_t* cBaseMap::TileIdsOfGrid() const
{
    return m_pTileIds && m_iTileIdColumns == m_TileMap.GetWidth() && m_iTileIdCount == m_TileMap.GetTileCount()
               ? m_pTileIds.get()
               : nullptr;
}

void cBaseMap::ApplyTileInfo(int32_t index, const cTileInfo& info)
{
    cMapTile& t = m_TileMap.GetTileAt(index);
    // The flags are added to those present, so a blank tile is expected; elevation, layers and
    // battle terrain are replaced. The tile id isn't stored here and is left to the caller.
    t.flags |= uint16_t(info.flags);
    // The record has no field for the overlay page, so it is chosen again from the road and river
    // flags.
    if (info.flags & TILE_FLAG_EDITOR_ROAD)
        m_TileMap.SetOverlayTilesetAt(index, kOverlayRoadPage, 6);
    if (info.flags & TILE_FLAG_IMPORTED_ROAD)
        m_TileMap.SetOverlayTilesetAt(index, kOverlayRoadPage, 8);
    if (info.flags & TILE_FLAG_RIVER)
        m_TileMap.SetOverlayTilesetAt(index, kOverlayRiverPage, 5);
    t.z = info.elevation;
    t.usedLayers = info.usedLayers;
    t.battleTerrain = info.battleTerrain;
}

void cBaseMap::SetTileInfo(int32_t x, int32_t y, const cTileInfo& info)
{
    if (!ContainsTile(x, y))
        return;
    ApplyTileInfo(x + y * m_TileMap.GetWidth(), info);
    SetTileId(x, y, info.tileId);
}

void cBaseMap::WriteTiles(cByteWriter& out)
{
    const int32_t w = m_TileMap.GetWidth();
    const int32_t h = m_TileMap.GetHeight();
    // Coded in place at the end of the output; the tile ids straight from their grid
    // when it has the map's size.
    uint8_t* p = out.Append(size_t(w) * size_t(h) * kTileRecordBytes);
    const uint16_t* ids = TileIdsOfGrid();
    cTileInfo info;
    for (int32_t y = 0, i = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x, ++i, p += kTileRecordBytes)
        {
            CollectTileInfo(i, ids ? ids[i] : GetTileId(x, y), info);
            uint32_t elevation;
            // Takes the bits of the float so that they can be written low byte first: 1.0 is
            // 0x3F800000 and goes out as 00 00 80 3F.
            std::memcpy(&elevation, &info.elevation, 4);
            PutLE32(p, info.flags);
            PutLE32(p + 4, elevation);
            PutLE16(p + 8, info.usedLayers);
            PutLE16(p + 10, info.tileId);
            p[12] = info.battleTerrain;
        }
}

// Walks the tile records row by row and hands each one to apply. The full size is checked once,
// which lets the loop read through a bare pointer. The reader moves by the Skip at the end, so it
// stays put when the bytes are too few. m_iLoadedVersion selects the layout, so ReadRecordHeader
// must have run before.
template <class tApply>
bool cBaseMap::DecodeTiles(cByteReader& in, int32_t w, int32_t h, tApply&& apply) const
{
    const bool old = m_iLoadedVersion < 3;
    const size_t recordBytes = size_t(TileRecordBytes());
    const size_t need = size_t(w) * size_t(h) * recordBytes;
    if (need > in.Remaining())
        return false;
    const uint8_t* p = in.Data() + in.Position();
    cTileInfo info;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x, p += recordBytes)
        {
            info.flags = GetLE32(p);
            const uint32_t elevation = GetLE32(p + 4);
            std::memcpy(&info.elevation, &elevation, 4);
            // The one-byte layer mask of the old layout moves the later fields down by a byte: the
            // id sits at 9 and the battle terrain at 11.
            if (old)
            {
                info.usedLayers = p[8];
                info.tileId = GetLE16(p + 9);
                info.battleTerrain = p[11];
            }
            else
            {
                info.usedLayers = GetLE16(p + 8);
                info.tileId = GetLE16(p + 10);
                info.battleTerrain = p[12];
            }
            apply(x, y, info);
        }
    return in.Skip(need);
}

bool cBaseMap::ReadTiles(cByteReader& in)
{
    const int32_t w = m_TileMap.GetWidth();
    // Every record lies inside the grid; the tile ids go straight into their grid
    // when it has the map's size, as a load makes it.
    uint16_t* ids = TileIdsOfGrid();
    return DecodeTiles(in, w, m_TileMap.GetHeight(), [this, w, ids](int32_t x, int32_t y, const cTileInfo& info) {
        const int32_t index = x + y * w;
        ApplyTileInfo(index, info);
        if (ids)
            ids[index] = info.tileId;
        else
            SetTileId(x, y, info.tileId);
    });
}

// Uses the map as a decoder and fills the record instead of the map's own tiles. Battle terrain is
// decoded but not passed on. The rivers aren't read here; BuildFromServerCombatMap finds them
// through riverOffset.
bool cBaseMap::ReadServerCombatMapRecord(cByteReader& in, cServerCombatMap& record)
{
    int32_t width = 0, height = 0;
    if (!ReadRecordHeader(in, width, height, false) || !ReadAfterRecordHeader(in))
        return false;
    if (size_t(width) * size_t(height) * size_t(TileRecordBytes()) > in.Remaining() ||
        !record.ResizeGrid(width, height))
        return false;
    return DecodeTiles(in, width, height, [&record](int32_t x, int32_t y, const cTileInfo& info) {
        record.SetTileInfo(x, y, info.flags, info.elevation, info.usedLayers, info.tileId);
    });
}

bool cBaseMap::BuildFromServerCombatMap(const cServerCombatMap& record)
{
    Clear();
    m_PatchGrid.Clear();
    const int32_t width = record.GetWidth();
    const int32_t height = record.GetHeight();
    SetMapKind(GetMapKind());
    if (!CreateTileMap(width, height))
        return false;
    CreateTileIdGrid(width, height, false);
    cTileInfo info;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (record.GetTileInfo(x, y, info.flags, info.elevation, info.usedLayers, info.tileId))
                SetTileInfo(x, y, info);
    StepLoadProgress();
    MatchTiles();
    StepLoadProgress();
    UpdateFlagsAndBuildMoveGrids();
    // The rivers are read from the file the record came from, at its river block.
    std::vector<uint8_t> file;
    bool ok = true;
    // A file that can't be read is no failure here: the patches are built without rivers and ok
    // stays true.
    if (HasRiverData() && cFileSystem::ReadWholeFile(record.m_pszFileName, file))
    {
        cByteReader rivers(file.data(), file.size());
        // After a failed seek the stream pointer stays null, so the patches are still built, no
        // river is read, and the function answers false.
        ok = rivers.Seek(record.riverOffset);
        m_pRiverStream = ok ? &rivers : nullptr;
        m_bRiverReadFailed = false;
        BuildTerrainPatches(width / 8);
        m_pRiverStream = nullptr;
        ok = ok && !m_bRiverReadFailed;
    }
    else
        BuildTerrainPatches(width / 8);
    StepLoadProgress();
    return ok;
}

int32_t cBaseMap::TileRecordBytes() const
{
    return m_iLoadedVersion < 3 ? kOldTileRecordBytes : kTileRecordBytes;
}

// Uses the same patch count as PostTerrainPatch, so that the block is read back for the grid it
// was written for.
void cBaseMap::WriteRivers(cByteWriter& out)
{
    m_PatchGrid.WriteRivers(out, GetWidthInTiles() / 8);
}

// The text ends at a zero, a newline, or a carriage return together with the character after it.
// Text beyond the limit is read but not stored, which leaves the reader behind the text either
// way. For "AB", a carriage return and "C", the result is "ABC" with bKeepCharAfterCR and "AB"
// without; the C is consumed in both cases. False means the input ran out before an end mark.
bool cBaseMap::ReadOldText(cByteReader& in, std::u16string& out, size_t limit, bool bKeepCharAfterCR)
{
    out.clear();
    for (;;)
    {
        uint16_t c = 0;
        if (!in.ReadU16(c))
            return false;
        if (c == 0 || c == u'\n')
            return true;
        if (c == u'\r')
        {
            uint16_t next = 0;
            if (!in.ReadU16(next))
                return false;
            if (bKeepCharAfterCR && next != 0 && next != u'\n' && out.size() < limit)
                out.push_back(char16_t(next));
            return true;
        }
        if (out.size() < limit)
            out.push_back(char16_t(c));
    }
}

// ---------------------------------------------------------------------------

bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    // Twice the signed area; dividing by it makes the test work for either winding. For (0,0),
    // (4,0), (0,4) and the point (1,1), e is 16 and u and v are both 0.25, so the point is inside.
    // Points on an edge count as inside.
    const float e = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Truncation makes an e between -1 and 1 count as zero, so triangles of less than half a
    // square unit contain nothing.
    if (std::fabs(std::trunc(e)) < 0.01f)
        return false;
    const float u = ((cy - ay) * (px - ax) - (cx - ax) * (py - ay)) / e;
    const float v = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / e;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

// Splits the quad along the line from a to c, so the corners must be given in order around it and
// that line must lie inside.
bool PointInQuad(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float dx,
                 float dy)
{
    return PointInTriangle(px, py, ax, ay, bx, by, cx, cy) || PointInTriangle(px, py, ax, ay, cx, cy, dx, dy);
}

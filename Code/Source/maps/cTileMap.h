// The tile grid every map stands on.
//
// A grid is width x height `cMapTile` records in one array; tile (x, y) is record
// x + y * width. Besides the tiles it keeps two movement grids of one byte per tile
// (ships and armies; 255 = blocked, anything else the cost of entering the tile) that
// the path finder searches, the neighbour arithmetic every map search uses (the grid
// is a torus: stepping off one edge lands on the opposite one), and the world size of
// one tile with its reciprocals.
//
// No operation checks its tile arguments unless it says so: callers keep
// 0 <= x < width and 0 <= y < height (cBaseMap offers the checked forms).
#pragma once

#include <cstdint>
#include <memory>

class cMaterial;
class cBaseMap;
class cTileset;
class cOverlayTileset;

// Called for each tile whose layer graphic the matching chose from a rule or a
// macro tile.
using tTileMatchCallback = void (*)(void* pUser, int32_t x, int32_t y);

// Tile flag bits.
enum : uint16_t
{
    TILE_FLAG_BLOCK = 0x0001,          // blocked for all movement; never saved
    TILE_FLAG_CULTIVATION_A = 0x0002,  // cultivation marks (0x0002, 0x0004, 0x0400, 0x4000, 0x8000)
    TILE_FLAG_CULTIVATION_B = 0x0004,
    TILE_FLAG_EDITOR_ROAD = 0x0008,    // road painted in the editor; overlay page 6 value 6
    TILE_FLAG_LAND = 0x0010,           // passable for armies
    TILE_FLAG_IMPASSABLE = 0x0020,     // impassable, or a tree or building stands on it
    TILE_FLAG_RIVER = 0x0040,          // river painted in the editor; overlay page 5 value 5
    TILE_FLAG_FORD = 0x0080,
    TILE_FLAG_TREE = 0x0100,
    TILE_FLAG_BUILDING = 0x0200,
    TILE_FLAG_CULTIVATION_C = 0x0400,
    TILE_FLAG_IMPORTED_ROAD = 0x0800,  // road from the roads bitmap; overlay page 6 value 8
    TILE_FLAG_WATER = 0x1000,          // passable for ships
    TILE_FLAG_DEEP_WATER_IN_BATTLE = 0x2000,
    TILE_FLAG_CULTIVATION_D = 0x4000,
    TILE_FLAG_CULTIVATION_E = 0x8000,

    TILE_FLAG_CULTIVATION_MASK = 0xC406,
    TILE_FLAG_UNCULTIVATE_MASK = 0x0008 | 0x0040 | 0x0200 | 0x0800,
    TILE_FLAG_ROAD_MASK = 0x0008 | 0x0800,
};

constexpr int32_t kTileLayers = 16;
constexpr int32_t kOverlayPages = 8;
constexpr uint8_t kMoveBlocked = 255;
constexpr int32_t kDirectionSame = 8;

// A tile layer without a graphic.
constexpr uint16_t kNoLayerGraphic = 0xFFFF;

// One tile of a map.
struct cMapTile
{
    uint8_t macroWidth;     // width of the macro tile covering this tile; 0 before matching
    uint8_t macroHeight;
    uint8_t macroColumn;    // this tile's column and row inside it
    uint8_t macroRow;
    uint16_t layerGraphic[kTileLayers];   // per tile-set layer; 0xFFFF none, bit 15 = not matched
    float x;                // world centre
    float y;
    float z;                // elevation
    int16_t overlayGraphic[kOverlayPages]; // -1 none, bit 15 = not matched
    uint8_t overlayValue[kOverlayPages];   // overlay value + 1; 0 = nothing on the page
    uint16_t usedLayers;    // bit n = layer n present
    uint16_t flags;         // TILE_FLAG_...
    uint8_t battleTerrain;  // bits 0-4 type, 5-6 variant, 7 marker
};

// One movement grid: one byte per tile in tile order.
struct cMoveGrid
{
    int32_t height = 0;
    int32_t width = 0;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes;

    void Free();
    // width x height bytes, all 0; a failed allocation leaves the grid empty (false).
    bool Allocate(int32_t w, int32_t h);
};

class cTileMap
{
public:
    cTileMap() { Init(); }
    cTileMap(const cTileMap&) = delete;
    cTileMap& operator=(const cTileMap&) = delete;

    // Counts, pointers and neighbour constants 0; tile size 4 x 4.
    void Init();
    // Below 1 in either size: frees everything, false. Reallocates only when the size
    // changes (allocation failure: false), then Reset(bSetCentres); true.
    bool Create(int32_t width, int32_t height, bool bSetCentres = false);
    // Every tile blank; both movement grids reallocated to width x height zero bytes.
    // With bSetCentres each tile's x and y become its centre at the current tile size
    // in the same pass (as SetAllTileCenters after it).
    void Reset(bool bSetCentres = false);
    // Tiles, both movement grids and the water materials.
    void Free();

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetTileCount() const { return m_iWidth * m_iHeight; }
    bool HasTiles() const { return m_pTiles != nullptr; }

    cMapTile& GetTile(int32_t x, int32_t y) { return m_pTiles[x + y * m_iWidth]; }
    const cMapTile& GetTile(int32_t x, int32_t y) const { return m_pTiles[x + y * m_iWidth]; }
    cMapTile& GetTileAt(int32_t index) { return m_pTiles[index]; }
    const cMapTile& GetTileAt(int32_t index) const { return m_pTiles[index]; }

    void GetTileCenter(int32_t x, int32_t y, float& wx, float& wy, float& wz) const;
    // World x = (x + 0.5) * tile size x, likewise y; z untouched.
    void SetTileCenter(int32_t x, int32_t y);
    void SetAllTileCenters();
    // SetAllTileCenters (skipped when the centres already stand for the current tile
    // size: only the grid writes them), then ComputeNeighbourOffsets.
    void UpdateTileCenters();
    // tx = x * reciprocal truncated toward zero, clamped to 0 .. width - 1; likewise y.
    void WorldToTile(float x, float y, int32_t& tx, int32_t& ty) const;
    // A tile coordinate (in tiles, from a position a file or a script may give)
    // truncated toward zero and clamped to 0 .. count - 1: one far off the map,
    // infinite or not a number never overflows the integer.
    static int32_t ClampTileCoordinate(float tiles, int32_t count)
    {
        if (!(tiles >= 1.0f))
            return 0;
        return tiles >= float(count - 1) ? (count > 0 ? count - 1 : 0) : int32_t(tiles);
    }

    void SetTileSize(float x, float y);
    float GetTileSizeX() const { return m_fTileSizeX; }
    float GetTileSizeY() const { return m_fTileSizeY; }
    float GetRecipTileSizeX() const { return m_fRecipTileSizeX; }
    float GetRecipTileSizeY() const { return m_fRecipTileSizeY; }

    uint16_t GetLayerGraphic(int32_t index, int32_t layer) const { return m_pTiles[index].layerGraphic[layer]; }
    void SetLayerGraphic(int32_t index, uint16_t graphic, int32_t layer) { m_pTiles[index].layerGraphic[layer] = graphic; }
    bool IsLayerUsed(int32_t index, int32_t layer) const { return (m_pTiles[index].usedLayers >> layer) & 1; }
    void SetLayerUsed(int32_t index, int32_t layer) { m_pTiles[index].usedLayers |= uint16_t(1u << layer); }
    void ClearLayerUsed(int32_t index, int32_t layer) { m_pTiles[index].usedLayers &= uint16_t(~(1u << layer)); }
    uint16_t GetUsedLayerMask(int32_t index) const { return m_pTiles[index].usedLayers; }
    void SetUsedLayerMask(int32_t index, uint16_t mask) { m_pTiles[index].usedLayers = mask; }
    // Layer 7 (shallow) or 8 (deep water) used.
    bool IsWaterTile(int32_t x, int32_t y) const;

    uint16_t GetOverlayGraphic(int32_t x, int32_t y, int32_t page) const;
    void SetOverlayGraphic(int32_t x, int32_t y, int32_t page, uint16_t graphic);
    // The stored byte - 1: -1 = nothing on the page.
    int32_t GetOverlayTileset(int32_t x, int32_t y, int32_t page) const;
    int32_t GetOverlayTilesetAt(int32_t index, int32_t page) const;
    // Stores value + 1, so 255 or -1 leaves nothing on the page.
    void SetOverlayTileset(int32_t x, int32_t y, int32_t page, int32_t value);
    void SetOverlayTilesetAt(int32_t index, int32_t page, int32_t value)
    {
        m_pTiles[index].overlayValue[page] = uint8_t(value + 1);
    }
    // Outside the grid: nothing. Else macro bytes 0, layer graphics 0xFFFF, overlay
    // graphics -1; the overlay values stay.
    void ClearTileGraphics(int32_t index);

    // The eight step and wrap distances for the current width and height.
    void ComputeNeighbourOffsets();
    // The neighbour of a tile in direction 0..7 (0 = up, clockwise), wrapping at every
    // edge; any other direction returns the index unchanged.
    int32_t GetNeighbour(int32_t index, int32_t direction) const;
    // The neighbours in the eight directions, in direction order.
    void GetNeighbours(int32_t index, int32_t (&neighbours)[8]) const;

    // Fills the ship grid (bArmy false) or the army grid: 255 for a blocked tile; the
    // mask value for a tile with any bit of the flag mask; else the cost table entry of
    // the deciding layer (8 if used, else 7 if used, else the lowest used layer; a
    // layer at or past the table length, or no used layer, costs 255). With
    // bBlockedBorder the outer rows and columns become 255.
    void BuildMoveGrid(bool bArmy, const int8_t* pCosts, int32_t iCostCount, uint16_t uFlagMask,
                       uint8_t uMaskValue, bool bBlockedBorder);

    // Several grids in one pass over the tiles; each as BuildMoveGrid.
    struct sMoveGridBuild
    {
        bool bArmy;
        const int8_t* pCosts;
        int32_t iCostCount;
        uint16_t uFlagMask;
        uint8_t uMaskValue;
    };
    // Terrain flag bits by top layer ([0]: no layer): the bits of mask are replaced by
    // the entry of the tile's highest used layer.
    struct sFlagUpdate
    {
        uint16_t mask = 0;
        uint16_t byTop[kTileLayers + 1] = {};
        void Apply(cMapTile& t) const
        {
            const int32_t top = t.usedLayers ? 31 - __builtin_clz(uint32_t(t.usedLayers)) : -1;
            t.flags = uint16_t((t.flags & ~mask) | byTop[top + 1]);
        }
    };
    // With pFlags, each tile's flags are updated first, in the same pass.
    void BuildMoveGrids(const sMoveGridBuild* pBuilds, int32_t iCount, bool bBlockedBorder,
                        const sFlagUpdate* pFlags = nullptr);

    cMoveGrid& GetShipGrid() { return m_ShipGrid; }
    cMoveGrid& GetArmyGrid() { return m_ArmyGrid; }
    const cMoveGrid& GetShipGrid() const { return m_ShipGrid; }
    const cMoveGrid& GetArmyGrid() const { return m_ArmyGrid; }

    // Water materials: the renderer's material manager does not make materials yet, so
    // no material is created and the shallow one answered is null.
    bool InitWaterMaterials(cBaseMap* pMap);
    cMaterial* CreateWaterMaterials(cBaseMap* pMap);

    // The matching pass over a rectangle (clamped to the grid): every used layer of a
    // terrain the tile set defines gets a graphic chosen by its neighbours (or a macro
    // tile where the area leaves room), every overlay value an overlay graphic. The
    // random choices draw from the C runtime's sequence (CrtRand), which the caller
    // seeds. Either tile set may be null (its part is skipped).
    void MatchRect(cTileset* pTileset, cOverlayTileset* pOverlay, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   tTileMatchCallback pCallback, void* pUser);
    void Match(cTileset* pTileset, cOverlayTileset* pOverlay, tTileMatchCallback pCallback, void* pUser);

    static const int32_t kNeighbourOffsets = 8;
    int32_t GetNeighbourOffset(int32_t n) const { return m_iNeighbour[n]; }

private:
    static void MakeBlankTile(cMapTile& tile);
    // set(tile, world x, world y) for every tile in order, with its centre.
    template <class tSet>
    void ForEachTileCentre(tSet&& set);

    // Pieces of the matching pass (cTileMatch.cpp).
    struct sMacroRoom;
    struct sRuleMatch;
    struct sMatchState;
    bool HasLayer(int32_t x, int32_t y, int32_t layer) const { return (GetTile(x, y).usedLayers >> layer) & 1; }
    void ClearMacroTilesInRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
    // The layers of the eight neighbours in direction order; outside the grid, the
    // tile's own.
    void NeighbourLayers(int32_t x, int32_t y, uint32_t around[8]) const;
    void PlaceEdgeGraphic(int32_t x, int32_t y, int32_t layer);
    void MeasureMacroSpace(int32_t t, int32_t x, int32_t y, sMacroRoom& room) const;
    void FitMacroColumns(int32_t t, int32_t x, int32_t y, sMacroRoom& room) const;
    void ChooseLayerGraphic(sMatchState& state, const sRuleMatch& match, int32_t t, int32_t x, int32_t y,
                            const sMacroRoom& room);
    void ChooseOverlayGraphic(cOverlayTileset& overlay, int32_t page, int32_t x, int32_t y);
    bool MatchFords(int32_t x, int32_t y);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::unique_ptr<cMapTile[]> m_pTiles;
    cMaterial* m_pDeepOcean = nullptr;
    cMaterial* m_pDeepRiver = nullptr;
    cMaterial* m_pShallowWater = nullptr;
    cMoveGrid m_ShipGrid;
    cMoveGrid m_ArmyGrid;
    int32_t m_iNeighbour[kNeighbourOffsets] = {};
    float m_fTileSizeX = 4.0f;
    float m_fTileSizeY = 4.0f;
    float m_fRecipTileSizeX = 0.25f;
    float m_fRecipTileSizeY = 0.25f;
    bool m_bCentresSet = false;   // every tile's x and y are its centre at the tile size
};

// Direction from (x1, y1) to (x2, y2) as a code 0..7, 8 for the same point; the
// rule does not wrap.
int32_t Direction8(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

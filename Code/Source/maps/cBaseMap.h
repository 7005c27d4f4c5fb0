// The map base class of the kingdom map and the combat maps.
//
// A map owns its tile grid (cTileMap), a 16-bit tile id per tile, its terrain patch
// grid, its screen view rectangle and five camera presets, and the elevation scale of
// its bitmaps. Every tile query tests its arguments and answers a neutral value (-1,
// 0 or false) without a grid or for a tile outside it.
//
// The map record (Save, Load) is the base part of the map's chunk in map files and
// saved games: the subclass writes its own version first, then the base part, the
// tile records, the river block and its own data.
//
// Movement grids and the path-finding worker: the worker reads the two grids while
// the main thread goes on. Before the main thread frees, reallocates or rewrites the
// grids it takes the map's move-grid gate exclusively, which waits for a running
// search to finish; a search holds the gate shared (LockMoveGridsForSearch) for as
// long as it reads the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "maps/cTileMap.h"
#include "terrain/ter_TerrainPatchGrid.h"

class cByteReader;
class cByteWriter;
class cClientGameObject;
class cClientObjectList;
class cMapList;
class cModelInstance;
struct D3DVECTOR;
class cServerCombatMap;
class cTileset;
class cOverlayTileset;
class cTileRenderMap;

// Map kinds: the three slots of the map list and of the tile set assignments.
enum : int32_t
{
    KINGDOM = 0,
    COMBAT = 1,
    SCRATCH_MAP = 2,
};

// Map flag bits.
enum : uint32_t
{
    MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT = 0x2,
};

constexpr int32_t kMapBaseVersion = 5;
constexpr int32_t kMaxMapTiles = 512;  // the largest width (and height) a map file may give
constexpr int32_t kViewPresets = 5;
constexpr int32_t kBitmapNames = 7;

// One tile as the map record carries it.
struct cTileInfo
{
    uint32_t flags = 0;
    float elevation = 0.0f;
    uint16_t usedLayers = 0;
    uint16_t tileId = 0;
    uint8_t battleTerrain = 0;
};

struct cViewPreset
{
    float yaw = 0.785398f;      // radians
    float pitch = 1.570796f;    // radians
    float distance = 301.0f;
    int16_t value = 32;         // kept with the preset, not read
    float fieldOfView = 1.047198f; // degrees; its sign selects the camera mode
};

class cOverviewMap;
class cBillboardSprite;

class cBaseMap : public IPostTerrainPatchCallback
{
public:
    cBaseMap();
    ~cBaseMap() override;
    cBaseMap(const cBaseMap&) = delete;
    cBaseMap& operator=(const cBaseMap&) = delete;

    // ---- virtual interface
    // Reads the rivers from the river stream while a map is being loaded.
    void PostTerrainPatch() override;
    virtual bool initialize();
    virtual void cleanup();
    virtual int64_t GetMapTicks() const { return 0; }
    virtual int32_t GetMapKind() const { return -1; }
    // Subclasses (re)allocate the tile id grid for columns x rows and clear it.
    virtual bool CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch);
    virtual bool CreateTileMap(int32_t width, int32_t height);
    // Entries for a terrain, elevation and road generator that nothing in the
    // game calls: each does nothing and answers false.
    virtual bool BuildTerrainFromGenerator() { return false; }
    virtual bool BuildElevationFromGenerator() { return false; }
    virtual bool BuildRoadsFromGenerator() { return false; }
    virtual bool AddGeneratedElevation() { return false; }
    virtual bool AddGeneratedElevationToMap() { return false; }
    virtual void SetTileParcel(int32_t, int32_t, int32_t) {}
    // The parcel at a tile point (two tile coordinates); -1 on maps without parcels.
    virtual int32_t GetParcelAtTilePoint(int32_t, int32_t) const { return -1; }
    virtual int32_t GetParcelAtTile(int32_t, int32_t) const { return -1; }
    virtual bool BuildTerrainPatches(int32_t) { return false; }
    // The terrain patch grid over the tiles (n patches per side); the rivers are
    // read from the river stream even when the grid cannot be built.
    bool BuildPatchGrid(int32_t patchesPerSide);
    // Empties the terrain patches' object lists, then deletes every object of
    // the map's two client object lists.
    virtual void Clear();
    virtual bool IsCombatMap() const { return false; }
    // The map's overview, null for a map without one.
    virtual cOverviewMap* GetOverviewMap() { return nullptr; }
    virtual bool IsKingdomMap() const { return false; }
    virtual void SetTileSize(float x, float y);
    virtual void SetViewPreset(int32_t index, bool bSave);
    virtual void SetDefaultView();
    // The map's own line of the debug text (nothing here).
    virtual void DrawDebugInfo() {}
    // The base part of the map record (the subclass has written its version).
    virtual void Save(cByteWriter& out);
    // Reads a map record (the subclass has read its version); false on a bad record.
    virtual bool Load(cByteReader& in);
    virtual bool HasRiverData() const { return false; }
    // Map bitmaps (cMapBuild.cpp). Failures show their message box (caption " Error")
    // and answer false; a bitmap that cannot be read changes nothing.
    virtual bool BuildTerrain(const char16_t* pPath);
    virtual bool BuildElevation(const char16_t* pPath, float fScale, int32_t iOffset);
    virtual bool BuildRoads(const char16_t* pPath);
    // One parcel id per tile from the colours of the bitmap (kingdom map only).
    virtual bool BuildParcels(const char16_t*) { return false; }
    virtual bool ApplyTileElevation(bool bNegate, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float fScale,
                                    int32_t iBase);
    virtual bool ApplyTileElevationToMap(bool bNegate, float fScale, int32_t iBase);
    virtual bool ExportTerrain(const char16_t* pPath);
    virtual bool ExportElevation(const char16_t* pPath);
    virtual bool ExportRoads(const char16_t* pPath);
    // With a name the bitmaps "map\bmp\<name>Terrain.bmp", "Elev" and "Roads"; without
    // one the recorded bitmaps, each moved aside first (BackupBitmapFile).
    virtual bool ExportMap(const char16_t* pName);
    virtual void RebuildBorders() {}
    // All bitmaps of the name ("map\bmp\<name>Terrain.bmp" and the others that
    // exist), or without a name a blank size x size map; then the terrain patches.
    virtual bool ImportMap(const char16_t*, int32_t) { return false; }
    // The common import of both map kinds: the map cleared, the bitmaps of the name
    // that exist (the parcels too with bParcels) or a blank size x size map, the
    // terrain patches (width / 8), the tile render map reset for width / 8 blocks per
    // row, the whole overview painted.
    void ImportBitmaps(const char16_t* pName, int32_t size, bool bParcels);
    // Shows a map error (caption " Error") and answers false.
    static bool MapError(const char16_t* pText);
    // Tile matching drivers: after a build or load (seed 0), over a rectangle grown
    // by one tile (seed 0; note the order: both columns, then both rows), and over the
    // whole map with a fresh seed.
    void MatchTiles();
    virtual void RematchTiles(int32_t x0, int32_t x1, int32_t y0, int32_t y1);
    virtual void RematchAllTiles();
    // The terrain patches rebuild the tile rectangle (grown by one tile, clamped) at
    // their next draw; InvalidateTerrain asks the patch grid for that rebuild.
    void InvalidateTileRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void InvalidateTerrain(bool bFull);
    // The shared tile render map when it composes this map's blocks, else null.
    cTileRenderMap* GetOwnRenderMap() const;
    // n x n tiles of layer 0, elevation 0 (the grid is created when there is none).
    void BuildBlankMap(int32_t n);
    virtual void BeginLoadProgress() {}
    virtual void StepLoadProgress() {}
    virtual void EndLoadProgress() {}

    // ---- tile queries
    int32_t GetWidthInTiles() const;
    int32_t GetHeightInTiles() const;
    int32_t GetTileIndex(int32_t x, int32_t y) const;
    bool GetTileCoords(int32_t index, int32_t& x, int32_t& y) const;
    bool IsValidTile(int32_t x, int32_t y) const;
    bool ContainsTile(int32_t x, int32_t y) const;
    bool IsSize(int32_t width, int32_t height) const;
    void ClampTileRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    int32_t GetTileFlags(int32_t x, int32_t y) const;
    // Tile (x, y): with bSet the bits are OR-ed into its flag word, else cleared;
    // nothing outside the grid.
    void SetTileFlags(int32_t x, int32_t y, uint16_t uBits, bool bSet);
    // The tree or building objects standing on the tile leave the server and
    // the client; the tile is recorded as changed for the cultivation and loses
    // its tree flags (0x120).
    void RemoveTileObject(int32_t x, int32_t y);
    void OrTileFlags(int32_t x, int32_t y, uint16_t uBits);
    bool TestTileFlags(int32_t x, int32_t y, uint16_t uBits) const;
    float GetTileElevation(int32_t x, int32_t y) const;
    void SetTileElevation(int32_t x, int32_t y, float z);
    uint8_t GetTerrainByte(int32_t x, int32_t y) const;
    void SetTerrainByte(int32_t x, int32_t y, uint8_t b);
    // The terrain byte: type in bits 0-4, variant in bits 5-6 (kept in place), flag bit 7.
    int32_t GetTerrainFlag(int32_t x, int32_t y) const { return GetTerrainByte(x, y) >> 7; }
    int32_t GetTerrainFlagAt(int32_t index) const;
    void ClearTerrain(int32_t x, int32_t y) { SetTerrainByte(x, y, 0); }
    void ClearTerrainAt(int32_t index);
    void SetTerrain(int32_t x, int32_t y, int32_t type, int32_t variant) { SetTerrainByte(x, y, uint8_t(type | variant)); }
    void SetTerrainAt(int32_t index, int32_t type, int32_t variant);
    void SetTerrainFlagged(int32_t x, int32_t y, int32_t type, int32_t variant)
    {
        SetTerrainByte(x, y, uint8_t(type | variant | 0x80));
    }
    int32_t GetTerrainType(int32_t x, int32_t y) const { return GetTerrainByte(x, y) & 0x1F; }
    int32_t GetTerrainVariant(int32_t x, int32_t y) const { return GetTerrainByte(x, y) & 0x60; }
    int32_t GetTopTileLayer(int32_t x, int32_t y) const;
    bool IsTileLayerUsed(int32_t x, int32_t y, int32_t layer) const;
    // True when none of the eight neighbour tiles inside the map uses layer 8.
    bool IsIsolatedOnLayer8(int32_t x, int32_t y) const;
    // Sets the layer; the map editor's layer paint mode decides what happens to the
    // other layers first: 1 clears all, 0 clears those above the layer up to the top
    // layer, any other mode none.
    void SetTileLayer(int32_t x, int32_t y, int32_t layer, int32_t iPaintMode = 0);
    bool IsWaterTileAt(int32_t x, int32_t y) const;
    bool IsClearOfDeepWater(int32_t x, int32_t y) const;
    const uint8_t* GetShipMoveGrid() const;
    const uint8_t* GetArmyMoveGrid() const;
    uint8_t GetMoveCost(bool bArmy, int32_t x, int32_t y) const;
    // From (x, y) the first tile that ships and armies can both enter: the tile
    // itself, then square rings of radius 1..20; false (out = the start) when none.
    bool FindLandingTileNear(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
    // From (x, y) in and out the first tile with tile flag 0x10 that armies can
    // enter: the tile itself, then square rings of radius 1..iRings; false (x, y
    // unchanged) when none.
    bool FindPassableTileNear(int32_t& x, int32_t& y, int32_t iRings) const;
    // The tile of the parcel nearest (x, y) by squared distance that armies can
    // stand on; false when the parcel has none.
    bool FindClosestTileInParcel(int32_t parcel, int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
    // The first tile of the parcel armies can stand on in the 5 x 5 block from
    // (x, y) to the right and down, row by row; false when none.
    bool FindUsableTileInParcel(int32_t parcel, int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
    int32_t GetNeighbourTile(int32_t index, int32_t direction) const;
    // All eight in direction order (-1 each without tiles).
    void GetNeighbourTiles(int32_t index, int32_t (&neighbours)[8]) const;
    // The same, counted in the editor's flood-fill statistics.
    int32_t GetNeighbourTileCounted(int32_t index, int32_t direction);
    static int64_t GetNeighbourStepCount() { return s_iNeighbourSteps; }
    int32_t GetDirectionBetweenTiles(int32_t a, int32_t b) const;
    void GetTileSize(float& x, float& y) const;
    int32_t GetTileSizeX() const;
    int32_t GetTileSizeY() const;
    // Ground height between the corner heights of the tile under the point.
    float GetElevationAtPoint(float x, float y) const;
    // The world position of the tile's centre, z the ground height there; the
    // column and row as x and y (z 0) for a tile outside the map.
    void GetTileWorldPosition(int32_t x, int32_t y, float out[3]) const;
    // A game object's position on the ground: its x and y, z the ground height there.
    void GetObjectGroundPosition(const float objectPosition[3], float out[3]) const;
    // The mouse help closes; the overview's colours are recomputed and it is painted anew.
    void ResetOverviewMap();
    // The corner height (x, y) of the terrain patches: the average elevation of those
    // of the tiles (x, y), (x - 1, y), (x - 1, y - 1), (x, y - 1) inside the map.
    float GetVertexElevation(int32_t x, int32_t y) const;
    void ComputeWorldBounds();
    bool IsPointInBounds(float x, float y) const;
    void SetMapKind(int32_t kind);

    // Flags from the terrain type of the tile's top layer (needs a tile set).
    void UpdateTileFlagsFromTerrain(int32_t x, int32_t y);
    // The tree marks (0x120) taken off a tile whose trees are gone; a tile
    // whose terrain itself blocks stays impassable, as a load would make it.
    void ClearTreeTileFlags(int32_t x, int32_t y);
    void UpdateAllTileFlags();
    // Both movement grids from the tile set's movement properties.
    void BuildMoveGrids();
    // Frees the movement grids (after the path finder has stopped reading them).
    void FreeMoveGrids();
    // Tile grid, subclass state, patches and tile id grid.
    void FreeGrids();
    // The grid's tile size (and its reciprocals) from the map's.
    void ApplyTileSizeToGrid();

    // The tile set whose terrain types give flags, movement costs, bitmap colours and
    // graphics: one given to the map, else the game's tile set of the map's id.
    void SetTileset(cTileset* p) { m_pTileset = p; }
    cTileset* GetTileset() const;
    void SetOverlayTileset(cOverlayTileset* p) { m_pOverlayTileset = p; }
    cOverlayTileset* GetOverlayTileset() const;
    int32_t GetTilesetId() const { return m_iTilesetId; }
    void SetTilesetId(int32_t id) { m_iTilesetId = id; }
    int32_t GetOverlayTilesetId() const { return m_iOverlayTilesetId; }
    float GetElevationScale() const { return m_fElevationScale; }
    int32_t GetElevationOffset() const { return m_iElevationOffset; }
    void SetElevationScale(float f) { m_fElevationScale = f; }
    void SetElevationOffset(int32_t i) { m_iElevationOffset = i; }

    // The elevation ranges of every map's elevation bitmaps: a pixel whose low byte
    // lies in low..high (the first such range in the order added) has that elevation.
    struct sElevationRange
    {
        int32_t low, high, elevation;
    };
    static void AddElevationRange(int32_t low, int32_t high, int32_t elevation);
    static void ClearElevationRanges();
    static const std::vector<sElevationRange>& GetElevationRanges();

    // The path finder's hold on the movement grids: while it lives, the main thread
    // does not free, reallocate or rewrite them.
    std::shared_lock<std::shared_mutex> LockMoveGridsForSearch() const
    {
        return std::shared_lock<std::shared_mutex>(m_MoveGridGate);
    }

    // The bitmap names set by the scripts (slot 0 terrain, 2 elevation, 3 roads).
    void SetBitmapName(int32_t index, const char16_t* pName);
    const std::u16string& GetBitmapName(int32_t index) const { return m_BitmapNames[index]; }
    // Moves the bitmap of a slot aside: the name with everything from its first "."
    // replaced by the first number 0..1000 whose file does not exist and ".bmp";
    // false when the slot has no name or every such name exists.
    bool BackupBitmapFile(int32_t index, std::u16string& outName);

    // ---- view rectangle, presets and camera
    void SetViewRectToScreen();
    // Screen layouts are designed for a height of 600: the map is drawn between the
    // interface bars. bEditorActive: the map editor is open (no top bar).
    void ResetViewRect(bool bEditorActive = false);
    void GetViewRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    void SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The view rectangle's right edge at left + (renderer viewport width x w / 800);
    // only the rectangle changes (the renderer's viewport is left alone) and the map
    // no longer counts its viewport as begun.
    void SetViewRectWidth(int32_t w);
    // Between the two the renderer draws into the view rectangle only. Begin answers
    // false while the rectangle is already active.
    bool BeginViewport();
    void EndViewport();
    bool IsViewportActive() const { return m_bViewportActive; }
    int32_t GetCurrentPreset() const { return m_iCurrentPreset; }
    cViewPreset& GetViewPreset(int32_t index) { return m_Presets[index]; }
    void SaveCameraView();
    void CenterViewOn(float x, float y);
    void LookAtTile(int32_t x, int32_t y);
    // The player's own jumps of the camera (look at a tile, go to the next
    // army or parcel): nothing while the scenario script holds the camera.
    void PlayerLookAtTile(int32_t x, int32_t y);
    void StoreViewPoint();
    void RestoreViewPoint();
    // The scene's camera put back as SaveCameraView last kept it for this map
    // (its target, eye and the orbit angles between them) with the current
    // preset's projection: the map's own view when it becomes current again.
    void RestoreCameraView();

    // ---- what the scene calls
    // Mouse operations with the screen point; false: not handled.
    virtual bool OnLeftButtonDown(int32_t x, int32_t y);
    virtual bool OnRightButtonDown(int32_t x, int32_t y);
    virtual bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags);
    virtual bool OnRightButtonUp(int32_t x, int32_t y, uint32_t flags);
    virtual bool HandleDoubleClick(int32_t x, int32_t y);
    virtual bool OnMouseMove(int32_t x, int32_t y);
    // The tile hit by the ray through the screen point; false when none
    // (false while the map has no terrain patches).
    virtual bool PickTile(int32_t x, int32_t y, int32_t tile[2]);
    // A click on a tile (button 0 left, 1 right); true when it was used.
    virtual bool HandleClick(int32_t, int32_t, int32_t) { return false; }
    virtual bool HandleLeftButtonUp(int32_t, int32_t) { return false; }
    virtual bool HandleRightButtonUp(int32_t, int32_t) { return false; }
    virtual bool ShowHoverInfo(int32_t, int32_t) { return true; }
    // Selection of what lies inside four world corner points (x, y, z).
    virtual void SelectInQuad(const float[3], const float[3], const float[3], const float[3], int32_t) {}
    // The map editor's sprite brushes on tile (x, y): the trees of a layout
    // (column and tile flag choose it) or count scrub. Only the kingdom map
    // places anything.
    virtual void PlaceSpriteLayout(int32_t, int32_t, int32_t, uint32_t) {}
    virtual void PlaceSpriteScatter(int32_t, int32_t, int32_t) {}
    // The facing preview of the selected companies while a battle runs (combat
    // map); nothing here.
    virtual void DrawOrderPreview() {}
    // The tile under the mouse (-1, -1 none) and the selection box in screen
    // coordinates with its four corner tiles (0 where the drag began, 1 right-top,
    // 2 right-bottom, 3 left-bottom).
    struct cSelectionBox
    {
        bool active = false;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t corners[4][2] = {};
    };
    const cSelectionBox& GetSelectionBox() const { return m_SelectionBox; }
    void GetHoverTile(int32_t& x, int32_t& y) const { x = m_HoverTile[0], y = m_HoverTile[1]; }
    void SetHoverTile(int32_t x, int32_t y) { m_HoverTile[0] = x, m_HoverTile[1] = y; }
    // Inside the screen view rectangle: left <= x < right, top <= y < bottom.
    bool IsInView(int32_t x, int32_t y) const;
    // The terrain pass, the overlays after the messages, and the objects pass
    // (which draws the model render lists).
    virtual void RenderTerrain();
    virtual void DrawOverlays();
    virtual void DrawObjects();
    // The per-frame passes over the map's client object lists (DrawObjects
    // runs them, after the terrain has marked the visible blocks).
    virtual void UpdateClientObjects(float time);

    // The camera distance the scroll speed is measured against, and the five
    // (distance, terrain detail level) pairs the scene chooses from.
    struct DetailDistance
    {
        float m_fDistance;
        int32_t m_iLevel;
    };
    float m_fScrollReferenceDistance = 240.0f;
    DetailDistance m_DetailDistances[5] = {{150, 0}, {200, 1}, {250, 2}, {300, 3}, {350, 4}};

    // ---- client objects
    // The map's own list of client graphics (0) and the list drawn after it
    // (1); null before initialize and after cleanup.
    cClientObjectList* GetClientObjectList(int32_t which) const;
    // Each terrain patch lists the client objects standing on its 8 x 8 tiles.
    // An object is listed on every patch that the bounding square of its
    // graphic, moved to the position (map x, y), touches; nothing when the
    // graphic is missing or has no model. Remove takes the same rectangle, so
    // it must be given the position the object was added at.
    void AddObjectToPatches(cClientGameObject* pObject, const cModelInstance* pGraphic, float x, float y);
    void RemoveObjectFromPatches(cClientGameObject* pObject, const cModelInstance* pGraphic, float x, float y);
    // The same for a client object by the model instance of its graphic.
    void AddObjectToPatches(cClientGameObject* pObject, float x, float y);
    void RemoveObjectFromPatches(cClientGameObject* pObject, float x, float y);
    // Empties every patch's list (the objects are not deleted).
    void ClearPatchObjectLists();
    int32_t GetPatchCount() const { return m_PatchGrid.GetPatchCount(); }
    // The client object list of patch n (row by row), null outside the grid.
    cClientObjectList* GetPatchObjectList(int32_t n) const;
    // Whether the graphic stands in an 8 x 8 block that the render map counts
    // visible: the block of its position, and with bBuilding also those of the
    // four corners of its bounding square there.
    bool IsObjectInVisibleBlock(const cModelInstance& graphic, bool bBuilding, const cTileRenderMap& visible) const;
    // The same for a client object against this map's render map (its blocks
    // are marked visible as the terrain is drawn); false for an object without
    // a model instance or a map without a render map.
    virtual bool IsObjectInVisibleBlock(bool bBuilding, const cClientGameObject& object) const;

    // ---- debug drawing (while the scene's debug overlay is on)
    // Tile outlines, batched between Begin and End; the corner heights are the
    // averages of the four tiles around each corner (clamped to the grid).
    void BeginTileDrawing();
    void DrawTileQuad(int32_t x, int32_t y, uint32_t colour);
    void EndTileDrawing();
    // One tile's outline at once (components 0..255), nothing outside the grid.
    void DrawTileHighlight(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
    // The outline around a block of w x h tiles, and the outline of each tile of it.
    void DrawTileRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void DrawTileBlock(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // Corner (dx, dy) of tile (x, y), dx and dy each -1 or +1.
    float GetCornerElevation(int32_t x, int32_t y, int32_t dx, int32_t dy) const;
    // The corners top-left, top-right, bottom-right, bottom-left in the
    // renderer's axis order (map y, height, map x); false outside the grid.
    bool GetTileQuad(int32_t x, int32_t y, D3DVECTOR out[4]) const;
    // The patch whose top-left tile is (x, y): its tile grid (detail level above
    // 1), its border (above 2) and the label "column row objects" at its centre.
    void DrawPatchDebug(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
    // The debug text lines of the map and of the tile under the mouse.
    void DrawDebugOverlay();
    // The tile line of the debug text for tile (x, y).
    std::u16string FormatTileDebugLine(int32_t x, int32_t y) const;
    // The mouse's selection box (while it is dragged), one pixel wide.
    void DrawSelectionBox();

    // ---- map record
    void WriteTiles(cByteWriter& out);
    bool ReadTiles(cByteReader& in);
    void GetTileInfo(int32_t x, int32_t y, cTileInfo& info) const;
    void SetTileInfo(int32_t x, int32_t y, const cTileInfo& info);
    void WriteRivers(cByteWriter& out);
    // A map record of a combat map file into the server's record of the battle map:
    // its tiles (the map keeps only the loaded version and the saved view point).
    bool ReadServerCombatMapRecord(cByteReader& in, cServerCombatMap& record);
    // This map from such a record; the rivers come from the record's file.
    bool BuildFromServerCombatMap(const cServerCombatMap& record);

    uint32_t GetMapFlags() const { return m_uMapFlags; }
    void SetMapFlags(uint32_t f) { m_uMapFlags = f; }
    int32_t GetLoadedVersion() const { return m_iLoadedVersion; }
    void GetSavedValues(int32_t& a, int32_t& b) const { a = m_iSavedValue1; b = m_iSavedValue2; }
    void SetSavedValues(int32_t a, int32_t b) { m_iSavedValue1 = a; m_iSavedValue2 = b; }
    const std::u16string& GetDescription() const { return m_Description; }
    void GetSavedCamera(float target[3], float eye[3]) const;
    void SetSavedCamera(const float target[3], const float eye[3]);
    void GetSavedViewPoint(float p[3]) const;
    static constexpr float kDefaultTextureScale = 1.0f;
    void SetTextureScales(float u, float v) { m_fTextureScaleU = u; m_fTextureScaleV = v; }
    float GetTextureScaleU() const { return m_fTextureScaleU; }
    float GetTextureScaleV() const { return m_fTextureScaleV; }

    uint16_t GetTileId(int32_t x, int32_t y) const;
    void SetTileId(int32_t x, int32_t y, uint16_t id);

    cTileMap& GetTileMap() { return m_TileMap; }
    const cTileMap& GetTileMap() const { return m_TileMap; }
    cTerrainPatchGrid& GetTerrainPatchGrid() { return m_PatchGrid; }
    const cTerrainPatchGrid& GetTerrainPatchGrid() const { return m_PatchGrid; }
    bool IsCreated() const { return m_bCreated; }

    // The list the map belongs to (set by cMapList::initialize).
    void SetMapList(cMapList* p) { m_pMapList = p; }
    cMapList* GetMapList() const { return m_pMapList; }

    // Reads the fixed fields of a map record (through the view point and the old
    // description). Width and height must be equal, a multiple of 8 and at most 512.
    // Without bKeepAll the map takes only the version and the saved view point.
    bool ReadRecordHeader(cByteReader& in, int32_t& width, int32_t& height, bool bKeepAll);


    // ---- the selection drag: while active, its screen rectangle (left, top,
    // right, bottom)
    bool m_bSelectionDragActive = false;
    int32_t m_SelectionRect[4] = {0, 0, 0, 0};

protected:
    // The scene's perspective switch and field of view from the preset.
    void ApplyPresetProjection(const cViewPreset& p);
    // The first tile in square rings of radius 0..iRadius around (x, y), each
    // ring row by row, for which ok(x, y) holds.
    template <class tOk>
    bool FindTileInRings(int32_t x, int32_t y, int32_t iRadius, tOk ok, int32_t& outX, int32_t& outY) const;
    // The UTF-16 texts of old records: characters up to NUL, LF or CR, at most limit
    // of them kept. The character after a CR ends the text; with bKeepCharAfterCR it
    // takes the CR's place (unless it is NUL or LF), else it is dropped.
    static bool ReadOldText(cByteReader& in, std::u16string& out, size_t limit, bool bKeepCharAfterCR);
    // Seeds the C runtime's random source from the game's random generator.
    void PrepareMatching();
    static void OnTileMatched(void* pMap, int32_t x, int32_t y);
    static void OnTileMatchedRect(void* pMap, int32_t x, int32_t y);
    // Whatever a subclass's record carries between the fixed fields and the tiles.
    virtual bool ReadAfterRecordHeader(cByteReader&) { return true; }
    // The tile id grid, indexed x + y * rows (every map is square).
    bool AllocateTileIdGrid(int32_t columns, int32_t rows);
    void FreeTileIdGrid();
    void ClearBase();
    // What a tile record sets on the tile: the flags or-ed in, the overlay values
    // the road and river flags stand for, the elevation, layers and battle terrain.
    void ApplyTileInfo(int32_t index, const cTileInfo& info);
    // The terrain flag bits of each top layer from the tile set; false without one.
    bool TerrainFlagTable(cTileMap::sFlagUpdate& update) const;
    // UpdateAllTileFlags and BuildMoveGrids in one pass over the tiles.
    void UpdateFlagsAndBuildMoveGrids();
    void BuildMoveGridsWith(const cTileMap::sFlagUpdate* pFlags);
    // The record of a tile (the blocked bit cleared) with the given tile id.
    void CollectTileInfo(int32_t index, uint16_t tileId, cTileInfo& info) const;
    // The tile ids when their grid has the map's size (tile index = id index), else null.
    uint16_t* TileIdsOfGrid() const;
    // Decodes the tile records of a w x h record, handing each to apply(x, y, info).
    template <class tApply>
    bool DecodeTiles(cByteReader& in, int32_t w, int32_t h, tApply&& apply) const;
    // Bytes of one tile record at the loaded version.
    int32_t TileRecordBytes() const;

    int32_t m_iTileIdRows = 0;
    int32_t m_iTileIdColumns = 0;
    int32_t m_iTileIdCount = 0;
    std::unique_ptr<uint16_t[]> m_pTileIds;
    uint32_t m_uMapFlags = 0;
    std::u16string m_Description;
    float m_fTileSizeX = 2.0f;
    float m_fTileSizeY = 2.0f;
    int32_t m_iSavedValue1 = 0;
    int32_t m_iSavedValue2 = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    float m_fMinX, m_fMaxX, m_fMinY, m_fMaxY;
    float m_fElevationScale = 0.0f;
    int32_t m_iElevationOffset = 0;
    std::u16string m_BitmapNames[kBitmapNames];
    cTerrainPatchGrid m_PatchGrid;
    cViewPreset m_Presets[kViewPresets];
    int32_t m_iCurrentPreset = 4;
    int32_t m_iViewLeft = 0, m_iViewTop = 0, m_iViewRight = 800, m_iViewBottom = 600;
    int32_t m_SavedViewport[4] = {};
    bool m_bViewportActive = false;
    bool m_bSelectionBoxActive = false;
    cSelectionBox m_SelectionBox;
    int32_t m_HoverTile[2] = {0, 0};
    int32_t m_iTilesetId = -1;
    int32_t m_iOverlayTilesetId = -1;
    float m_SavedTarget[3] = {};   // renderer axis order: map y, height, map x
    float m_SavedEye[3] = {};
    bool m_bCreated = false;
    int32_t m_iLoadedVersion = 0;
    cTileMap m_TileMap;
    float m_SavedViewPoint[3] = {100.0f, 100.0f, 0.0f};
    float m_fTextureScaleU = kDefaultTextureScale;
    float m_fTextureScaleV = kDefaultTextureScale;
    cByteReader* m_pRiverStream = nullptr;
    bool m_bRiverReadFailed = false;
    std::unique_ptr<cClientObjectList> m_pObjectList;
    std::unique_ptr<cClientObjectList> m_pLateObjectList;
    // Tile size and grid size copied by BeginTileDrawing.
    float m_fDrawTileSizeX = 2.0f, m_fDrawTileSizeY = 2.0f;
    int32_t m_iDrawWidth = 0, m_iDrawHeight = 0;
    std::unique_ptr<cBillboardSprite> m_pSelectionSprite;

    cTileset* m_pTileset = nullptr;
    cOverlayTileset* m_pOverlayTileset = nullptr;
    cMapList* m_pMapList = nullptr;
    mutable std::shared_mutex m_MoveGridGate;
    static int64_t s_iNeighbourSteps;
};

bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy);
bool PointInQuad(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float dx,
                 float dy);

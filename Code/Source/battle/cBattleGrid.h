// The ground of one tactical battle: one cell per combat map tile, each cell 6 x
// 6 world units (cell = floor(world / 6), toward minus infinity also for
// negative values). Every cell has a 32-bit flag word that says how it may be
// crossed and a height byte (the tile's elevation above the grid's base
// elevation plus what object stamps added) for line of sight.
//
// The grid owns two derived maps that follow its flags: the clearance and
// skeleton map and the connected-region map. Objects stamp their footprints
// while the grid is not ready; the battle then calls RebuildDerivedMaps once,
// and from then on every SetCellFlags updates both maps over its rectangle and
// raises the revision (which companies keep beside a cached path).
//
// The width is 64, 128, 256 or 512: a cell (x, y) is element (y << row shift) +
// x of both per-cell arrays. The builders (cMessageSystem::BuildBattleGrid and
// BuildBattleGridFromCombatMap) refuse any other width.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cAdjacencyMap.h"
#include "battle/cSkeletonMap.h"
#include "core/cFixed.h"
#include "core/cVector2f.h"
#include "core/cVector3f.h"

class GSInterpreter;
struct GSOperatorEntry;
class cBaseMap;
class cServerCombatMap;

enum : uint32_t
{
    BATTLE_CELL_BLOCKED = 0x001,        // impassable, unless BATTLE_CELL_OPEN is also set
    BATTLE_CELL_FIXED = 0x002,          // terrain obstacle: unforced flag changes leave the cell alone
    BATTLE_CELL_PENALTY_HIGH = 0x004,
    BATTLE_CELL_PENALTY_MED = 0x008,
    BATTLE_CELL_PENALTY_LOW = 0x010,
    BATTLE_CELL_TERRAIN_CLASS = 0x0E0,  // a 3-bit field, see cBattleCell
    BATTLE_CELL_OPEN = 0x100,           // open passage: passable whatever bits 0 and 1 say
};

// One cell's flag word; bits 9..31 are never set or read by the grid.
struct cBattleCell
{
    uint32_t m_uFlags = 0;

    bool Has(uint32_t bits) const { return (m_uFlags & bits) != 0; }
    // Blocked for the derived maps: bit 0 or 1 without BATTLE_CELL_OPEN.
    bool IsBlockedForMaps() const { return (m_uFlags & 0x003) != 0 && (m_uFlags & BATTLE_CELL_OPEN) == 0; }
    // The terrain class field, 0..7.
    int32_t GetTerrainClass() const { return int32_t((m_uFlags & BATTLE_CELL_TERRAIN_CLASS) >> 5); }
    bool HasTerrainClass() const { return (m_uFlags & BATTLE_CELL_TERRAIN_CLASS) != 0; }
    // Values outside 0..7 are ignored; a class of 0 also clears BATTLE_CELL_BLOCKED.
    void SetTerrainClass(int32_t value);
};

// The tuning the builders read, set by the battle tuning script.
struct cBattleGridTuning
{
    static constexpr int32_t kLayers = 16;
    // Per tile-set layer: 1, 4, 8 or 16 give a cell BATTLE_CELL_BLOCKED,
    // _PENALTY_HIGH, _PENALTY_MED or _PENALTY_LOW; anything else nothing.
    int32_t m_MovementClass[kLayers] = {};
    // The square of the steepness limit (elevation difference between the two
    // neighbours of a tile along an axis, both axes combined).
    float m_fSteepnessThreshold = 121.0f;
};
extern cBattleGridTuning g_BattleGridTuning;
// "SetSteepnessAtWhichImpassabilityOccurs" and "SetBattleMovementPenalty".
extern const GSOperatorEntry g_BattleGridFunctions[];

class cBattleGrid
{
public:
    static constexpr float kCellSize = 6.0f;

    struct sCell
    {
        int32_t x = 0, y = 0;
    };
    // A rectangle in world units.
    struct sWorldRect
    {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    // All cells 0; the heights are left for the builder to write. The width
    // must be one of the four (see RowShiftForWidth).
    cBattleGrid(int32_t width, int32_t height);
    ~cBattleGrid();
    cBattleGrid(const cBattleGrid&) = delete;
    cBattleGrid& operator=(const cBattleGrid&) = delete;

    // The row shift of a width of 64, 128, 256 or 512; false for any other.
    static bool RowShiftForWidth(int32_t width, int32_t& shift);

    // A grid filled from the tiles of a map, or from a combat map record (the
    // algorithms of the two message-system builders, which store the result
    // as a battle's grid). Null when the map's width is not one of the four
    // or its height is below 1. Both may change their source: a map tile with
    // tile flag 0x2000 gets layer 8; a record tile under a moat cell of its
    // castle layout gets tile flag 0x8000. Neither makes the grid ready.
    static std::unique_ptr<cBattleGrid> BuildFromMap(cBaseMap& map);
    static std::unique_ptr<cBattleGrid> BuildFromCombatMap(cServerCombatMap& record);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetRowShift() const { return m_iRowShift; }
    int32_t GetBaseElevation() const { return m_iBaseElevation; }
    bool IsReady() const { return m_bReady; }
    int32_t GetRevision() const { return m_iRevision; }
    // Something the paths depend on changed (a container's links or doors).
    void RaiseRevision() { ++m_iRevision; }

    bool ContainsCell(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_iWidth && y < m_iHeight; }
    // Cell (x, y), which the caller keeps inside the grid.
    cBattleCell& GetCell(int32_t x, int32_t y) { return m_Cells[Index(x, y)]; }
    const cBattleCell& GetCell(int32_t x, int32_t y) const { return m_Cells[Index(x, y)]; }
    // Cell (x, y), or outside the grid the border cell of the selector (1 the
    // blocked border cell, 2 the open one; anything else reads as open).
    const cBattleCell& GetCellOrBorder(int32_t x, int32_t y, int32_t borderSelector) const;
    uint8_t GetCellHeight(int32_t x, int32_t y) const { return m_Heights[Index(x, y)]; }
    uint8_t* GetHeights() { return m_Heights.data(); }
    const std::vector<cBattleCell>& GetCells() const { return m_Cells; }
    cSkeletonMap& GetSkeletonMap() { return *m_pSkeletonMap; }
    cAdjacencyMap& GetAdjacencyMap() { return *m_pAdjacencyMap; }

    // Full rebuild of the skeleton map, then of the adjacency map; ready.
    void RebuildDerivedMaps();

    // A coordinate below 0 (or not a number) becomes 0; one at or beyond
    // width x 6 (height x 6) becomes that limit - 1; others stay.
    void ClampToWorld(cVector2f& point) const;
    void ClampToWorld(cVector3f& point) const;

    // Cells [topLeft, bottomRight) (not clamped): flags = set | (flags &
    // ~clear), except that a BATTLE_CELL_FIXED cell is left alone unless force.
    // Once ready, both derived maps update the rectangle and the revision
    // rises by one.
    void SetCellFlags(const sCell& topLeft, const sCell& bottomRight, uint32_t set, uint32_t clear, bool force);
    // Adds the signed delta to every height byte of [topLeft, bottomRight)
    // (8-bit, wrapping).
    void AddCellHeight(const sCell& topLeft, const sCell& bottomRight, int32_t delta);
    // The cells a world rectangle covers: an edge exactly on a cell boundary
    // does not take the cell beyond it, a rectangle of zero extent still takes
    // one cell; clamped to the grid. Flags as SetCellFlags, then heightDelta
    // when not 0.
    void StampWorldRect(const sWorldRect& rect, uint32_t set, uint32_t clear, bool force, int32_t heightDelta);
    // The regions on the ring of cells around the world rectangle's cells (not
    // clamped), appended by the adjacency map.
    void CollectRegionsAroundWorldRect(std::vector<cAdjacencyMap::sRegionEntry>& list, const sWorldRect& rect) const;

    // True when the straight line between the two world points (z the
    // height) clears every cell height between them. The end points are
    // clamped into the grid first. When blocked and blockerCell is given, it
    // receives the (x, y) of the cell that blocked.
    bool HasLineOfSight(const cVector3f& from, const cVector3f& to, sCell* blockerCell = nullptr);

    // Whether a formation's rectangle (x0, y0)-(x1, y1) in its own frame,
    // placed at the centre and turned by the angle, fits the clearance of the
    // skeleton map, its smaller side grown to (side / 2) x factor + margin (at
    // least 3) each way.
    bool FootprintFits(float x0, float y0, float x1, float y1, const cVector2f& centre, cFixed angle, float factor,
                       float margin) const;

    // Moves a unit of the radius from `from` toward `goal` by at most maxStep,
    // stopping at (and sliding along) blocked cells; hit tells whether the
    // goal's cell was blocked. Cells outside the grid read the border cell of
    // the selector. passOpen lets the walk through BATTLE_CELL_OPEN cells.
    void ClipMove(cVector2f& result, const cVector2f& from, const cVector2f& goal, float maxStep, bool passOpen,
                  int32_t borderSelector, float radius, bool& hit) const;

    // The cell of a world coordinate.
    static int32_t CellOf(float world);

    // Base elevation and height bytes from per-tile elevations (row by row,
    // width x height values): the base is the minimum truncated toward zero,
    // each byte (elevation - minimum) truncated, at most 255.
    void SetElevations(const std::vector<float>& elevations);

private:
    size_t Index(int32_t x, int32_t y) const { return (size_t(uint32_t(y)) << m_iRowShift) + size_t(x); }
    void ClampAxis(float& v, int32_t cells) const;

    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iRowShift = 0;
    int32_t m_iBaseElevation = 0;
    std::vector<cBattleCell> m_Cells;
    cBattleCell m_BlockedBorderCell{BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED};
    cBattleCell m_OpenBorderCell{0};
    const cBattleCell* m_BorderTable[3];
    std::vector<uint8_t> m_Heights;
    std::unique_ptr<cSkeletonMap> m_pSkeletonMap;
    std::unique_ptr<cAdjacencyMap> m_pAdjacencyMap;
    bool m_bReady = false;
    int32_t m_iRevision = 0;
};

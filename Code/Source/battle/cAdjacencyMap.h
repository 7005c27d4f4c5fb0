// The connected-region map of a battle grid: which passable cells can reach
// each other. Every passable cell carries a region number (a byte per cell: 0
// blocked, 1..254 a region, 255 passable but not labelled yet); a full
// rebuild labels the 4-connected areas, and afterwards every change of the
// grid's flags is applied incrementally: newly opened cells take the number
// of a labelled neighbour and count their contacts with other regions instead
// of being relabelled, and the connectivity of any two regions is the widest
// chain of contacts between them.
//
// A grid with more areas than a byte can number gives every area beyond the
// 254th the number 254 (and says so once in the message log).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cVector2f.h"

class cBattleGrid;

class cAdjacencyMap
{
public:
    static constexpr int32_t kMaxRegion = 254;
    static constexpr int32_t kUnlabelled = 255;
    static constexpr int32_t kSelfConnection = 2147483647;

    // One entry of a region list: a cell and the region found there.
    struct sRegionEntry
    {
        int32_t x = 0, y = 0, region = 0;
    };

    virtual ~cAdjacencyMap() = default;
    // The map of a grid, empty until its first RebuildAll.
    static std::unique_ptr<cAdjacencyMap> Create(const cBattleGrid& grid);

    // The strength of the connection between two regions, above 0 when
    // connected: 0 when either is 0 (blocked) or 255 (unlabelled); a region is
    // connected to itself with kSelfConnection.
    virtual int32_t AreRegionsConnected(int32_t a, int32_t b) const = 0;
    // The same for the regions of two cells (x, y) inside the grid.
    virtual int32_t AreCellsConnected(int32_t ax, int32_t ay, int32_t bx, int32_t by) const = 0;
    // The cells the last full rebuild gave region r.
    virtual int32_t GetRegionCellCount(int32_t r) const = 0;
    // Replaces the list by one entry (column, row, new region) for every cell
    // along the segment between the world points whose region differs from
    // the cell before it.
    virtual void ListRegionChanges(std::vector<sRegionEntry>& list, const cVector2f& from, const cVector2f& to) const = 0;
    // Walks from `from` toward `to` (world points) and stops at the first
    // cell whose region is connected to the region of to's cell: its centre
    // in world units. False when there is none (to's cell blocked or never
    // labelled, among others).
    virtual bool FindConnectionPoint(cVector2f& result, const cVector2f& from, const cVector2f& to) const = 0;
    // Appends the regions on the ring of cells around [x0, x1) x [y0, y1)
    // (each bound clamped to the grid), each region other than 0 once, with
    // the first cell where it was met, unless the list has it already.
    virtual void CollectRegionsAroundRect(std::vector<sRegionEntry>& list, int32_t x0, int32_t y0, int32_t x1,
                                          int32_t y1) const = 0;
    virtual void RebuildAll() = 0;
    // Update over the cell rectangle [x0, x1) x [y0, y1).
    virtual void UpdateRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;

    // The region byte of cell (x, y) inside the grid.
    virtual int32_t GetRegion(int32_t x, int32_t y) const = 0;
    // The highest region number in use.
    virtual int32_t GetRegionCount() const = 0;
};

// The connected-region map of a battle grid: which passable cells can reach
// each other. Only the calls the grid makes are here so far: the full rebuild,
// the rectangle update and the ring query all do nothing (no regions are
// known, so the ring query appends nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cBattleGrid;

class cAdjacencyMap
{
public:
    // One entry of a region list: a cell and the region found there.
    struct sRegionEntry
    {
        int32_t x = 0, y = 0, region = 0;
    };

    virtual ~cAdjacencyMap() = default;
    // The map of a grid.
    static std::unique_ptr<cAdjacencyMap> Create(const cBattleGrid& grid);

    // The strength of the connection between two regions, above 0 when
    // connected: 0 when either is 0 (blocked) or 255 (unlabelled); a region is
    // connected to itself with the greatest strength. Without a connectivity
    // table so far, two different regions are not connected.
    virtual int32_t AreRegionsConnected(int32_t a, int32_t b) const
    {
        if (a == 0 || a == 255 || b == 0 || b == 255)
            return 0;
        return a == b ? 2147483647 : 0;
    }
    // Appends the regions on the ring of cells around [x0, x1) x [y0, y1).
    virtual void CollectRegionsAroundRect(std::vector<sRegionEntry>& /*list*/, int32_t /*x0*/, int32_t /*y0*/,
                                          int32_t /*x1*/, int32_t /*y1*/) const
    {
    }
    virtual void RebuildAll() {}
    // Update over the cell rectangle [x0, x1) x [y0, y1).
    virtual void UpdateRect(int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/) {}
};

// A deep water patch: the ocean or one river over one terrain patch. It owns the
// vertex buffer helper its mesh is collected in and answers its neighbours' border
// lookups, so that two patches share the positions of their common edge vertices.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "terrain/ter_VertexBufferHelper.h"

class cDeepWaterPatch
{
public:
    cDeepWaterPatch();
    ~cDeepWaterPatch();

    cVertexBufferHelper* GetHelper() const { return m_pHelper.get(); }
    // Creates the helper for g + 1 vertices per side (Init) or resets the one there is.
    void ResetVertexBufferHelper(int32_t verticesPerSide, const sDeepWaterNeighbours* neighbours);

    // The vertex in slot d of the edge from (x, y + 1) up, (x, y - 1) down, (x + 1, y)
    // left or (x - 1, y) right; false without a helper or outside the grid (a = g + 1).
    bool FindEdgeVertexFromBelow(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;
    bool FindEdgeVertexFromAbove(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;
    bool FindEdgeVertexFromRight(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;
    bool FindEdgeVertexFromLeft(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;

    // The shared triangle strip of a patch whose whole (g + 1) x (g + 1) grid is water:
    // rows alternate direction, each turn repeating the last index once;
    // (g + 1) x (2g + 1) - 2 indices.
    static std::vector<uint16_t> BuildStripIndices(int32_t g);

private:
    std::unique_ptr<cVertexBufferHelper> m_pHelper;
};

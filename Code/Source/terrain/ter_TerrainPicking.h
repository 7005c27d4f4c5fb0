// The picking scratch of a patch grid: the vertices of one patch projected to
// the screen and the triangles scan-converted at a screen row.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DXMath.h"
#include "terrain/ter_TerrainPatch.h"

class cTerrainPatch;

class VertexBuffer
{
public:
    // The patch's vertices as (screen x, screen y, depth, 1/w); false for null.
    bool ProjectPatch(const D3DXMATRIX& matrix, const cTerrainPatch* patch);
    // Nearest and farthest triangle of the patch under the point; m vertices
    // per side. True when any triangle is hit.
    bool FindNearestTriangle(const cTerrainPatch* patch, int32_t x, int32_t y, int32_t m);
    bool triangleHit(int32_t x, int32_t y, int32_t k, float& minDepth, float& maxDepth) const;
    // The tile of the hit (nearest, else farthest); always true.
    bool GetHitTile(int32_t tile[2], int32_t g, int32_t column, int32_t row) const;

    int16_t m_iVerticesPerRow = kPatchSide;
    int16_t m_iVertexCount = kPatchVertices;
    float m_Projected[kPatchVertices][4] = {};
    const cTerrainPatch* m_pPatch = nullptr;
    int16_t m_Strip[2 * kPatchSide] = {};
    int16_t m_Farthest[3] = {};
    int16_t m_Nearest[3] = {};
    int16_t m_iNearestIndex = -1;
    int16_t m_iFarthestIndex = -1;
};

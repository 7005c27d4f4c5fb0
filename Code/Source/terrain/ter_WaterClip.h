// Water-line clipping: the two triangles of a tile that still has land on it are cut
// where the water surface meets the terrain, with alpha 0 on the cut and an extra
// vertex where the alpha ramp reaches 1, so that the ramp stays linear. Positions are
// (world y, height, world x); corners 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left.
#pragma once

#include <cstdint>

#include "terrain/ter_VertexBufferHelper.h"

// Height and alpha of the water at one map vertex.
struct sWaterVertex
{
    float height = 0.0f;
    float alpha = 0.0f;
};

// What the clipping reads of the deep water build: the water vertex array of the
// (w + 1)^2 map vertices and the patch size g.
struct sWaterClipContext
{
    const sWaterVertex* vertices = nullptr;
    int32_t width = 0;
    int32_t tilesPerPatch = 8;
};

struct sQuadCorner
{
    int32_t x = 0;  // local grid point of the patch
    int32_t y = 0;
    sWaterPos pos;
};

struct sWaterQuad
{
    sQuadCorner c[4];
};

struct sWaterPolygon
{
    int32_t v[6] = {0, 0, 0, 0, 0, 0};
    int32_t count = 0;
};

// The point where the water surface meets the terrain on the edge from corner a to
// corner b, and its fraction of the edge from a.
sWaterPos EdgeCrossing(int32_t a, int32_t b, const sWaterQuad& terrain, const sWaterQuad& water, float tileWidth,
                       float& fraction);
// True: split the quad along the diagonal 0-2.
bool ChooseQuadDiagonal(const sWaterQuad& terrain, const sWaterQuad& water);
// Clips the triangle of corners tri[0..2]; true when it was cut (or removed).
bool ClipWaterTriangle(sWaterPolygon& polygon, const int32_t tri[3], const sWaterQuad& terrain,
                       const sWaterQuad& water, float tileWidth, int32_t patchColumn, int32_t patchRow,
                       const sWaterClipContext& context, cVertexBufferHelper& helper);
// Splits the quad into two triangles and clips both; swapped tells the 0-2 split.
bool ClipWaterQuad(const sWaterQuad& terrain, const sWaterQuad& water, float tileWidth, sWaterPolygon& a,
                   sWaterPolygon& b, cVertexBufferHelper& helper, int32_t patchColumn, int32_t patchRow,
                   const sWaterClipContext& context, bool& swapped);

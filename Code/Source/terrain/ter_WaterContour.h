// The deep water contour: the height of the water surface and its alpha at every
// map vertex. Vertices where open water meets land are samples whose terrain height
// is the water level there; every other water vertex gets the inverse-distance mean
// of the samples, searched in 16 x 16 buckets of 33 x 33 vertices ring by ring; near
// the shore the alpha rises with the depth.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/ter_WaterClip.h"

// What the contour needs of one tile.
struct sContourTile
{
    bool water = false;      // uses the water layer (grown tiles included)
    bool landLayer = false;  // uses one of the land layers 0..6
    bool grown = false;      // mark bit 0x80: grown into the land by the build
    uint32_t flags = 0;      // the tile's flag word
};

struct sContourParameters
{
    float minDepthForAlpha = 0.0f;
    float maxDepthForAlpha = 0.00001f;
    float heightRatioFilter = 0.4f;
    float globalAltOffset = 0.0f;
    uint32_t requiredFlags = 0;
    uint32_t forbiddenFlags = 0x2000;
};

// w x w tiles (row by row), (w + 1)^2 terrain vertex heights, patches of g tiles;
// fills out with (w + 1)^2 {water height, alpha}. False for sizes that do not fit.
bool BuildWaterContour(int32_t w, int32_t g, const std::vector<sContourTile>& tiles,
                       const std::vector<float>& terrainHeights, const sContourParameters& parameters,
                       std::vector<sWaterVertex>& out);

// The tiles water grew into during a build, to be made land again at its end.
class cGrownTiles
{
public:
    // Returns the new count.
    int32_t Add(uint32_t tile);
    // Makes every recorded tile land again (no water layer, no grown mark) and empties
    // the set; returns the count before.
    int32_t Restore(std::vector<sContourTile>& tiles);
    void Free();
    int32_t GetCount() const { return int32_t(m_Tiles.size()); }

private:
    std::vector<uint32_t> m_Tiles;
};

// Lets water grow r tiles into the land: a land tile grows when an eligible plain
// water tile lies within r rows and columns of it, outside its own row and column.
// A grown tile does not make others grow.
void GrowWaterTiles(int32_t w, int32_t r, uint32_t required, uint32_t forbidden, std::vector<sContourTile>& tiles,
                    cGrownTiles& grown);

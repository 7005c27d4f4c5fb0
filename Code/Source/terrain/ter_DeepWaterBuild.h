// The deep water build: turns a map's water tiles and river curves into the
// finished deep water patches of its deep water record (ter_DeepWaterRecord.h).
//
// In this order: water grows into the land around it (MaxTileDist tiles), the
// contour gives every map vertex its water height and alpha, the river pass
// makes the river vertex records and marks the tiles a river touches, every
// terrain patch decides on its ocean patch and its river patches (one per river
// running through its block) with their vertex lists, the quad pass cuts every
// shore tile at the water line (patches row by row, so each takes the border
// vertices of the patches built before it), and the grown tiles are land again.
//
// The build reads only the tiles and vertex heights handed to it, so a map can
// be built without a device (the map tools do so before they save the map).
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/ter_DeepWaterRecord.h"

class cBaseMap;

// Water parameter numbers (positions in cDeepWaterRecord::m_Parameters).
enum : int32_t
{
    WP_MAX_DEPTH_FOR_ALPHA = 0,
    WP_MAX_DEPTH_FOR_ALPHA_BL = 1,
    WP_MIN_DEPTH_FOR_ALPHA = 2,
    WP_MIN_DEPTH_FOR_ALPHA_BL = 3,
    WP_HEIGHT_RATIO_FILTER = 4,
    WP_GLOBAL_ALT_OFFSET = 5,
    WP_MAX_TILE_DIST = 6,
    WP_WHITEWATER_DISTANCE = 7,
    WP_NUM_OCEAN_NON_SHADER = 8,
    WP_NUM_OCEAN_SHADER = 9,
    WP_NUM_MOAT_NON_SHADER = 10,
    WP_NUM_MOAT_SHADER = 11,
};

float GetWaterParameterFloat(const cDeepWaterRecord& r, int32_t i);
int32_t GetWaterParameterInt(const cDeepWaterRecord& r, int32_t i);
void SetWaterParameterFloat(cDeepWaterRecord& r, int32_t i, float v);
void SetWaterParameterInt(cDeepWaterRecord& r, int32_t i, int32_t v);
// The twelve defaults a map without a stored record starts its build with.
void SetDefaultWaterParameters(cDeepWaterRecord& r);

// Tile mark bits the build works with.
enum : uint8_t
{
    DW_MARK_SPLIT = 0x20,      // the water quad is split along its other diagonal
    DW_MARK_WATER_ONLY = 0x40, // no layer but the two water layers
    DW_MARK_BUILD = 0x80,      // grown / touched by a river
};

struct sDeepWaterBuildInput
{
    int32_t width = 0;         // w tiles per side, 8 n
    int32_t tilesPerPatch = 8; // g
    int32_t tileWidth = 0;     // world units along the map's x
    int32_t tileDepth = 0;     // along the map's y
    bool combatMap = false;
    std::vector<uint16_t> usedLayers;   // w x w used-layer masks
    std::vector<uint16_t> flags;        // w x w tile flags
    std::vector<float> vertexHeights;   // (w + 1)^2 terrain heights, y x (w + 1) + x
};

// The tiles and heights of a map.
bool GatherDeepWaterInput(const cBaseMap& map, sDeepWaterBuildInput& in);

// Fills record.m_Patches (n x n), m_SharedIndices and m_TileBitmap from the tiles,
// the record's parameters and its rivers. False (record patches untouched) for a
// size the build does not take.
bool BuildDeepWaterGeometry(const sDeepWaterBuildInput& in, cDeepWaterRecord& record);

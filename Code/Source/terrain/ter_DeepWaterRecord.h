// The map's deep water record: the water parameters, the rivers, the shared strip of
// all-water patches, the finished deep water patches of every terrain patch and the
// tile bitmap of swapped quad diagonals. A loaded map keeps it as read, so that it
// draws without computing the water again, and writes it back from this copy.
//
// Layout (little-endian): version (2 written; 1 and 2 read), 12 parameters (8 in
// version 1), river count (at most 4), the rivers, the shared strip (count, indices),
// n^2 terrain patch records, w x (w / 8) bytes of tile bitmap.
// Terrain patch record: has ocean (uint8), river patch count (uint32), the ocean
// patch, then per river patch its river index (uint32) and the patch.
// Patch: full (uint8); when not full the index count and indices (uint16), the record
// ending there when the count is 0; vertex count (uint16), positions (3 floats each),
// alphas (a byte each), and for river patches foam, u and v (a float each).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terrain/ter_River.h"
#include "terrain/ter_VertexBufferHelper.h"

class cByteReader;
class cByteWriter;

struct sDeepWaterPatchRecord
{
    bool full = false;
    std::vector<uint16_t> indices;
    std::vector<sWaterPos> positions;
    std::vector<uint8_t> alphas;
    std::vector<float> foam, u, v;  // river patches only
};

struct sRiverPatchRecord
{
    uint32_t river = 0;
    sDeepWaterPatchRecord patch;
};

struct sTerrainPatchDeepWater
{
    bool hasOcean = false;
    sDeepWaterPatchRecord ocean;
    std::vector<sRiverPatchRecord> rivers;
};

class cDeepWaterRecord
{
public:
    static constexpr uint32_t kVersion = 2;
    static constexpr int32_t kMaxRivers = 4;
    static constexpr int32_t kParameterCount = 12;

    // Parameters 0..11 as their 32-bit patterns (floats and integers in table order).
    uint32_t m_Parameters[kParameterCount] = {};
    int32_t m_iRiverCount = 0;
    cRiver m_Rivers[kMaxRivers];
    std::vector<uint16_t> m_SharedIndices;
    std::vector<sTerrainPatchDeepWater> m_Patches;  // n x n, row by row
    std::vector<uint8_t> m_TileBitmap;              // w x (w / 8)

    // Everything empty: no parameters, no rivers, no patches.
    void Clear();

    // A new river (texture scale 1, width 12, speed 1, no segments); -1 when four exist.
    int32_t AddRiver();
    // Removes river i (the later ones move down); false when i is not below the count.
    bool DeleteRiver(int32_t i);
    bool SwapRivers(int32_t i, int32_t j);
    // Null when i is not below the count.
    cRiver* GetRiver(int32_t i) { return i >= 0 && i < m_iRiverCount ? &m_Rivers[i] : nullptr; }
    // Reads the record of a grid of n x n patches (w = 8n tiles). False, with the
    // reason in error and the record cleared, on an unknown version, a count over its
    // limit, an index outside its vertices or river list, or a record cut short.
    bool Load(cByteReader& in, int32_t patchesPerSide, std::string* error = nullptr);
    // Writes the record (version 2, all twelve parameters) for n x n patches: patches
    // the record does not hold are written empty and a short tile bitmap as zeros.
    void Save(cByteWriter& out, int32_t patchesPerSide) const;
};

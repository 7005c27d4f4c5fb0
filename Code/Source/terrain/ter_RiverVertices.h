// River vertex records: per map vertex near a river, the values of all four rivers
// (texture coordinates across and along, fading where a river runs into another,
// foam at a junction). The records live in a growable heap and are found through
// one index grid per terrain patch; record indices are 32-bit, so large maps with
// long rivers cannot run out of them.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/ter_VertexBufferHelper.h"

struct sRiverVertex
{
    float u[4];
    float v[4];
    float alphaFactor[4];
    float foam[4];
    float signedDistance[4];
    float along[4];
    uint8_t nearRiver[4];
    uint8_t inside[4];
    uint8_t link[4];  // 255 = none
};
static_assert(sizeof(sRiverVertex) == 108, "a river vertex record is 108 bytes");

class IDWVertHeap
{
public:
    virtual ~IDWVertHeap() = default;
    virtual uint32_t Add() = 0;
    virtual void Reset() = 0;
    virtual void Free() = 0;
};

class cRiverVertHeap : public IDWVertHeap
{
public:
    static constexpr uint32_t kGrowBy = 324;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The index of a new zeroed record.
    uint32_t Add() override;
    void Reset() override { m_uCount = 0; }
    void Free() override;
    uint32_t GetCount() const { return m_uCount; }
    uint32_t GetCapacity() const { return uint32_t(m_Records.size()); }
    // Null for an index not below the count.
    sRiverVertex* Get(uint32_t i) { return i < m_uCount ? &m_Records[i] : nullptr; }

private:
    std::vector<sRiverVertex> m_Records;
    uint32_t m_uCount = 0;
};

// River values for the vertices the clipping makes between two grid points of a
// river patch: interpolated between the records of the two points.
class cDeepRiverPatchTerrainIntersectionData : public IClientTerrainIntersectionData
{
public:
    // grid: the patch's (g + 1)^2 record indices (kNone = no record); river 0..3.
    cDeepRiverPatchTerrainIntersectionData(cRiverVertHeap* heap, const uint32_t* grid, int32_t verticesPerSide,
                                           int32_t river);

    // Appends {alpha factor, foam, u, v} of A + t (B - A); entries of points without
    // a record count as zero.
    uint16_t AddInterpolated(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float t) override;
    // Four floats, or null when i is not below the count.
    const float* GetEntry(int32_t i) const;
    int32_t GetCount() const { return int32_t(m_Entries.size() / 4); }

private:
    const sRiverVertex* Record(int32_t x, int32_t y) const;

    std::vector<float> m_Entries;
    cRiverVertHeap* m_pHeap;
    const uint32_t* m_pGrid;
    int32_t m_iPerSide;
    int32_t m_iRiver;
};

class cRiver;

// The river pass of the deep water build over a w x w map of n x n patches of g tiles.
struct sRiverPassInput
{
    int32_t width = 0;
    int32_t tilesPerPatch = 8;
    int32_t tileSizeX = 0;  // world units per tile, whole numbers
    int32_t tileSizeY = 0;
    const std::vector<uint8_t>* waterTiles = nullptr;  // w x w: 1 for a water tile (grown ones included)
    cRiver* rivers = nullptr;
    int32_t riverCount = 0;
    float whitewaterDistance = 2.0f;
};

struct sRiverPassOutput
{
    cRiverVertHeap heap;
    // One grid per patch, (g + 1)^2 record indices (cRiverVertHeap::kNone = none);
    // empty for a patch no river reaches.
    std::vector<std::vector<uint32_t>> grids;
    std::vector<uint8_t> riverTiles;  // w x w: 1 where a river touches the tile
};

// Fills the records of every vertex of a water tile near a river, links rivers that
// overlap, fades a river that runs into a lower one and puts foam at the junction.
// False for sizes that do not fit.
bool BuildRiverVertices(const sRiverPassInput& in, sRiverPassOutput& out);

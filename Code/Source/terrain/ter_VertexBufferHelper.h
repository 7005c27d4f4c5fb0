// Collects the vertices and triangles of one deep water patch while it is built:
// every grid point of the patch's (g + 1) x (g + 1) grid gets at most one vertex and
// every edge between neighbouring grid points (straight or diagonal) at most two, so
// that triangles of adjacent tiles share their vertices. On the patch border the
// helper takes the position a neighbouring patch already made on the same edge, so
// that the meshes of two patches meet without cracks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cDeepWaterPatch;

// A position of a water vertex: (world y, height, world x).
struct sWaterPos
{
    float v[3] = {0, 0, 0};
};

// The provider of per-vertex values for vertices made between two grid points.
class IClientTerrainIntersectionData
{
public:
    virtual ~IClientTerrainIntersectionData() = default;
    // An entry interpolated between grid points (x1, y1) and (x2, y2) at t; returns its index.
    virtual uint16_t AddInterpolated(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float t) = 0;
};

// The deep water patches above, right, below and left of a patch (null where none).
struct sDeepWaterNeighbours
{
    cDeepWaterPatch* p[4] = {nullptr, nullptr, nullptr, nullptr};
};

class IDeepWaterVertexBufferHelper
{
public:
    virtual ~IDeepWaterVertexBufferHelper() = default;
};

class cVertexBufferHelper : public IDeepWaterVertexBufferHelper
{
public:
    static constexpr int32_t kGrowBy = 64;
    static constexpr int32_t kSlotsPerPoint = 17;

    cVertexBufferHelper(int32_t verticesPerSide, const sDeepWaterNeighbours* neighbours);

    int32_t Init();
    int32_t Reset(const sDeepWaterNeighbours* neighbours);
    void SetIntersectionData(IClientTerrainIntersectionData* p) { m_pRiver = p; }
    uint16_t GetIntersectionIndex(int32_t vertex) const;
    int32_t AddGridVertex(int32_t x, int32_t y, const sWaterPos& pos);
    int32_t AddEdgeVertex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const sWaterPos& pos, int32_t d, float value,
                          float t);
    // Writes each 12-byte position at destination + offset + i x stride; returns count x 12.
    int32_t CopyPositions(void* destination, int32_t stride, int32_t offset) const;
    // Copies the indices (2 bytes each); returns their bytes.
    int32_t CopyIndices(void* destination) const;
    int32_t GetVertexCount() const { return m_iVertexCount; }
    int32_t GetIndexCount() const { return int32_t(m_Indices.size()); }
    // A fan around the first vertex, in the opposite turning sense of the polygon.
    void AddPolygon(const int32_t* vertices, int32_t count);
    // The vertex code (grid point number, or NOT value index); value for an edge vertex.
    int32_t GetEdgeVertexValue(int32_t vertex, float& value) const;
    void FreeSlotTable() { m_Slots.clear(); m_Slots.shrink_to_fit(); }
    bool FindEdgeVertex(int32_t x, int32_t y, int32_t d, int32_t direction, sWaterPos& pos) const;

    const sWaterPos& GetPosition(int32_t vertex) const { return m_Positions[size_t(vertex)]; }
    const std::vector<int16_t>& GetIndices() const { return m_Indices; }

    // The direction of a step (dx, dy) in -1..1; 8 for no step.
    static int32_t Direction(int32_t dx, int32_t dy);

private:
    int32_t AppendVertex(int16_t code, const sWaterPos& pos);
    bool FindOnBorder(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dir, int32_t d, sWaterPos& pos) const;

    std::vector<int32_t> m_Slots;
    std::vector<sWaterPos> m_Positions;
    std::vector<int16_t> m_Codes;
    std::vector<uint16_t> m_Extra;
    std::vector<float> m_Values;
    int32_t m_iVertexCount = 0;
    int32_t m_iPerSide = 0;
    const sDeepWaterNeighbours* m_pNeighbours = nullptr;
    std::vector<int16_t> m_Indices;
    IClientTerrainIntersectionData* m_pRiver = nullptr;
};

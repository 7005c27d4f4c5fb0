/*
 * Gathers the vertices and triangles of a deep water patch and hands back an existing vertex when
 * the same grid point or edge is asked for again. The slot table makes this work: a grid point has
 * one slot for itself and two for each of eight directions, holding a vertex number or -1. New
 * vertices pass through AppendVertex, which keeps positions, codes and extra indices in step. Init
 * or Reset must come before vertices are added, and the slot table must last until neighbouring
 * patches have looked up the border edges they share.
 */
#include "terrain/ter_VertexBufferHelper.h"

#include <algorithm>
#include <cstring>

#include "terrain/ter_DeepWaterPatch.h"

namespace
{
// Indexed by 3 x dx + dy + 4.
const int32_t kDirectionTable[9] = {6, 5, 4, 0, 8, 3, 1, 2, 7};
}

int32_t cVertexBufferHelper::Direction(int32_t dx, int32_t dy)
{
    // Directions 0 and 3 are the vertical steps and 2 and 5 the horizontal ones, which
    // FindOnBorder relies on; the other numbers below 8 are diagonal. A step of (-1, 1) has index
    // 2 and direction 4.
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return 8;
    return kDirectionTable[3 * dx + dy + 4];
}

cVertexBufferHelper::cVertexBufferHelper(int32_t verticesPerSide, const sDeepWaterNeighbours* neighbours)
    : m_iPerSide(verticesPerSide), m_pNeighbours(neighbours)
{
}

int32_t cVertexBufferHelper::Init()
{
    // Room for one vertex per grid point to begin with; AppendVertex enlarges the arrays when edge
    // vertices go beyond that.
    const size_t points = size_t(m_iPerSide) * size_t(m_iPerSide);
    m_Slots.assign(points * kSlotsPerPoint, -1);
    m_Positions.assign(points, sWaterPos{});
    m_Codes.assign(points, int16_t(-1));
    m_Extra.assign(points, 0xFFFF);
    m_Values.clear();
    m_Values.reserve(kGrowBy);
    m_Indices.clear();
    m_Indices.reserve(kGrowBy);
    m_iVertexCount = 0;
    return -1;
}

int32_t cVertexBufferHelper::Reset(const sDeepWaterNeighbours* neighbours)
{
    // The neighbours are held by pointer and must stay alive while edges are added. The position
    // array keeps its size and old contents, since the count alone says which entries are valid.
    m_pNeighbours = neighbours;
    m_iVertexCount = 0;
    m_Indices.clear();
    m_Values.clear();
    // FreeSlotTable may have emptied the table, and without it both add methods return -1.
    if (m_Slots.empty())
        m_Slots.resize(size_t(m_iPerSide) * size_t(m_iPerSide) * kSlotsPerPoint);
    std::fill(m_Slots.begin(), m_Slots.end(), -1);
    std::fill(m_Codes.begin(), m_Codes.end(), int16_t(-1));
    std::fill(m_Extra.begin(), m_Extra.end(), uint16_t(0xFFFF));
    return -1;
}

uint16_t cVertexBufferHelper::GetIntersectionIndex(int32_t vertex) const
{
    return vertex >= 0 && vertex < m_iVertexCount ? m_Extra[size_t(vertex)] : uint16_t(0xFFFF);
}

int32_t cVertexBufferHelper::AppendVertex(int16_t code, const sWaterPos& pos)
{
    if (size_t(m_iVertexCount) >= m_Positions.size())
    {
        const size_t n = m_Positions.size() + kGrowBy;
        m_Positions.resize(n);
        m_Codes.resize(n, int16_t(-1));
        m_Extra.resize(n, 0xFFFF);
    }
    m_Positions[size_t(m_iVertexCount)] = pos;
    m_Codes[size_t(m_iVertexCount)] = code;
    m_Extra[size_t(m_iVertexCount)] = 0xFFFF;
    return m_iVertexCount++;
}

int32_t cVertexBufferHelper::AddGridVertex(int32_t x, int32_t y, const sWaterPos& pos)
{
    if (x < 0 || y < 0 || x >= m_iPerSide || y >= m_iPerSide || m_Slots.empty())
        return -1;
    const int32_t point = y * m_iPerSide + x;
    int32_t& slot = m_Slots[size_t(point) * kSlotsPerPoint];
    if (slot >= 0)
        return slot;
    // The code of a grid vertex is its point number, never negative, which keeps it apart from
    // edge vertices. With 9 vertices per side, point (3, 2) has code 21.
    slot = AppendVertex(int16_t(point), pos);
    return slot;
}

bool cVertexBufferHelper::FindOnBorder(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dir, int32_t d,
                                       sWaterPos& pos) const
{
    if (!m_pNeighbours)
        return false;
    // The shared line has other coordinates in the neighbour: column 0 here is column g of the
    // left patch, and row g here is row 0 of the patch below. A diagonal edge cannot lie on a
    // border and finds nothing.
    const int32_t g = m_iPerSide - 1;
    const int32_t a = m_iPerSide;
    if (dir == 0 || dir == 3)
    {
        const cDeepWaterPatch* n = nullptr;
        int32_t column = 0;
        if (x1 == 0)
        {
            n = m_pNeighbours->p[3];
            column = g;
        }
        else if (x1 == g)
        {
            n = m_pNeighbours->p[1];
            column = 0;
        }
        if (!n)
            return false;
        const int32_t up = std::min(y1, y2), down = std::max(y1, y2);
        // A slot belongs to the end its edge was named from, so the neighbour is asked for the
        // edge from both ends.
        return n->FindEdgeVertexFromBelow(a, column, up, d, pos) || n->FindEdgeVertexFromAbove(a, column, down, d, pos);
    }
    if (dir == 2 || dir == 5)
    {
        const cDeepWaterPatch* n = nullptr;
        int32_t row = 0;
        if (y1 == 0)
        {
            n = m_pNeighbours->p[0];
            row = g;
        }
        else if (y1 == g)
        {
            n = m_pNeighbours->p[2];
            row = 0;
        }
        if (!n)
            return false;
        const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
        return n->FindEdgeVertexFromRight(a, left, row, d, pos) || n->FindEdgeVertexFromLeft(a, right, row, d, pos);
    }
    return false;
}

int32_t cVertexBufferHelper::AddEdgeVertex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const sWaterPos& pos,
                                           int32_t d, float value, float t)
{
    // The slot depends on the start point and the direction, so an edge named from its other end
    // gets a vertex of its own. When the slot is taken, the first position, value and t stay in
    // force.
    const int32_t dir = Direction(x2 - x1, y2 - y1);
    if (dir == 8 || x1 < 0 || y1 < 0 || x1 >= m_iPerSide || y1 >= m_iPerSide || m_Slots.empty())
        return -1;
    const int32_t point = y1 * m_iPerSide + x1;
    // Slot 0 is the grid vertex; direction 2 with d 1 uses slot 1 + 1 + 4 = 6, and direction 7
    // with d 1 the last one, 16.
    int32_t& slot = m_Slots[size_t(point) * kSlotsPerPoint + size_t(1 + (d & 1) + 2 * dir)];
    if (slot >= 0)
        return slot;
    sWaterPos p = pos;
    sWaterPos shared;
    if (FindOnBorder(x1, y1, x2, y2, dir, d & 1, shared))
        p = shared;
    m_Values.push_back(value);
    // The code is NOT the value's index, so the first value gives -1 and the second -2.
    const int32_t vertex = AppendVertex(int16_t(~int32_t(m_Values.size() - 1)), p);
    // The slot reference stays valid: the slot table never grows here.
    slot = vertex;
    if (m_pRiver)
        m_Extra[size_t(vertex)] = m_pRiver->AddInterpolated(x1, y1, x2, y2, t);
    return vertex;
}

int32_t cVertexBufferHelper::CopyPositions(void* destination, int32_t stride, int32_t offset) const
{
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < m_iVertexCount; ++i)
        std::memcpy(out + offset + size_t(i) * size_t(stride), m_Positions[size_t(i)].v, 12);
    return m_iVertexCount * 12;
}

int32_t cVertexBufferHelper::CopyIndices(void* destination) const
{
    if (!m_Indices.empty())
        std::memcpy(destination, m_Indices.data(), m_Indices.size() * 2);
    return int32_t(m_Indices.size() * 2);
}

void cVertexBufferHelper::AddPolygon(const int32_t* q, int32_t n)
{
    // Corners 0, 1, 2, 3 give the triangles 0 2 1 and 0 3 2. Fewer than three corners, as in a
    // polygon clipped away, give none.
    for (int32_t i = 0; i + 2 < n; ++i)
    {
        m_Indices.push_back(int16_t(q[0]));
        m_Indices.push_back(int16_t(q[i + 2]));
        m_Indices.push_back(int16_t(q[i + 1]));
    }
}

int32_t cVertexBufferHelper::GetEdgeVertexValue(int32_t vertex, float& value) const
{
    if (vertex < 0 || vertex >= m_iVertexCount)
        return -1;
    const int32_t code = m_Codes[size_t(vertex)];
    if (code < 0)
    {
        const int32_t i = ~code;
        value = i < int32_t(m_Values.size()) ? m_Values[size_t(i)] : 0.0f;
    }
    return code;
}

bool cVertexBufferHelper::FindEdgeVertex(int32_t x, int32_t y, int32_t d, int32_t direction, sWaterPos& pos) const
{
    // Nothing is found once FreeSlotTable has run, so a patch must keep its table while neighbours
    // may still ask.
    if (x < 0 || y < 0 || x >= m_iPerSide || y >= m_iPerSide || direction < 0 || direction > 7 || m_Slots.empty())
        return false;
    const int32_t v = m_Slots[size_t(y * m_iPerSide + x) * kSlotsPerPoint + size_t(1 + (d & 1) + 2 * direction)];
    if (v < 0)
        return false;
    pos = m_Positions[size_t(v)];
    return true;
}

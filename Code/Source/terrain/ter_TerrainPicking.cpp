/*
 * Finds which terrain tile lies under a screen point. ProjectPatch fills m_Projected with one
 * patch's vertices, FindNearestTriangle walks the triangle strips over them and keeps the vertex
 * triples of the nearest and farthest hit, and GetHitTile turns a triple into a tile. The members
 * hold one patch at a time, so the three steps must finish for it before another is projected.
 */
#include "terrain/ter_TerrainPicking.h"

#include <algorithm>

bool VertexBuffer::ProjectPatch(const D3DXMATRIX& m, const cTerrainPatch* patch)
{
    m_pPatch = patch;
    if (!patch || !patch->GetPositions())
        return false;
    const float* pos = patch->GetPositions();
    for (int32_t v = 0; v < m_iVertexCount; ++v)
    {
        const float* p = &pos[size_t(v) * 3];
        const float X = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
        const float Y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
        const float Z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43;
        const float W = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
        const float rw = W != 0.0f ? 1.0f / W : 0.0f;
        m_Projected[v][0] = X * rw, m_Projected[v][1] = Y * rw, m_Projected[v][2] = Z * rw, m_Projected[v][3] = rw;
    }
    return true;
}

bool VertexBuffer::FindNearestTriangle(const cTerrainPatch* patch, int32_t x, int32_t y, int32_t m)
{
    m_pPatch = patch;
    // These depths run on across the strips without a reset, so a later strip records a hit only
    // when it beats the earlier ones.
    float nearDepth = 1e12f, farDepth = -1e12f, bestNear = 1e12f, bestFar = -1e12f;
    m_iNearestIndex = m_iFarthestIndex = -1;
    m = std::min<int32_t>(m, kPatchSide);
    for (int32_t i = 0; i + 1 < m; ++i)
    {
        for (int32_t j = 0; j < m; ++j)
        {
            m_Strip[2 * j] = int16_t(i * m + j);
            m_Strip[2 * j + 1] = int16_t((i + 1) * m + j);
        }
        int32_t stripNear = -1, stripFar = -1;
        // Triangle k uses strip entries k to k + 2, so with m = 9 and 18 entries k runs 0..15.
        for (int32_t k = 0; k <= 2 * m - 3; ++k)
        {
            float dMin, dMax;
            if (!triangleHit(x, y, k, dMin, dMax))
                continue;
            const float d = dMin;
            if (d > farDepth)
                farDepth = d, stripFar = k;
            if (d < nearDepth)
                nearDepth = d, stripNear = k;
        }
        if (stripNear >= 0 && nearDepth < bestNear)
        {
            bestNear = nearDepth;
            m_iNearestIndex = int16_t(stripNear);
            std::copy(&m_Strip[stripNear], &m_Strip[stripNear] + 3, m_Nearest);
        }
        if (stripFar >= 0 && farDepth > bestFar)
        {
            bestFar = farDepth;
            m_iFarthestIndex = int16_t(stripFar);
            std::copy(&m_Strip[stripFar], &m_Strip[stripFar] + 3, m_Farthest);
        }
    }
    return m_iNearestIndex >= 0 || m_iFarthestIndex >= 0;
}

bool VertexBuffer::triangleHit(int32_t xi, int32_t yi, int32_t k, float& minDepth, float& maxDepth) const
{
    minDepth = 1e12f;
    maxDepth = -1e12f;
    const float x = float(xi), y = float(yi);
    const int16_t edges[3][2] = {{m_Strip[k], m_Strip[k + 2]}, {m_Strip[k + 1], m_Strip[k]},
                                 {m_Strip[k + 2], m_Strip[k + 1]}};
    int crossings = 0;
    bool inside = false;
    float cx[2] = {}, cz[2] = {};
    for (const auto& e : edges)
    {
        const float* a = m_Projected[e[0]];
        const float* b = m_Projected[e[1]];
        // The half-open test counts a vertex lying on the row for one side only, so a triangle
        // gives no crossing or two, and a level edge never reaches the division below.
        if (!((a[1] <= y && y < b[1]) || (b[1] <= y && y < a[1])))
            continue;
        if (!(a[2] > 0.0f && a[2] <= 1.0f) || !(a[3] > 0.0f))
            return false;
        const float t = (y - a[1]) / (b[1] - a[1]);
        cx[crossings] = a[0] + (b[0] - a[0]) * t;
        cz[crossings] = a[2] + (b[2] - a[2]) * t;
        if (x < cx[crossings])
            inside = !inside;
        if (++crossings == 2)
            break;
    }
    if (!inside || crossings < 2)
        return false;
    const float dx = cx[1] - cx[0];
    // Linear between the crossings: at x = 15, with crossings at 10 and 30 of depth 0.2 and 0.4,
    // the result is 0.25.
    const float depth = dx != 0.0f ? cz[0] + (cz[1] - cz[0]) / dx * (x - cx[0]) : cz[0];
    minDepth = std::min(minDepth, depth);
    maxDepth = std::max(maxDepth, depth);
    return true;
}

// Needs a hit from FindNearestTriangle first; without one the triple read here is left over from
// before.
bool VertexBuffer::GetHitTile(int32_t tile[2], int32_t g, int32_t column, int32_t row) const
{
    const int16_t* t = m_iNearestIndex >= 0 ? m_Nearest : m_Farthest;
    const int32_t a = t[0], b = t[1], c = t[2];
    const int32_t vc = a % kPatchSide;
    // Strip triangles alternate: with 9 vertices per side, (0, 9, 1) has b > c and takes its row
    // from a, while (9, 1, 10) starts on the lower row and takes it from b, giving row 0 for both.
    const int32_t vr = b > c ? a / kPatchSide : b / kPatchSide;
    tile[0] = column * g + (g * vc) / kPatchTiles;
    tile[1] = row * g + (g * vr) / kPatchTiles;
    return true;
}

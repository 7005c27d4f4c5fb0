#include "terrain/ter_DeepWaterPatch.h"

cDeepWaterPatch::cDeepWaterPatch() = default;
cDeepWaterPatch::~cDeepWaterPatch() = default;

void cDeepWaterPatch::ResetVertexBufferHelper(int32_t verticesPerSide, const sDeepWaterNeighbours* neighbours)
{
    if (!m_pHelper)
    {
        m_pHelper = std::make_unique<cVertexBufferHelper>(verticesPerSide, neighbours);
        m_pHelper->Init();
    }
    else
        m_pHelper->Reset(neighbours);
}

bool cDeepWaterPatch::FindEdgeVertexFromBelow(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && y < a - 1 && m_pHelper->FindEdgeVertex(x, y + 1, d, 0, pos);
}

bool cDeepWaterPatch::FindEdgeVertexFromAbove(int32_t, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && y > 0 && m_pHelper->FindEdgeVertex(x, y - 1, d, 3, pos);
}

bool cDeepWaterPatch::FindEdgeVertexFromRight(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && x < a - 1 && m_pHelper->FindEdgeVertex(x + 1, y, d, 5, pos);
}

bool cDeepWaterPatch::FindEdgeVertexFromLeft(int32_t, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && x > 0 && m_pHelper->FindEdgeVertex(x - 1, y, d, 2, pos);
}

std::vector<uint16_t> cDeepWaterPatch::BuildStripIndices(int32_t g)
{
    std::vector<uint16_t> out;
    if (g <= 0 || g > 180)
        return out;
    const int32_t a = g + 1;
    out.reserve(size_t(a * (2 * g + 1) - 2));
    for (int32_t j = 0; j < g; ++j)
    {
        for (int32_t i = 0; i <= g; ++i)
        {
            const int32_t c = (j % 2 == 0) ? i : g - i;
            out.push_back(uint16_t(j * a + c));
            out.push_back(uint16_t((j + 1) * a + c));
        }
        if (j + 1 < g)
            out.push_back(out.back());
    }
    return out;
}

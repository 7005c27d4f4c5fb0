#include "terrain/ter_RiverVertices.h"

#include <cstring>

uint32_t cRiverVertHeap::Add()
{
    if (m_uCount >= m_Records.size())
    {
        const size_t old = m_Records.size();
        m_Records.resize(old + kGrowBy);
        std::memset(static_cast<void*>(m_Records.data() + old), 0, kGrowBy * sizeof(sRiverVertex));
    }
    std::memset(static_cast<void*>(&m_Records[m_uCount]), 0, sizeof(sRiverVertex));
    return m_uCount++;
}

void cRiverVertHeap::Free()
{
    m_Records.clear();
    m_Records.shrink_to_fit();
    m_uCount = 0;
}

cDeepRiverPatchTerrainIntersectionData::cDeepRiverPatchTerrainIntersectionData(cRiverVertHeap* heap,
                                                                               const uint32_t* grid,
                                                                               int32_t verticesPerSide, int32_t river)
    : m_pHeap(heap), m_pGrid(grid), m_iPerSide(verticesPerSide), m_iRiver(river & 3)
{
    m_Entries.reserve(64 * 4);
}

const sRiverVertex* cDeepRiverPatchTerrainIntersectionData::Record(int32_t x, int32_t y) const
{
    if (!m_pHeap || !m_pGrid || x < 0 || y < 0 || x >= m_iPerSide || y >= m_iPerSide)
        return nullptr;
    return m_pHeap->Get(m_pGrid[size_t(y) * size_t(m_iPerSide) + size_t(x)]);
}

uint16_t cDeepRiverPatchTerrainIntersectionData::AddInterpolated(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                                 float t)
{
    const sRiverVertex* a = Record(x1, y1);
    const sRiverVertex* b = Record(x2, y2);
    const int r = m_iRiver;
    auto get = [r](const sRiverVertex* p, int k) {
        if (!p)
            return 0.0f;
        return k == 0 ? p->alphaFactor[r] : k == 1 ? p->foam[r] : k == 2 ? p->u[r] : p->v[r];
    };
    const size_t index = m_Entries.size() / 4;
    if (index >= 0xFFFF)
        return 0xFFFF;  // the helper's extra-data index has no room for more
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(m_Entries.size() + 64 * 4);
    for (int k = 0; k < 4; ++k)
        m_Entries.push_back(get(a, k) + t * (get(b, k) - get(a, k)));
    return uint16_t(index);
}

const float* cDeepRiverPatchTerrainIntersectionData::GetEntry(int32_t i) const
{
    return i >= 0 && i < GetCount() ? &m_Entries[size_t(i) * 4] : nullptr;
}

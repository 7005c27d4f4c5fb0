#include "ai/cParcelPathTable.h"

#include "ai/MoveMap.h"
#include "core/ByteStream.h"
#include "maps/cBorderSystem.h"

void cParcelPathTable::Clear()
{
    m_iSide = 0;
    m_Cells.clear();
    m_bBuilt = false;
}

void cParcelPathTable::Generate(const cParcelRegionlist& regions)
{
    const int32_t n = m_pOwner->GetDistanceSide();
    m_iSide = n;
    m_Cells.assign(size_t(n) * size_t(n), 255);
    std::vector<int32_t> hops;
    for (int32_t j = 0; j < n; ++j)
    {
        MoveMap::HopsToParcel(*m_pOwner, regions, j, n, hops);
        for (int32_t i = 0; i < n; ++i)
        {
            if (m_pOwner->GetDistance(i, j) == 255 || hops[size_t(i)] < 0)
                continue;
            if (i == j)
            {
                m_Cells[size_t(i * n + j)] = uint8_t(j);
                continue;
            }
            for (int32_t next : m_pOwner->GetParcelNeighbours(i))
                if (next >= 0 && next < n && hops[size_t(next)] == hops[size_t(i)] - 1)
                {
                    m_Cells[size_t(i * n + j)] = uint8_t(next);
                    break;
                }
        }
    }
    m_bBuilt = true;
}

void cParcelPathTable::Save(cByteWriter& out) const
{
    out.WriteS32(kParcelPathTableVersion);
    out.WriteS32(m_iSide);
    out.WriteBytes(m_Cells.data(), m_Cells.size());
}

bool cParcelPathTable::Load(cByteReader& in)
{
    int32_t version = 0, side = 0;
    if (!in.ReadS32(version) || version != kParcelPathTableVersion || !in.ReadS32(side) || side < 0 ||
        side > kMaxParcelTableSide)
        return false;
    const size_t count = size_t(side) * size_t(side);
    if (count > in.Remaining())
        return false;
    std::vector<uint8_t> cells(count);
    if (!in.ReadBytes(cells.data(), count))
        return false;
    m_iSide = side;
    m_Cells = std::move(cells);
    m_bBuilt = side > 0;
    return true;
}

// The parcel path table: for every ordered pair of parcels (from i, to j) the next
// parcel on a route from i to j, 255 when none; cell (i, j) at i x n + j. Built
// from the border system's parcel neighbour lists when a map file is saved, and
// stored at the end of the border record: version 2, side, side x side bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cBorderSystem;
class cByteReader;
class cByteWriter;
class cParcelRegionlist;

constexpr int32_t kParcelPathTableVersion = 2;
constexpr int32_t kMaxParcelTableSide = 500;

class cParcelPathTable
{
public:
    explicit cParcelPathTable(cBorderSystem* pOwner) : m_pOwner(pOwner) {}

    // Next hops for every ordered pair whose distance cell is not 255; the hop
    // chosen is the first neighbour (in list order) one step nearer the target,
    // so following the cells never cycles.
    void Generate(const cParcelRegionlist& regions);
    void Save(cByteWriter& out) const;
    // False on a bad version or a side above 500; the table is then unchanged.
    bool Load(cByteReader& in);
    void Clear();

    int32_t GetSide() const { return m_iSide; }
    uint8_t GetNextHop(int32_t from, int32_t to) const
    {
        return from >= 0 && to >= 0 && from < m_iSide && to < m_iSide ? m_Cells[size_t(from * m_iSide + to)] : 255;
    }
    bool IsBuilt() const { return m_bBuilt; }

private:
    cBorderSystem* m_pOwner;
    int32_t m_iSide = 0;
    std::vector<uint8_t> m_Cells;
    bool m_bBuilt = false;
};

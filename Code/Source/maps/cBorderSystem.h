// The parcel borders of the kingdom map. So far: the parcel colour table through
// which a parcels bitmap numbers its parcels, and the tiles recorded per parcel.
//
// A parcel's id is the 1-based rank of its colour among the recorded colours in
// ascending order. Parcel ids are 1..499, so the table records at most 499
// colours; further colours are counted as left out (and their tiles get no
// parcel).
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kMaxParcelColors = 499;

class cBorderSystem
{
public:
    // Empties the colour table and the recorded tiles.
    void Reset();
    // Records a colour (0xRRGGBB) not recorded yet; false when the table is full.
    bool AddParcelColor(uint32_t rgb);
    // Sorts the table by ascending colour value.
    void SortParcelColors();
    // The colour's rank in the sorted table, 1-based; 0 when it was not recorded.
    int32_t GetParcelIdForColor(uint32_t rgb) const;
    int32_t GetParcelColorCount() const { return int32_t(m_Colors.size()); }
    // Distinct colours offered while the table was full.
    int32_t GetLeftOutColorCount() const { return int32_t(m_LeftOut.size()); }
    // Notes that the tile belongs to the parcel (1..499).
    void RecordParcelTile(int32_t parcel, int32_t x, int32_t y);
    int32_t GetParcelTileCount(int32_t parcel) const;

private:
    std::vector<uint32_t> m_Colors;
    std::vector<uint32_t> m_LeftOut;
    bool m_bSorted = false;
    int32_t m_TileCounts[kMaxParcelColors + 1] = {};
};

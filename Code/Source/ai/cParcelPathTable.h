// The parcel path table: for every ordered pair of parcels (row r, column c) the
// parcel an army passes into next on its way from r to c, 255 when there is no
// route (also on the diagonal and for parcels not on the map); cell (r, c) at
// r x n + c, n = the highest parcel ID on the map + 1.
//
// Build works from real tile paths on the owner's kingdom map: for every pair of
// distinct parcels on the map that the border system's distance table connects,
// a synchronous army-grid path between the two parcels' centre tiles is walked
// and the parcel entered after the start's last stretch is the next hop. Hops
// that make a walk visit a parcel twice are then recomputed from the
// neighbouring parcel's path; a loop that survives kRepairRounds passes has its
// last hop cleared, so after Build every walk along the table reaches its goal or
// 255 without meeting a parcel twice.
//
// A parcel whose centre tile has a coordinate of -1 or 0 has no routes.
//
// Record (inside the border system's data): uint32 version 2, int32 side n, n x n
// bytes row by row. Versions 0 and 1: int32 cell count c, n = the integer square
// root of c, then column by column n int16 values (row r of column c0 to cell
// (r, c0); -1 and anything outside 0..254 read as 255). Loading sets the built
// flag; a bad version, a side above 500 or a body shorter than it says fails and
// leaves the table unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cBorderSystem;
class cByteReader;
class cByteWriter;
class MoveMap;

constexpr int32_t kParcelPathTableVersion = 2;
constexpr int32_t kMaxParcelTableSide = 500;

class cParcelPathTable
{
public:
    static constexpr uint8_t kNoRoute = 255;
    // Rings searched around a path tile outside every parcel.
    static constexpr int32_t kPassableRings = 5;
    // Walks along the table stop after this many steps.
    static constexpr int32_t kMaxWalkSteps = 500;
    // Rounds of loop repairs before a remaining loop's hop is cleared.
    static constexpr int32_t kRepairRounds = 8;

    explicit cParcelPathTable(cBorderSystem* pOwner) : m_pOwner(pOwner) {}

    void Build();
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    void Clear();

    int32_t GetSide() const { return m_iColumns; }
    uint8_t GetNextHop(int32_t from, int32_t to) const
    {
        return from >= 0 && to >= 0 && from < m_iColumns && to < m_iColumns ? m_Cells[size_t(from * m_iColumns + to)]
                                                                           : kNoRoute;
    }
    // The parcels from `from` toward `to` along the table, `from` first; ends at
    // `to`, at a missing hop, at a parcel met again or after kMaxWalkSteps.
    std::vector<int32_t> Walk(int32_t from, int32_t to) const;
    bool IsBuilt() const { return m_bBuilt; }

private:
    struct sHop
    {
        uint8_t next = kNoRoute;
        int32_t length = 0;
    };
    // The next parcel after the reference parcel on the path from start to goal;
    // open holds the grid's open regions (MoveMap::LabelArmyRegions).
    sHop HopSearch(MoveMap& grid, const std::vector<int32_t>& open, int32_t start, int32_t reference,
                   int32_t goal) const;
    bool CentreTile(int32_t parcel, int32_t& x, int32_t& y) const;
    // Whether the walk from i toward k meets a parcel twice: b the parcel met
    // again, c the one before it.
    bool FindLoop(int32_t i, int32_t k, int32_t& b, int32_t& c) const;

    cBorderSystem* m_pOwner;
    int32_t m_iColumns = 0;
    int32_t m_iRows = 0;
    int32_t m_iCellCount = 0;
    std::vector<uint8_t> m_Cells;
    bool m_bBuilt = false;
};

// The clearance and skeleton map of a battle grid: one byte per cell in a
// bordered array of (width + 2) x (height + 2) bytes, grid cell (x, y) at byte
// (y + 1) * stride + x + 1 with stride = width + 2; the frame stays 0. Bits
// 0..5 are the cell's clearance, bit 6 a skeleton ray start, bit 7 the
// skeleton. Only the storage is here so far: the array is made and kept at 0,
// and the rebuild and the rectangle update leave it so (every cell reads as
// having no clearance).
#pragma once

#include <cstdint>
#include <vector>

class cBattleGrid;

class cSkeletonMap
{
public:
    explicit cSkeletonMap(const cBattleGrid& grid);

    // Full rebuild over the whole grid (nothing yet).
    void RebuildAll() {}
    // Update over the cell rectangle [x0, x1) x [y0, y1) (nothing yet).
    void UpdateRect(int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/) {}

    int32_t GetStride() const { return m_iStride; }
    // The byte of grid cell (x, y); the caller keeps (x, y) inside the grid.
    uint8_t GetCellByte(int32_t x, int32_t y) const { return m_Bytes[size_t((y + 1) * m_iStride + x + 1)]; }
    // The clearance of grid cell (x, y): the low 6 bits of its byte.
    int32_t GetClearance(int32_t x, int32_t y) const { return GetCellByte(x, y) & 0x3F; }
    std::vector<uint8_t>& GetBytes() { return m_Bytes; }

private:
    const cBattleGrid& m_Grid;
    int32_t m_iStride;
    std::vector<uint8_t> m_Bytes;
};

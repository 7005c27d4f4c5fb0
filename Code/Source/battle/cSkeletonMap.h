// The clearance and skeleton map of a battle grid: one byte per cell in a
// bordered array of (width + 2) x (height + 2) bytes, grid cell (x, y) at byte
// (y + 1) * stride + x + 1 with stride = width + 2; the frame stays 0 and acts
// as an obstacle around the field.
//
// Bits 0..5 are the cell's clearance: 0 for a blocked cell, else the 3-4
// chamfer distance to the nearest blocked cell (3 per straight step, 4 per
// diagonal one) capped at 60; a clearance c leaves (c / 3 - 1) x 6 world units
// of free half-width. Bit 7 marks the skeleton, the ridge of that distance
// field midway between obstacles, which path planning follows. Bit 6 marks
// the start of a skeleton ray: a straight line of skeleton cells an opened
// container draws from each door inward until it meets the skeleton.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cVector2f.h"

class cBattleGrid;

class cSkeletonMap
{
public:
    static constexpr int32_t kMaxClearance = 60;
    static constexpr uint8_t kClearanceMask = 0x3F;
    static constexpr uint8_t kRayStart = 0x40;
    static constexpr uint8_t kSkeleton = 0x80;
    // Cells an update recomputes beyond its rectangle (the cap in straight steps).
    static constexpr int32_t kUpdateMargin = 20;

    struct sRay
    {
        int32_t startOffset = 0;  // bordered offset of the start cell
        const void* owner = nullptr;
        int32_t value = 0;
        int32_t endOffset = 0;    // bordered offset of the cell where the drawing stopped
        float x = 0, y = 0;       // start point in cell units
        float dirX = 0, dirY = 0; // unit direction (a zero vector stays zero)
    };

    explicit cSkeletonMap(const cBattleGrid& grid);

    // Clearance and skeleton of the whole grid, then every ray drawn again.
    void RebuildAll();
    // After a flag change over the cell rectangle [x0, x1) x [y0, y1): the
    // rectangle and a margin of kUpdateMargin cells are recomputed, with the
    // rays taken out before and drawn again after.
    void UpdateRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    // Adds a ray from the point (cell units) along the direction, or removes
    // the first ray that starts in the point's cell. A point outside the
    // grid adds nothing.
    void SetRay(bool add, const cVector2f& point, const cVector2f& direction, const void* owner, int32_t value);
    // The owner and value of the ray that starts at the bordered offset;
    // false (owner null, value 0) when none does.
    bool FindRay(int32_t startOffset, const void*& owner, int32_t& value) const;
    const std::vector<sRay>& GetRays() const { return m_Rays; }

    int32_t GetStride() const { return m_iStride; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    // The bordered offset of grid cell (x, y).
    int32_t OffsetOf(int32_t x, int32_t y) const { return (y + 1) * m_iStride + x + 1; }
    // The byte of grid cell (x, y); the caller keeps (x, y) inside the grid.
    uint8_t GetCellByte(int32_t x, int32_t y) const { return m_Bytes[size_t(OffsetOf(x, y))]; }
    // The clearance of grid cell (x, y): the low 6 bits of its byte.
    int32_t GetClearance(int32_t x, int32_t y) const { return GetCellByte(x, y) & kClearanceMask; }
    bool IsOnSkeleton(int32_t x, int32_t y) const { return (GetCellByte(x, y) & kSkeleton) != 0; }
    std::vector<uint8_t>& GetBytes() { return m_Bytes; }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    // Fill, both chamfer passes and the skeleton pass over [x0, x1) x [y0, y1).
    void Compute(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void DrawRay(sRay& ray);
    void EraseRay(const sRay& ray);
    unsigned char* Origin() { return m_Bytes.data() + m_iStride + 1; }

    const cBattleGrid& m_Grid;
    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iStride;
    std::vector<uint8_t> m_Bytes;
    std::vector<sRay> m_Rays;
};

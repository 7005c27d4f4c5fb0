// The ray cast visitors over the byte grids of the derived maps: clearance and
// skeleton bytes (low 6 bits the clearance, 0x80 on the skeleton) in the
// bordered array of the skeleton map, and the region bytes of the adjacency
// map (0 blocked, 255 not yet labelled). The line of sight visitor is in
// cRaycaster.h.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "battle/cAdjacencyMap.h"
#include "battle/cRaycaster.h"

// Whether the clearance never falls along the ray. The end cell is set to 0
// as a sentinel: the caller writes m_SavedEnd back after the cast.
class cMonotonicIncreasingCast final : public cRaycaster<unsigned char>
{
public:
    bool Begin(const cVector2f&, unsigned char* cell, float) override
    {
        m_SavedEnd = *m_pEndCell;
        *m_pEndCell = 0;
        m_iLevel = *cell & 0x3F;
        return false;
    }
    bool Step(unsigned char* cell) override
    {
        const int32_t v = *cell & 0x3F;
        if (v < m_iLevel)
            return true;
        m_iLevel = v;
        return false;
    }
    unsigned char m_SavedEnd = 0;
    int32_t m_iLevel = 0;
};

// Whether the ray leaves the skeleton after being on it, or meets clearance
// more than twice the lowest seen so far; stops at the end cell otherwise.
class cSkelTileCrossingCast final : public cRaycaster<unsigned char>
{
public:
    bool Begin(const cVector2f&, unsigned char* cell, float) override
    {
        m_bOnSkeleton = (*cell & 0x80) != 0;
        m_iLowest = m_bOnSkeleton ? *cell & 0x3F : INT_MAX;
        return false;
    }
    bool Step(unsigned char* cell) override
    {
        if (*cell & 0x80)
        {
            m_bOnSkeleton = true;
            const int32_t v = *cell & 0x3F;
            if (v < m_iLowest)
                m_iLowest = v;
            else if (v > 2 * m_iLowest)
                return true;
        }
        else if (m_bOnSkeleton)
        {
            m_bOnSkeleton = false;
            return true;
        }
        return cell == m_pEndCell;
    }
    bool m_bOnSkeleton = false;
    int32_t m_iLowest = INT_MAX;
};

// Lists every change of region along the ray into the caller's list.
class cAdjacencyCast final : public cRaycaster<unsigned char>
{
public:
    struct sChange
    {
        unsigned char* cell;
        int32_t region;
    };
    explicit cAdjacencyCast(std::vector<sChange>& list) : m_List(list) {}
    bool Begin(const cVector2f&, unsigned char* cell, float) override
    {
        m_iLast = *cell;
        return false;
    }
    bool Step(unsigned char* cell) override
    {
        if (*cell != m_iLast)
        {
            m_List.push_back({cell, *cell});
            m_iLast = *cell;
        }
        return cell == m_pEndCell;
    }

private:
    std::vector<sChange>& m_List;
    int32_t m_iLast = 0;
};

// Stops at the first cell whose region is connected to the region of the end
// cell (at once when that is blocked or unlabelled).
class cConnectionCast final : public cRaycaster<unsigned char>
{
public:
    explicit cConnectionCast(const cAdjacencyMap& map) : m_Map(map) {}
    bool Begin(const cVector2f&, unsigned char*, float) override
    {
        m_iTarget = *m_pEndCell;
        return m_iTarget == 0 || m_iTarget == 255;
    }
    bool Step(unsigned char* cell) override { return m_Map.AreRegionsConnected(m_iTarget, *cell) > 0; }

private:
    const cAdjacencyMap& m_Map;
    int32_t m_iTarget = 0;
};

// Draws a skeleton ray: marks 0x80 on every cell until one that is 0 (blocked
// or the frame) or already on the skeleton, which is left as it is.
class cSkeletonCaster final : public cRaycaster<unsigned char>
{
public:
    bool Begin(const cVector2f&, unsigned char* cell, float) override { return Step(cell); }
    bool Step(unsigned char* cell) override
    {
        if (*cell == 0 || (*cell & 0x80))
            return true;
        *cell |= 0x80;
        return false;
    }
};

// Erases a skeleton ray: clears 0x80 on every cell up to, not including, the
// cell where its drawing stopped.
class cRemoveSkeletonCaster final : public cRaycaster<unsigned char>
{
public:
    explicit cRemoveSkeletonCaster(const unsigned char* rayEnd) : m_pRayEnd(rayEnd) {}
    bool Begin(const cVector2f&, unsigned char* cell, float) override { return Step(cell); }
    bool Step(unsigned char* cell) override
    {
        if (cell == m_pRayEnd)
            return true;
        *cell &= 0x7F;
        return false;
    }

private:
    const unsigned char* m_pRayEnd;
};

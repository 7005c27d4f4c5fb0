// The relation table of the houses: one 32-bit relation state per pair of
// houses a != b, stored as a triangle (entry max * (max + 1) / 2 + min).
// Only what the mouse cursor reads is here so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cPoliticalRelationships
{
public:
    enum : int32_t
    {
        RELATION_PEACE = 3,
        RELATION_ALLIANCE = 4,
    };
    static constexpr int32_t kHouses = 16;

    static int32_t PairIndex(int32_t a, int32_t b)
    {
        const int32_t hi = a > b ? a : b, lo = a > b ? b : a;
        return hi * (hi + 1) / 2 + lo;
    }
    // 0 for a pair outside the table.
    int32_t Get(int32_t a, int32_t b) const
    {
        if (a < 0 || b < 0 || a >= kHouses || b >= kHouses)
            return 0;
        return m_States[size_t(PairIndex(a, b))];
    }
    void Set(int32_t a, int32_t b, int32_t state)
    {
        if (a >= 0 && b >= 0 && a < kHouses && b < kHouses)
            m_States[size_t(PairIndex(a, b))] = state;
    }

    std::vector<int32_t> m_States = std::vector<int32_t>(size_t(kHouses * (kHouses + 1) / 2), 0);
};

cPoliticalRelationships& GetPoliticalRelationships();

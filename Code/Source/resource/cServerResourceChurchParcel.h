// The church parcel. Only the christianity bonus of a house's church count,
// which the periodic christianity change of the ratings reads, is here so far.
#pragma once

#include <cstdint>

#include "resource/cServerResourceParcel.h"

class cServerResourceChurchParcel : public cServerResourceParcel
{
public:
    static constexpr int32_t kBonusLevels = 5;
    // The bonus of the first threshold band that holds the count: 0 < count <= t0
    // gives b0, t0 < count <= t1 gives b1 .. t2 < count <= t3 gives b3, count >= t4
    // gives b4; any other count 0.0.
    static float GetChurchChristianityBonus(int32_t count)
    {
        if (count >= s_Thresholds[4])
            return s_Bonuses[4];
        int32_t below = 0;
        for (int32_t i = 0; i < kBonusLevels - 1; ++i)
        {
            if (count > below && count <= s_Thresholds[i])
                return s_Bonuses[i];
            below = s_Thresholds[i];
        }
        return 0.0f;
    }

    static inline int32_t s_Thresholds[kBonusLevels] = {3, 5, 9, 15, 16};
    static inline float s_Bonuses[kBonusLevels] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
};

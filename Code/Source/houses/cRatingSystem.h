// The rating system of the houses. Only the crusade query of the mouse cursor
// is here so far.
#pragma once

#include <cstdint>

class cRatingSystem
{
public:
    virtual ~cRatingSystem() = default;
    // The house of the two that may hold a crusade against the other; -1 for
    // neither (all that is known so far).
    virtual int32_t GetCrusadingHouse(int32_t, int32_t, int32_t) const { return -1; }
};

// The game's rating system; null until the houses create it.
extern cRatingSystem* g_pRatingSystem;

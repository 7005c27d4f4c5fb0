// The rating system of the houses. Only the crusade query of the mouse cursor
// and the per-tick step (nothing to rate yet) are here so far.
#pragma once

#include <cstdint>

class cRatingSystem
{
public:
    virtual ~cRatingSystem() = default;
    // The house of the two that may hold a crusade against the other; -1 for
    // neither (all that is known so far).
    virtual int32_t GetCrusadingHouse(int32_t, int32_t, int32_t) const { return -1; }
    // The per-tick christianity step of every house.
    virtual void UpdateChristianityTicks() {}
};

// The game's rating system; null until the houses create it.
extern cRatingSystem* g_pRatingSystem;

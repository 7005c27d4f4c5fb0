// The rating system of the houses. Only the crusade query of the mouse cursor,
// the per-tick step (nothing to rate yet) and each house's ratings as the
// vassal rules read and change them are here so far.
#pragma once

#include <cstdint>

class cKnight;
class cVassal;

// Chivalry (type 0), christianity (type 1) and honor (type 2) of one house:
// a level 0..6 and the points within it.
class cHouseRatings
{
public:
    static constexpr int32_t kTypes = 3;
    // The level of type 0..2; 0 for another type.
    int32_t GetLevel(int32_t type) const { return type >= 0 && type < kTypes ? m_Levels[type] : 0; }
    // Adds points to the rating of the type; type 4 adds them to every rating.
    void AddRating(int32_t type, float points)
    {
        for (int32_t t = 0; t < kTypes; ++t)
            if (t == type || type == 4)
                m_Points[t] += points;
    }

    // A knight deserted the house, a mercenary left it (counted until the
    // rating rules take them).
    void KnightDeserts(const cKnight*) { ++m_iKnightDesertions; }
    void MercenaryDeserts(const cVassal*) { ++m_iMercenaryDesertions; }

    int32_t m_Levels[kTypes] = {};
    float m_Points[kTypes] = {};
    int32_t m_iKnightDesertions = 0;
    int32_t m_iMercenaryDesertions = 0;
};

class cRatingSystem
{
public:
    static constexpr int32_t kHouses = 16;

    virtual ~cRatingSystem() = default;
    // The house of the two that may hold a crusade against the other; -1 for
    // neither (all that is known so far).
    virtual int32_t GetCrusadingHouse(int32_t, int32_t, int32_t) const { return -1; }
    // The per-tick christianity step of every house.
    virtual void UpdateChristianityTicks() {}
    // The ratings of the house of a player ID 0..15, else null.
    cHouseRatings* GetHouseRatings(int32_t player)
    {
        return player >= 0 && player < kHouses ? &m_Houses[player] : nullptr;
    }
    // The value of a rating level (no level table yet: 0).
    float GetLevelValue(int32_t /*level*/) const { return 0.0f; }

private:
    cHouseRatings m_Houses[kHouses];
};

// The game's rating system; null until the houses create it.
extern cRatingSystem* g_pRatingSystem;

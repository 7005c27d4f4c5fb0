/*
 * Passes draws and seeding on to one shared generator, so one caller's draws shift what the next
 * caller gets.
 */
#include "client/cClientRandom.h"

RandomGenerator g_clientRandomGenerator(kClientRandomSeed);

uint32_t ClientRandom() { return uint32_t(g_clientRandomGenerator.Next(int32_t(kClientRandomMax))); }

void SeedClientRandom(uint32_t seed)
{
    // A multiple of the modulus would hold the generator still.
    const int32_t state = int32_t(seed % 0x7FFFFFFFu);
    // Seed 0x7FFFFFFF leaves 0 and becomes 1, the same state as seed 1.
    g_clientRandomGenerator.SetState(state ? state : 1);
}

float ClientRandomFloat(float lo, float hi) { return float(g_clientRandomGenerator.FloatRange(lo, hi)); }

int32_t ClientRandomInt(int32_t n) { return g_clientRandomGenerator.Next(n); }

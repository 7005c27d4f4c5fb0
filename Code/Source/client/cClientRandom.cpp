#include "client/cClientRandom.h"

RandomGenerator g_clientRandomGenerator(kClientRandomSeed);

uint32_t ClientRandom() { return uint32_t(g_clientRandomGenerator.Next(int32_t(kClientRandomMax))); }

void SeedClientRandom(uint32_t seed) { g_clientRandomGenerator.SetState(int32_t(seed & 0x7FFFFFFF) ? int32_t(seed & 0x7FFFFFFF) : 1); }

float ClientRandomFloat(float lo, float hi) { return float(g_clientRandomGenerator.FloatRange(lo, hi)); }

int32_t ClientRandomInt(int32_t n) { return g_clientRandomGenerator.Next(n); }

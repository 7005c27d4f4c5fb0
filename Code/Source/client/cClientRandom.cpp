#include "client/cClientRandom.h"

RandomGenerator g_clientRandomGenerator(kClientRandomSeed);

float ClientRandomFloat(float lo, float hi) { return float(g_clientRandomGenerator.FloatRange(lo, hi)); }

int32_t ClientRandomInt(int32_t n) { return g_clientRandomGenerator.Next(n); }

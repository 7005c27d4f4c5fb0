// The presentation's own random generator. Animation speeds, slot pickers and
// model variants draw from it, never from the game's generator or the C
// runtime's sequence: the simulation and the AI draw from those, and what the
// screen shows must not change what they draw (a watched and a headless game
// run the same).
#pragma once

#include "core/RandomGenerator.h"

// Seeded with kClientRandomSeed at start; tests may set its state.
extern RandomGenerator g_clientRandomGenerator;
inline constexpr int32_t kClientRandomSeed = 0x1F2E3D4;

// A float in [lo, hi] from the client's generator.
float ClientRandomFloat(float lo, float hi);
// An integer in [0, n] from the client's generator (0 when n <= 0).
int32_t ClientRandomInt(int32_t n);

// The presentation's own random sequence: animation speeds, slot pickers and
// model variants draw from it, never from the game's shared generator or the
// C runtime's sequence, which the simulation and the AI draw from: what the
// screen shows must not change what they draw (a watched and a headless game
// run the same). Main thread only.
#pragma once

#include <cstdint>

#include "core/RandomGenerator.h"

// The generator itself, seeded with kClientRandomSeed at start.
extern RandomGenerator g_clientRandomGenerator;
inline constexpr int32_t kClientRandomSeed = 0x1F2E3D4;

inline constexpr uint32_t kClientRandomMax = 32767;

// The next value, 0 .. kClientRandomMax.
uint32_t ClientRandom();
// Restarts the sequence at the seed (taken modulo 2^31 - 1; 0 counts as 1).
void SeedClientRandom(uint32_t seed);
// A float in [lo, hi].
float ClientRandomFloat(float lo, float hi);
// An integer in [0, n] (0 when n <= 0).
int32_t ClientRandomInt(int32_t n);

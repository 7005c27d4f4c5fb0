// The presentation's own random sequence: animation speeds, slot pickers and
// model variants draw from it, so that what the screen shows never moves the
// game's shared generator or the C runtime's sequence that the AI draws from.
// Main thread only.
#pragma once

#include <cstdint>

inline constexpr uint32_t kClientRandomMax = 32767;

// The next value, 0 .. kClientRandomMax.
uint32_t ClientRandom();
// Restarts the sequence (it starts at seed 1).
void SeedClientRandom(uint32_t seed);

// The sound's own random numbers. Every draw of the sound code (event files,
// composites, voices, the misc layer's pauses, levels, pans and pitches)
// comes from this generator and never from the simulation's sequence, so
// whether sound plays never changes a game.
#pragma once

#include <cstdint>

#include "core/RandomGenerator.h"

// The generator itself (tests set its state).
RandomGenerator& SoundRandom();
// The next draw, 0 .. 2^31 - 2.
int32_t SoundRand();
// lo + draw modulo (hi - lo + 1); lo when hi is not above lo.
int32_t RandInt(int32_t lo, int32_t hi);
// lo + (draw modulo (1 + the truncated (hi - lo) x 100)) x 0.01: lo to hi in
// steps of 0.01; lo when hi is not above lo.
float RandStep(float lo, float hi);

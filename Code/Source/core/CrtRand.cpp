/*
 * Linear congruential generator with one state per thread; seed 1 first gives 41.
 */
#include "core/CrtRand.h"

#include <cstdint>

namespace {
thread_local uint32_t t_crtRandState = 1;
}

int CrtRand()
{
    t_crtRandState = t_crtRandState * 214013u + 2531011u;
    return static_cast<int>((t_crtRandState >> 16) & 0x7FFFu);
}

void CrtSrand(unsigned seed)
{
    t_crtRandState = seed;
}

#include "client/cClientRandom.h"

namespace {
uint32_t s_uClientRandomState = 1;
}

uint32_t ClientRandom()
{
    s_uClientRandomState = s_uClientRandomState * 1103515245u + 12345u;
    return (s_uClientRandomState >> 16) & kClientRandomMax;
}

void SeedClientRandom(uint32_t seed) { s_uClientRandomState = seed; }

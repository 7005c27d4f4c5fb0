/*
 * Turns the shared generator's raw draws into ranged values; RandInt and RandStep use one draw per
 * call, or none when the range is empty.
 */
#include "sound/SoundRandom.h"

#include <climits>

cSoundRandom& SoundRandom()
{
    static cSoundRandom s_Generator;
    return s_Generator;
}

int32_t SoundRand() { return SoundRandom().Next(); }

int32_t RandInt(int32_t lo, int32_t hi)
{
    if (hi <= lo)
        return lo;
    // Widened to 64 bits so that extreme bounds cannot overflow.
    const int64_t span = int64_t(hi) - lo + 1;
    return int32_t(lo + SoundRand() % span);
}

float RandStep(float lo, float hi)
{
    if (!(hi > lo))
        return lo;
    const double steps = double(hi - lo) * 100.0;
    // 0 to 0.5 gives 50 steps and modulus 51, so both ends can come up. The cap keeps the
    // conversion to an integer in range.
    const int64_t modulus = 1 + (steps < double(INT32_MAX) ? int64_t(steps) : int64_t(INT32_MAX));
    return lo + float(SoundRand() % modulus) * 0.01f;
}

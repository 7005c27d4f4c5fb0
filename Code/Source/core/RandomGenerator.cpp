/*
 * Draws once, then subtracts the weights in order until the draw turns negative; the index reached
 * is the pick.
 */
#include "core/RandomGenerator.h"

RandomGenerator g_randomGenerator;

int32_t RandomGenerator::PickWeighted(const int32_t* weights, int32_t count, int32_t offset)
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += static_cast<uint32_t>(weights[i]);
    // 32-bit arithmetic throughout, wrapping as the weights' sum does.
    uint32_t draw = static_cast<uint32_t>(Next(static_cast<int32_t>(sum - 1u))) + static_cast<uint32_t>(offset);
    // With weights 2, 3, 5 and offset 0 the draw is 0 to 9; a 4 becomes 2, then -1, so index 1 is
    // returned.
    for (int32_t i = 0; i < count - 1; ++i) {
        draw -= static_cast<uint32_t>(weights[i]);
        if (static_cast<int32_t>(draw) < 0)
            return i;
    }
    return count > 1 ? count - 1 : 0;
}

int32_t RandomGenerator::PickWeightedFloat(const float* weights, int32_t count, float offset)
{
    long double sum = 0.0L;
    for (int32_t i = 0; i < count; ++i)
        sum += weights[i];
    // The draw can equal the full sum, which the last index absorbs.
    double draw = Unit(static_cast<float>(sum)) + offset;
    for (int32_t i = 0; i < count - 1; ++i) {
        draw -= weights[i];
        if (draw < 0.0)
            return i;
    }
    return count > 1 ? count - 1 : 0;
}

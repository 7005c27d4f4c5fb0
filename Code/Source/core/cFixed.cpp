#include "core/cFixed.h"

#include <cmath>

int16_t g_fixedSinTable[kFixedTrigTableSize];
int16_t g_fixedCosTable[kFixedTrigTableSize];
uint16_t g_fixedAtanTable[kFixedAtanTableSize];
uint8_t g_fixedTrigTablesBuilt = 0;

namespace {

// A table entry: the value in single precision times 65536, truncated toward
// zero, then shifted right arithmetically by 2; the low 16 bits are stored.
int16_t QuantiseTrig(long double value)
{
    const int32_t scaled = static_cast<int32_t>(static_cast<float>(value) * 65536.0f);
    return static_cast<int16_t>(scaled >> 2);
}

} // namespace

void BuildTrigTables()
{
    // One step of the table, 2 pi / 65536, in single precision; the angles
    // are formed in extended precision.
    const float step = static_cast<float>(2.0 * 3.14159265358979323846 / kFixedTrigTableSize);
    for (int i = 0; i < kFixedTrigTableSize; ++i) {
        const long double a = static_cast<long double>(i) * step;
        g_fixedSinTable[i] = QuantiseTrig(std::sin(a));
        g_fixedCosTable[i] = QuantiseTrig(std::cos(static_cast<long double>(static_cast<float>(a))));
    }
    g_fixedTrigTablesBuilt = 1;
}

void BuildAtanTable()
{
    const float invLast = static_cast<float>(1.0 / (kFixedAtanTableSize - 1));
    const float invTwoPi = static_cast<float>(1.0 / (2.0 * 3.14159265358979323846));
    for (int i = 0; i < kFixedAtanTableSize; ++i) {
        const long double t = static_cast<long double>(i) * invLast;
        const float turns = static_cast<float>(std::atan(t) * invTwoPi);
        g_fixedAtanTable[i] = static_cast<uint16_t>(FloatToFixedRaw(turns));
    }
}

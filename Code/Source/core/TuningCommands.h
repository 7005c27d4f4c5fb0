// The operand rules shared by the tuning commands the configuration scripts run: a
// real setting takes an integer (converted), a fixed-point number (value / 256)
// or a real; an integer setting takes an integer, a fixed-point number (its
// fraction dropped by an arithmetic shift) or a real (truncated toward zero).
// A missing or other operand reports the interpreter's error and leaves the
// setting as it was.
#pragma once

#include <cstdint>

#include "core/GSInterpreter.h"

inline int32_t PopRealSetting(GSInterpreter* p, float& value)
{
    float f = 0.0f;
    if (p->PopReal(f))
        value = f;
    return 0;
}

inline int32_t PopIntegerSetting(GSInterpreter* p, int32_t& value)
{
    int32_t i = 0;
    if (p->PopInteger(i))
        value = i;
    return 0;
}

// Pops n integers (the last in script order first) into values[0..n-1];
// false when any of them was bad (all are popped).
inline bool PopIntegers(GSInterpreter* p, int32_t* values, int32_t n, bool* good = nullptr)
{
    bool ok = true;
    for (int32_t i = n; i-- > 0;)
    {
        const bool one = p->PopInteger(values[i]);
        if (good)
            good[i] = one;
        ok = ok && one;
    }
    return ok;
}

inline bool PopReals(GSInterpreter* p, float* values, int32_t n)
{
    bool ok = true;
    for (int32_t i = n; i-- > 0;)
        ok = p->PopReal(values[i]) && ok;
    return ok;
}

// n settings in script order (the last written is taken first), each as
// PopIntegerSetting / PopRealSetting does: a bad operand leaves its value.
inline void PopIntegerSettings(GSInterpreter* p, int32_t* values, int32_t n)
{
    for (int32_t i = n; i-- > 0;)
        PopIntegerSetting(p, values[i]);
}

inline void PopRealSettings(GSInterpreter* p, float* values, int32_t n)
{
    for (int32_t i = n; i-- > 0;)
        PopRealSetting(p, values[i]);
}

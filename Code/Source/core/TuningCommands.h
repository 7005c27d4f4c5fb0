// The operand rules shared by the tuning commands the configuration scripts run: a
// real setting takes an integer (converted), a fixed-point number (value / 256)
// or a real; an integer setting takes an integer, a fixed-point number (its
// fraction dropped by an arithmetic shift) or a real (truncated toward zero).
// A missing or other operand reports the interpreter's error and leaves the
// setting as it was.
#pragma once

#include <cstdint>
#include <type_traits>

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

// n settings in script order (the last written is popped first); each
// mistyped or missing operand leaves its value as it was.
inline void PopSettings(GSInterpreter* p, int32_t* values, int32_t n)
{
    for (int32_t i = n; i-- > 0;)
        PopIntegerSetting(p, values[i]);
}
inline void PopSettings(GSInterpreter* p, float* values, int32_t n)
{
    for (int32_t i = n; i-- > 0;)
        PopRealSetting(p, values[i]);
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

// Pops n integers: an index into tables of that size and n - 1 values, to be
// written at the index only when every operand is good and the index fits (a
// bad index reports error 18).
template <int32_t Size> bool PopIndexed(GSInterpreter* p, int32_t* values, int32_t n)
{
    if (!PopIntegers(p, values, n))
        return false;
    if (values[0] < 0 || values[0] >= Size)
    {
        p->RaiseErrorCode(18);
        return false;
    }
    return true;
}

inline bool PopReals(GSInterpreter* p, float* values, int32_t n)
{
    bool ok = true;
    for (int32_t i = n; i-- > 0;)
        ok = p->PopReal(values[i]) && ok;
    return ok;
}

// Values by level in level order: the last written is taken first; a mistyped
// or missing operand leaves its value as it was.
template <auto* tTable>
int32_t SF_SetLevelTable(GSInterpreter* p)
{
    PopSettings(p, *tTable, int32_t(std::extent_v<std::remove_pointer_t<decltype(tTable)>>));
    return 0;
}

template <float* tTarget>
int32_t SF_SetRealSetting(GSInterpreter* p)
{
    return PopRealSetting(p, *tTarget);
}

// One integer setting: a mistyped or missing operand stores nothing.
template <int32_t* tTarget>
int32_t SF_SetIntegerSetting(GSInterpreter* p)
{
    return PopIntegerSetting(p, *tTarget);
}

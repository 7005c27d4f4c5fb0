// cVector2f: a direction or offset in the map plane, turned and measured with
// cFixed angles.
#pragma once

#include "core/cFixed.h"

#include <cmath>

struct cVector2f {
    float x = 0.0f;
    float y = 0.0f;

    constexpr cVector2f() = default;
    constexpr cVector2f(float x_, float y_) : x(x_), y(y_) {}

    // Rotates the vector in place, counter-clockwise by the angle:
    // x' = cos * x - sin * y, y' = cos * y + sin * x.
    cVector2f& Rotate(cFixed angle)
    {
        const double s = angle.Sin().ToFloat();
        const double c = angle.Cos().ToFloat();
        const double oldX = x, oldY = y;
        x = static_cast<float>(c * oldX - s * oldY);
        y = static_cast<float>(c * oldY + s * oldX);
        return *this;
    }

    // The vector's direction as an angle in [0, 1) turn, from the arctangent
    // table; the zero vector gives 0.
    cFixed Angle() const
    {
        const float ax = std::fabs(x), ay = std::fabs(y);
        const bool steep = ay > ax;
        const double ratio = steep ? static_cast<double>(ax) / ay : static_cast<double>(ay) / ax;
        if (!(ratio >= 0.0 && ratio <= 1.0))
            return cFixed(); // the zero vector (or not a number)
        int32_t e = g_fixedAtanTable[static_cast<int32_t>(ratio * (kFixedAtanTableSize - 1) + 0.5)];
        if (steep)
            e = 0x4000 - e;
        int32_t angle;
        if (y >= 0.0f)
            angle = x >= 0.0f ? e : 0x8000 - e;
        else if (x < 0.0f)
            angle = 0x8000 + e;
        else {
            angle = 0x10000 - e;
            if (angle >= 0xFFFF)
                angle = 0;
        }
        return cFixed::FromRaw(angle);
    }
};

// cVector3f: the shared three-float vector (world x and y span the map plane,
// z is the height).
#pragma once

struct cVector3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr cVector3f() = default;
    constexpr cVector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr cVector3f& Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
        return *this;
    }

    constexpr cVector3f& Copy(const cVector3f& other) { return *this = other; }
};

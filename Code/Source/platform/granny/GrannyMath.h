// Small vector, quaternion and matrix helpers of the granny/ layer. Matrices
// are row-vector form (v' = v * M), 4 x 4 with the translation in row 3, or
// 3 x 3 for linear parts.
#pragma once

#include <cmath>
#include <cstring>

#include "platform/granny/GrannyModel.h"

namespace granny_math {

inline void Identity4x4(float m[4][4])
{
    std::memset(m, 0, sizeof(float) * 16);
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// out = a * b (out may not alias a or b).
inline void Multiply4x4(float out[4][4], const float a[4][4], const float b[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
}

// Inverse of an affine matrix (last column 0, 0, 0, 1); false when singular.
bool InvertAffine4x4(float out[4][4], const float m[4][4]);

inline void Multiply3x3(float out[3][3], const float a[3][3], const float b[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

// Rotation matrix (row-vector form) of a unit quaternion (x, y, z, w).
void QuaternionToMatrix(float out[3][3], const float q[4]);
// Quaternion of a rotation matrix (row-vector form).
void MatrixToQuaternion(float q[4], const float m[3][3]);

inline void NormalizeQuaternion(float q[4])
{
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length > 1e-12f) {
        for (int i = 0; i < 4; ++i)
            q[i] /= length;
    } else {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
    }
}

// The local matrix of a transform: scale-shear, then rotation, then translation.
void TransformToMatrix(float out[4][4], const granny_transform& t);

inline bool Finite(float v) { return std::isfinite(v); }

}  // namespace granny_math

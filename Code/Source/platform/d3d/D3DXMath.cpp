/*
 * Builds and applies 4x4 matrices for row vectors, so translation sits in the fourth row and, in a
 * product a * b, a acts first. Functions write through their first pointer and return it, so calls
 * can be nested; D3DXMatrixInverse alone may return null instead. Results are computed in full
 * before the output is written, which lets the output be one of the inputs. Inverse and
 * determinant share one cofactor routine, and the axis rotation and look-at matrices rely on the
 * normalise helper and its handling of zero vectors.
 */
#include "platform/d3d/D3DXMath.h"

#include <cstring>

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    const float v[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    // Copies the sixteen arguments row by row, so the argument order must match the storage order
    // of m.
    std::memcpy(m, v, sizeof v);
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &other);
    return out;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals another with the
// same bits.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const { return std::memcmp(m, other.m, sizeof m) == 0; }

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    // The length is taken before out is written, so out may be v. A NaN length fails the > 0 test
    // as well and gives the zero vector.
    float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3(0, 0, 0);
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const float x = v->x, y = v->y, z = v->z;
    *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + z * m->_31 + m->_41, x * m->_12 + y * m->_22 + z * m->_32 + m->_42,
                       x * m->_13 + y * m->_23 + z * m->_33 + m->_43, x * m->_14 + y * m->_24 + z * m->_34 + m->_44);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 t;
    D3DXVec3Transform(&t, v, m);
    // A w of 0 has no finite point, so the result becomes (0, 0, 0) instead of infinities.
    // Otherwise (4, 6, 2) with w = 2 gives (2, 3, 1).
    float inv = t.w != 0.0f ? 1.0f / t.w : 0.0f;
    *out = D3DXVECTOR3(t.x * inv, t.y * inv, t.z * inv);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    // The fourth row is left out, so translation has no effect on directions. The result is not
    // renormalised: a scaling matrix changes its length.
    const float x = v->x, y = v->y, z = v->z;
    *out = D3DXVECTOR3(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                       x * m->_13 + y * m->_23 + z * m->_33);
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Inherits the bitwise comparison, so a matrix holding -0.0 where the identity has 0.0 is not
// reported as identity.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    D3DXMATRIX identity;
    return *m == *D3DXMatrixIdentity(&identity);
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Collected in a local because each output row still needs the inputs unchanged; writing
    // straight to out would corrupt a or b when they are the same matrix.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Cofactors of the 4x4 matrix (Laplace expansion over 2x2 minors).
static float Cofactors(const D3DXMATRIX* m, float inv[16])
{
    const float* a = &m->m[0][0];
    // s0 to s5 are the 2x2 minors of the first two rows, c0 to c5 those of the last two. The
    // determinant and all the cofactors are built from these twelve values.
    float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
    float c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // inv receives the cofactors already transposed, so dividing them by the determinant gives the
    // inverse directly. Null skips this work when only the determinant is wanted.
    if (inv) {
        inv[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
        inv[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
        inv[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
        inv[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
        inv[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
        inv[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
        inv[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
        inv[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
        inv[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
        inv[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
        inv[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
        inv[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
        inv[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
        inv[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
        inv[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
        inv[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;
    }
    return det;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return Cofactors(m, nullptr); }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* det, const D3DXMATRIX* m)
{
    float inv[16];
    float d = Cofactors(m, inv);
    // Written before the singularity test, so the caller gets the determinant even when null is
    // returned.
    if (det)
        *det = d;
    // The isfinite test is needed besides the zero test, since a NaN or infinite determinant
    // compares unequal to 0 and would spread through the result.
    if (d == 0.0f || !std::isfinite(d))
        return nullptr;
    float s = 1.0f / d;
    for (float& v : inv)
        v *= s;
    std::memcpy(out->m, inv, sizeof inv);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float a)
{
    // A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
    float c = std::cos(a), s = std::sin(a);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float a)
{
    // A positive angle turns +Z towards +X, which is why the minus sign sits in the first row
    // here.
    float c = std::cos(a), s = std::sin(a);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float a)
{
    // A positive angle turns +X towards +Y.
    float c = std::cos(a), s = std::sin(a);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float a)
{
    D3DXVECTOR3 n;
    // The formula needs a unit axis, so any non-zero length is accepted. A zero axis stays zero
    // and leaves cos(a) on the diagonal, which is a scale and no rotation.
    D3DXVec3Normalize(&n, axis);
    float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                      0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // Builds the camera axes: z looks from eye to at, x is up cross z, and y is z cross x. Eye and
    // at must differ and up must not be parallel to the view direction, or x and y collapse to
    // zero.
    D3DXVECTOR3 z = *at - *eye, x, y;
    D3DXVec3Normalize(&z, &z);
    D3DXVec3Cross(&x, up, &z);
    D3DXVec3Normalize(&x, &x);
    // Needs no normalising, as z and x are already perpendicular unit vectors.
    D3DXVec3Cross(&y, &z, &x);
    *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
                      -D3DXVec3Dot(&x, eye), -D3DXVec3Dot(&y, eye), -D3DXVec3Dot(&z, eye), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf)
{
    // The 1 in the third row copies view z into w, and q fits depth to the range after the divide.
    // With zn = 1 and zf = 101, q is 1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. zn and
    // zf must differ.
    float yScale = 1.0f / std::tan(fovY * 0.5f), xScale = yScale / aspect, q = zf / (zf - zn);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
    return out;
}

// Depth is linear, (z - zn) / (zf - zn), and w stays 1. With zn = 1 and zf = 5, z = 3 gives 0.75 -
// 0.25 = 0.5.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    *out = D3DXMATRIX(2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

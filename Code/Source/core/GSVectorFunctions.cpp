// Script functions for three-component vectors. A vector is three numbers, x
// pushed first and z on top; every result is pushed as a real.
#include "core/GSVectorFunctions.h"

#include "core/GSInterpreter.h"
#include "core/cFileLoader.h"
#include "core/WideFormat.h"
#include "dialog/DlgSys.h"

#include <string>

#include <cmath>

namespace
{
struct Vec
{
    double x = 0, y = 0, z = 0;
};

// Pops one number as a float; a bad operand raises error 14 and gives false.
bool PopComponent(GSInterpreter* pInterp, double& d)
{
    const GSObject o = pInterp->PopObject();
    int32_t i, f8;
    float f;
    if (!GSObject::ToNumbers(o, i, f8, f))
    {
        pInterp->RaiseErrorCode(14);
        return false;
    }
    d = f;
    return true;
}

// Pops z, then y, then x; after a bad component the rest of that vector is not
// popped and stays zero.
Vec PopVector(GSInterpreter* pInterp)
{
    Vec v;
    if (PopComponent(pInterp, v.z) && PopComponent(pInterp, v.y))
        PopComponent(pInterp, v.x);
    return v;
}

void PushVector(GSInterpreter* pInterp, const Vec& v)
{
    pInterp->PushReal(static_cast<float>(v.x));
    pInterp->PushReal(static_cast<float>(v.y));
    pInterp->PushReal(static_cast<float>(v.z));
}

int32_t SF_vec_add(GSInterpreter* p)
{
    const Vec b = PopVector(p), a = PopVector(p);
    PushVector(p, {a.x + b.x, a.y + b.y, a.z + b.z});
    return 0;
}

int32_t SF_vec_sub(GSInterpreter* p)
{
    const Vec b = PopVector(p), a = PopVector(p);
    PushVector(p, {a.x - b.x, a.y - b.y, a.z - b.z});
    return 0;
}

int32_t SF_vec_dot(GSInterpreter* p)
{
    const Vec b = PopVector(p), a = PopVector(p);
    p->PushReal(static_cast<float>(a.z * b.z + a.y * b.y + a.x * b.x));
    return 0;
}

int32_t SF_vec_cross(GSInterpreter* p)
{
    const Vec b = PopVector(p), a = PopVector(p);
    PushVector(p, {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    return 0;
}

int32_t SF_vec_normalize(GSInterpreter* p)
{
    Vec v = PopVector(p);
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 1e-6)
    {
        const double inv = 1.0 / len;
        v = {v.x * inv, v.y * inv, v.z * inv};
    }
    PushVector(p, v);
    return 0;
}

// The angle is popped first, then the vector.
bool PopAngleAndVector(GSInterpreter* p, double& angle, Vec& v)
{
    angle = 0;
    PopComponent(p, angle);
    v = PopVector(p);
    return true;
}

int32_t SF_vec_rot_x(GSInterpreter* p)
{
    double a;
    Vec v;
    PopAngleAndVector(p, a, v);
    const double c = std::cos(a), s = std::sin(a);
    PushVector(p, {v.x, v.y * c - v.z * s, v.y * s + v.z * c});
    return 0;
}

int32_t SF_vec_rot_y(GSInterpreter* p)
{
    double a;
    Vec v;
    PopAngleAndVector(p, a, v);
    const double c = std::cos(a), s = std::sin(a);
    PushVector(p, {v.x * c + v.z * s, v.y, v.z * c - v.x * s});
    return 0;
}

int32_t SF_vec_rot_z(GSInterpreter* p)
{
    double a;
    Vec v;
    PopAngleAndVector(p, a, v);
    const double c = std::cos(a), s = std::sin(a);
    PushVector(p, {v.x * c - v.y * s, v.x * s + v.y * c, v.z});
    return 0;
}

int32_t SF_vec_rot(GSInterpreter* p)
{
    double a;
    PopComponent(p, a);
    const Vec u = PopVector(p);
    const Vec v = PopVector(p);
    const double c = std::cos(a), s = std::sin(a), m = 1.0 - c;
    PushVector(p, {v.x * (c + m * u.x * u.x) + v.y * (m * u.x * u.y - s * u.z) + v.z * (m * u.x * u.z + s * u.y),
                   v.x * (m * u.x * u.y + s * u.z) + v.y * (c + m * u.y * u.y) + v.z * (m * u.y * u.z - s * u.x),
                   v.x * (m * u.x * u.z - s * u.y) + v.y * (m * u.y * u.z + s * u.x) + v.z * (c + m * u.z * u.z)});
    return 0;
}
}


int32_t SF_getnextfilename(GSInterpreter* pInterp);

const GSOperatorEntry g_VectorFunctions[] = {
    {"vec_add", SF_vec_add},
    {"vec_sub", SF_vec_sub},
    {"vec_dot", SF_vec_dot},
    {"vec_cross", SF_vec_cross},
    {"vec_normalize", SF_vec_normalize},
    {"vec_rot_x", SF_vec_rot_x},
    {"vec_rot_y", SF_vec_rot_y},
    {"vec_rot_z", SF_vec_rot_z},
    {"vec_rot", SF_vec_rot},
    {"getnextfilename", SF_getnextfilename},
    {nullptr, nullptr},
};

// getnextfilename: folder name extension -> the first "name<i>extension" (i from
// 0 to 1000) that does not exist in the folder, or -1.
int32_t SF_getnextfilename(GSInterpreter* pInterp)
{
    // All three are popped before a bad one ends the call.
    const char16_t* pExtension = pInterp->PopString();
    const char16_t* pName = pInterp->PopString();
    const char16_t* pFolder = pInterp->PopString();
    if (!pExtension || !pName || !pFolder)
        return 0;
    // A token without a text (no language text yet) stands for itself.
    const char16_t* pText = DlgSys::GetTokenText(pName);
    const std::u16string stem = pText ? pText : pName;
    const std::u16string extension = pExtension, folder = pFolder;
    char16_t buffer[260];
    for (int32_t i = 0; i <= 1000; ++i)
    {
        WFormatBuf(buffer, 260, u"%s%s%d%s", folder.c_str(), stem.c_str(), i, extension.c_str());
        if (!FileExists(buffer))
        {
            WFormatBuf(buffer, 260, u"%s%d%s", stem.c_str(), i, extension.c_str());
            pInterp->PushString(buffer);
            return 0;
        }
    }
    pInterp->PushInteger(-1);
    return 0;
}

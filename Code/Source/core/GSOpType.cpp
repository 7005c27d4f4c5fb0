// Type and conversion operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/TextUtil.h"

#include <cstdint>
#include <cstring>

namespace
{
const char16_t* TypeName(uint32_t uCode)
{
    static const char16_t* const kNames[] = {
        u"nulltype", u"integertype", u"fixed8type", u"filetype", u"realtype", u"nametype",
        u"arraytype", u"dicttype", u"stringtype", u"operatortype", u"marktype",
    };
    if (uCode < sizeof kNames / sizeof kNames[0])
        return kNames[uCode];
    return uCode <= GS_DICTEND ? u"operatortype" : u"unknowntype";
}

// Pops the operand of cvi, cvr or cvf and gives its three number forms; a
// string gives the forms of its leading integer. A bad operand is reported
// and the caller pushes a zero of its result type.
bool PopConvertible(GSInterpreter* pInterp, int32_t& i, int32_t& iFixed8, float& f)
{
    const GSObject o = pInterp->PopObject();
    if (GSObject::ToNumbers(o, i, iFixed8, f))
        return true;
    if (o.Code() != GS_STRING)
    {
        pInterp->RaiseErrorCode(14);
        return false;
    }
    const char16_t* pText = pInterp->GetString(o.m_uValue);
    if (!pText)
    {
        pInterp->RaiseErrorCode(18);   // a freed string
        return false;
    }
    return GSObject::ToNumbers(GSObject::Integer(LeadingInteger(pText)), i, iFixed8, f);
}

// Sets or clears the literal flag of the top object, keeping every other bit.
int32_t SetLiteral(GSInterpreter* pInterp, bool bLiteral)
{
    const GSObject o = pInterp->PopObject();
    pInterp->PushObject(bLiteral ? (o.m_uType | GS_LITERAL) : (o.m_uType & ~GS_LITERAL), o.m_uValue);
    return 0;
}
}

int32_t GSOp_type(GSInterpreter* pInterp)
{
    const GSObject o = pInterp->PopObject();
    pInterp->PushObject(GS_NAME, static_cast<uint32_t>(pInterp->DetermineKey(TypeName(o.Code()))));
    return 0;
}

int32_t GSOp_cvi(GSInterpreter* pInterp)
{
    int32_t i = 0, iFixed8 = 0;
    float f = 0.0f;
    pInterp->PushInteger(PopConvertible(pInterp, i, iFixed8, f) ? i : 0);
    return 0;
}

int32_t GSOp_cvr(GSInterpreter* pInterp)
{
    int32_t i = 0, iFixed8 = 0;
    float f = 0.0f;
    pInterp->PushReal(PopConvertible(pInterp, i, iFixed8, f) ? f : 0.0f);
    return 0;
}

int32_t GSOp_cvf(GSInterpreter* pInterp)
{
    int32_t i = 0, iFixed8 = 0;
    float f = 0.0f;
    pInterp->PushObject(GSObject::Fixed8(PopConvertible(pInterp, i, iFixed8, f) ? iFixed8 : 0));
    return 0;
}

int32_t GSOp_cvn(GSInterpreter* pInterp)
{
    const GSObject s = pInterp->PopObject();
    if (s.Code() != GS_STRING)
        return pInterp->RaiseErrorCode(14);
    const char16_t* pText = pInterp->GetString(s.m_uValue);
    if (!pText)
        return pInterp->RaiseErrorCode(18);   // a freed string
    const uint32_t uId = static_cast<uint32_t>(pInterp->DetermineKey(pText));
    pInterp->PushObject(GS_NAME | (s.m_uType & GS_LITERAL), uId);
    return 0;
}

int32_t GSOp_cvs(GSInterpreter* pInterp)
{
    const GSObject dst = pInterp->PopObject();
    const GSObject obj = pInterp->PopObject();
    if (dst.Code() != GS_STRING)
    {
        pInterp->RaiseErrorCode(14);
        pInterp->PushObject(dst);
        return 0;
    }
    char16_t* pDst = pInterp->GetString(dst.m_uValue);
    // The text, with an optional slash before it (literal names).
    const char16_t* pText = nullptr;
    bool bSlash = false;
    switch (obj.Code())
    {
    case GS_STRING:
        pText = pInterp->GetString(obj.m_uValue);
        break;
    case GS_NAME:
        pText = pInterp->NameText(obj.AsInt());
        if (pText)
            bSlash = obj.IsLiteral();
        else
            pText = u"--unknown--";
        break;
    default:
        pText = pInterp->ObjectToText(obj, false);
        break;
    }
    if (!pDst || !pText)
    {
        pInterp->RaiseErrorCode(18);   // a freed string
        pInterp->PushObject(dst);
        return 0;
    }
    const size_t uLength = WStrLen(pText);
    if (uLength + (bSlash ? 1 : 0) > static_cast<size_t>(pInterp->StringCapacity(dst.m_uValue)))
    {
        pInterp->RaiseErrorCode(15);
        pInterp->PushObject(dst);
        return 0;
    }
    if (bSlash)
        *pDst++ = u'/';
    // The source may be the destination string itself.
    std::memmove(pDst, pText, (uLength + 1) * sizeof(char16_t));
    pInterp->PushObject(dst);
    return 0;
}

int32_t GSOp_cvlit(GSInterpreter* pInterp) { return SetLiteral(pInterp, true); }
int32_t GSOp_cvx(GSInterpreter* pInterp) { return SetLiteral(pInterp, false); }

int32_t GSOp_xcheck(GSInterpreter* pInterp)
{
    pInterp->PushBool(!pInterp->PopObject().IsLiteral());
    return 0;
}

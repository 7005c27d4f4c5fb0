// Arithmetic, comparison, logic and mathematics operators.
#include "core/CrtRand.h"
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

#include <cmath>
#include <cstdint>

namespace
{
// A number operand in its three forms, with its type code.
struct Number
{
    uint32_t m_uCode;
    int32_t m_i;
    int32_t m_iFixed8;
    float m_f;

    bool IsReal() const { return m_uCode == GS_REAL; }
    bool IsFixed8() const { return m_uCode == GS_FIXED8; }
    double Real() const { return static_cast<double>(m_f); }
};

bool ReadNumber(const GSObject& o, Number& n)
{
    n.m_uCode = o.Code();
    return GSObject::ToNumbers(o, n.m_i, n.m_iFixed8, n.m_f);
}

// Reads two popped operands; error 14 when either is not a number.
bool ReadTwoNumbers(GSInterpreter* pInterp, const GSObject& oA, const GSObject& oB, Number& a, Number& b)
{
    const bool bOkB = ReadNumber(oB, b);
    const bool bOkA = ReadNumber(oA, a);
    if (bOkA && bOkB)
        return true;
    pInterp->RaiseErrorCode(14);
    return false;
}

// Pops b, then a; both are consumed before either is checked.
bool PopTwoNumbers(GSInterpreter* pInterp, Number& a, Number& b)
{
    const GSObject oB = pInterp->PopObject();
    const GSObject oA = pInterp->PopObject();
    return ReadTwoNumbers(pInterp, oA, oB, a, b);
}

// Pops the top operand and checks it before popping the deeper one, which
// stays on the stack when the top one is not a number.
bool PopTwoNumbersTopFirst(GSInterpreter* pInterp, Number& a, Number& b)
{
    if (!ReadNumber(pInterp->PopObject(), b) || !ReadNumber(pInterp->PopObject(), a))
    {
        pInterp->RaiseErrorCode(14);
        return false;
    }
    return true;
}

bool PopNumber(GSInterpreter* pInterp, Number& a)
{
    if (ReadNumber(pInterp->PopObject(), a))
        return true;
    pInterp->RaiseErrorCode(14);
    return false;
}

int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

void PushReal(GSInterpreter* pInterp, double d) { pInterp->PushReal(static_cast<float>(d)); }

// add and sub: real when either is real, else fixed8 when either is fixed8,
// else integer; integer and fixed8 results wrap at 32 bits.
template <GSInterpreter::InlineOperator Plain, int32_t (*WrapOp)(int32_t, int32_t), double (*RealOp)(double, double)>
int32_t AddOrSub(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(Plain))
        return 0;
    Number a, b;
    if (!PopTwoNumbers(pInterp, a, b))
        return 0;
    if (a.IsReal() || b.IsReal())
        PushReal(pInterp, RealOp(a.Real(), b.Real()));
    else if (a.IsFixed8() || b.IsFixed8())
        pInterp->PushObject(GSObject::Fixed8(WrapOp(a.m_iFixed8, b.m_iFixed8)));
    else
        pInterp->PushInteger(WrapOp(a.m_i, b.m_i));
    return 0;
}

double RealAdd(double a, double b) { return a + b; }
double RealSub(double a, double b) { return a - b; }

// Comparisons of the real forms; any number types may be mixed.
template <bool (*Relation)(double, double)>
int32_t Compare(GSInterpreter* pInterp)
{
    const GSObject oB = pInterp->PopObject();
    const GSObject oA = pInterp->PopObject();
    if (oA.Code() == GS_INTEGER && oB.Code() == GS_INTEGER)
    {
        // Compared in their float forms, as every number is.
        pInterp->PushBool(Relation(static_cast<float>(oA.AsInt()), static_cast<float>(oB.AsInt())));
        return 0;
    }
    Number a, b;
    if (ReadTwoNumbers(pInterp, oA, oB, a, b))
        pInterp->PushBool(Relation(a.Real(), b.Real()));
    return 0;
}

bool Less(double a, double b) { return a < b; }
bool Greater(double a, double b) { return a > b; }
bool LessOrEqual(double a, double b) { return a <= b; }
bool GreaterOrEqual(double a, double b) { return a >= b; }

// Bitwise logic on the integer forms.
template <int32_t (*BitOp)(int32_t, int32_t)>
int32_t Bitwise(GSInterpreter* pInterp)
{
    Number a, b;
    if (PopTwoNumbersTopFirst(pInterp, a, b))
        pInterp->PushInteger(BitOp(a.m_i, b.m_i));
    return 0;
}

int32_t BitAnd(int32_t a, int32_t b) { return a & b; }
int32_t BitOr(int32_t a, int32_t b) { return a | b; }
int32_t BitXor(int32_t a, int32_t b) { return a ^ b; }

// idiv and mod: the integer forms; a zero divisor reports "divide by zero"
// and gives 0. The smallest integer divided by -1 overflows: the quotient
// wraps to the smallest integer, as neg does, and the remainder is 0.
template <bool bRemainder>
int32_t IntegerDivide(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(bRemainder ? GSInterpreter::kInlineMod : GSInterpreter::kInlineIdiv))
        return 0;
    Number a, b;
    if (!PopTwoNumbers(pInterp, a, b))
        return 0;
    if (b.m_i == 0)
    {
        pInterp->ReportError(u"divide by zero");
        pInterp->PushInteger(0);
        return 0;
    }
    if (b.m_i == -1)
        pInterp->PushInteger(bRemainder ? 0 : WrapNeg(a.m_i));
    else
        pInterp->PushInteger(bRemainder ? a.m_i % b.m_i : a.m_i / b.m_i);
    return 0;
}

// The mathematical functions take the real form and give a real.
template <double (*Function)(double)>
int32_t RealFunction(GSInterpreter* pInterp)
{
    Number a;
    if (PopNumber(pInterp, a))
        PushReal(pInterp, Function(a.Real()));
    return 0;
}

double Sqrt(double d) { return std::sqrt(d); }
double Cos(double d) { return std::cos(d); }
double Sin(double d) { return std::sin(d); }
double Tan(double d) { return std::tan(d); }
double Atan(double d) { return std::atan(d); }
}

int32_t GSOp_add(GSInterpreter* pInterp) { return AddOrSub<GSInterpreter::kInlineAdd, WrapAdd, RealAdd>(pInterp); }
int32_t GSOp_sub(GSInterpreter* pInterp) { return AddOrSub<GSInterpreter::kInlineSub, WrapSub, RealSub>(pInterp); }

int32_t GSOp_mul(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(GSInterpreter::kInlineMul))
        return 0;
    Number a, b;
    if (!PopTwoNumbers(pInterp, a, b))
        return 0;
    // Without a real operand the product is an integer of the integer forms,
    // so a fixed8 operand loses its fraction first.
    if (a.IsReal() || b.IsReal())
        PushReal(pInterp, a.Real() * b.Real());
    else
        pInterp->PushInteger(WrapMul(a.m_i, b.m_i));
    return 0;
}

int32_t GSOp_div(GSInterpreter* pInterp)
{
    Number a, b;
    if (!PopTwoNumbers(pInterp, a, b))
        return 0;
    if (b.m_f == 0.0f)
    {
        pInterp->ReportError(u"divide by zero");
        pInterp->PushReal(0.0f);
        return 0;
    }
    PushReal(pInterp, a.Real() / b.Real());
    return 0;
}

int32_t GSOp_lt(GSInterpreter* pInterp) { return Compare<Less>(pInterp); }
int32_t GSOp_gt(GSInterpreter* pInterp) { return Compare<Greater>(pInterp); }
int32_t GSOp_le(GSInterpreter* pInterp) { return Compare<LessOrEqual>(pInterp); }
int32_t GSOp_ge(GSInterpreter* pInterp) { return Compare<GreaterOrEqual>(pInterp); }

int32_t GSOp_eq(GSInterpreter* pInterp)
{
    const GSObject b = pInterp->PopObject();
    const GSObject a = pInterp->PopObject();
    pInterp->PushBool(GSObject::Equals(a, b));
    return 0;
}

int32_t GSOp_ne(GSInterpreter* pInterp)
{
    const GSObject b = pInterp->PopObject();
    const GSObject a = pInterp->PopObject();
    pInterp->PushBool(!GSObject::Equals(a, b));
    return 0;
}

int32_t GSOp_rand(GSInterpreter* pInterp)
{
    pInterp->PushInteger(CrtRand());
    return 0;
}

int32_t GSOp_srand(GSInterpreter* pInterp)
{
    Number seed;
    if (PopNumber(pInterp, seed))
        CrtSrand(static_cast<unsigned>(seed.m_i));
    return 0;
}

int32_t GSOp_idiv(GSInterpreter* pInterp) { return IntegerDivide<false>(pInterp); }
int32_t GSOp_mod(GSInterpreter* pInterp) { return IntegerDivide<true>(pInterp); }

int32_t GSOp_and(GSInterpreter* pInterp) { return Bitwise<BitAnd>(pInterp); }
int32_t GSOp_or(GSInterpreter* pInterp) { return Bitwise<BitOr>(pInterp); }
int32_t GSOp_xor(GSInterpreter* pInterp) { return Bitwise<BitXor>(pInterp); }

int32_t GSOp_not(GSInterpreter* pInterp)
{
    Number a;
    if (PopNumber(pInterp, a))
        pInterp->PushInteger(~a.m_i);
    return 0;
}

int32_t GSOp_neg(GSInterpreter* pInterp)
{
    Number a;
    if (!PopNumber(pInterp, a))
        return 0;
    if (a.IsReal())
        pInterp->PushReal(-a.m_f);
    else
        pInterp->PushObject(a.m_uCode, static_cast<uint32_t>(WrapNeg(a.IsFixed8() ? a.m_iFixed8 : a.m_i)));
    return 0;
}

int32_t GSOp_abs(GSInterpreter* pInterp)
{
    Number a;
    if (!PopNumber(pInterp, a))
        return 0;
    if (a.IsReal())
    {
        pInterp->PushReal(a.m_f < 0.0f ? -a.m_f : a.m_f);
        return 0;
    }
    const int32_t iRaw = a.IsFixed8() ? a.m_iFixed8 : a.m_i;
    pInterp->PushObject(a.m_uCode, static_cast<uint32_t>(iRaw < 0 ? WrapNeg(iRaw) : iRaw));
    return 0;
}

int32_t GSOp_bitshift(GSInterpreter* pInterp)
{
    Number a, n;
    if (!PopTwoNumbersTopFirst(pInterp, a, n))
        return 0;
    // The count is taken modulo 32, as the processor's shift takes it.
    if (n.m_i > 0)
        pInterp->PushInteger(static_cast<int32_t>(static_cast<uint32_t>(a.m_i) << (n.m_i & 31)));
    else
        pInterp->PushInteger(a.m_i >> ((0u - static_cast<uint32_t>(n.m_i)) & 31));
    return 0;
}

int32_t GSOp_sqrt(GSInterpreter* pInterp) { return RealFunction<Sqrt>(pInterp); }
int32_t GSOp_cos(GSInterpreter* pInterp) { return RealFunction<Cos>(pInterp); }
int32_t GSOp_sin(GSInterpreter* pInterp) { return RealFunction<Sin>(pInterp); }
int32_t GSOp_tan(GSInterpreter* pInterp) { return RealFunction<Tan>(pInterp); }
int32_t GSOp_atan(GSInterpreter* pInterp) { return RealFunction<Atan>(pInterp); }

int32_t GSOp_atan2(GSInterpreter* pInterp)
{
    Number y, x;
    if (PopTwoNumbersTopFirst(pInterp, y, x))
        PushReal(pInterp, std::atan2(y.Real(), x.Real()));
    return 0;
}

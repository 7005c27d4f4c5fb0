// IParse constant expressions. Every step yields a real value, an integer value and
// whether the result is integral; integer arithmetic wraps at 32 bits.
#include "core/IParse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Value = IParse::Value;

// An integer carries its exact double as well, so any operator can read the real field without
// first checking which kind it has.
Value MakeInt(int32_t v)
{
    return {static_cast<double>(v), v, true};
}

// The truncated integer is kept beside the real for a later cast or array size: -2.7 carries -2,
// and NaN or an out-of-range value carries INT32_MIN.
Value MakeReal(double v)
{
    return {v, IParse::TruncToInt32(v), false};
}

// Sums and products are formed in uint32_t because signed overflow is undefined in C++; this turns
// the bits back, so 0xFFFFFFFF becomes -1.
int32_t Wrap(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// b multiplied by itself e times, wrapping (by squaring: the same ring product).
int32_t WrapPower(int32_t b, int32_t e)
{
    // Each set bit of the exponent multiplies in the current square. For 3 ^ 5 (binary 101),
    // result becomes 3, base goes 9 then 81, and the last bit gives 3 * 81 = 243. The caller
    // passes only positive exponents.
    uint32_t result = 1;
    uint32_t base = static_cast<uint32_t>(b);
    for (uint32_t n = static_cast<uint32_t>(e); n; n >>= 1)
    {
        if (n & 1)
            result *= base;
        base *= base;
    }
    return Wrap(result);
}

} // namespace

// Returns 1 for a cast to integer, 2 for a cast to real and 0 when the token is no cast type,
// which lets EvalParen tell "(int)" from an ordinary parenthesis.
int32_t IParse::CastTypeCode(const IParseToken* pToken)
{
    if (!pToken || pToken->kind != IPARSE_TOKEN_TEXT)
        return 0;
    const std::string_view t = pToken->Text();
    if (t == "int" || t == "char" || t == "long")
        return 1;
    if (t == "float" || t == "double")
        return 2;
    return 0;
}

// Evaluates the tokens first to last, both inclusive, by descending from the loosest operators to
// the tightest. The outputs are written even on failure, so callers must check status before using
// them. A real result also yields its truncated integer.
double IParse::Evaluate(int32_t first, int32_t last, int32_t& integerOut, int32_t& status, bool* pIntegral)
{
    last = std::min(last, TokenCount() - 1);
    if (first < 0 || last < first)
    {
        status = IPARSE_EVAL_EMPTY;
        integerOut = 0;
        if (pIntegral)
            *pIntegral = false;
        Message(2, "Expression parsing syntax error");
        return 0.0;
    }
    status = IPARSE_EVAL_GOOD;
    m_ExpressionDepth = 0;
    int32_t index = first;
    const Value v = EvalEquality(index, last, status);
    if (status != IPARSE_EVAL_GOOD)
        Message(2, "Expression parsing syntax error");
    integerOut = v.integer;
    if (pIntegral)
        *pIntegral = v.integral;
    return v.real;
}

// Evaluates the tokens strictly between the brackets; -1 means no usable size. With "[" at 3 and
// "]" at 4 the range is 4 to 3, which Evaluate reports as empty, so "[]" gives -1.
int32_t IParse::EvalArraySize(int32_t openIndex, int32_t closeIndex)
{
    // The message does not end the call: the range below is then empty as well, and the result is
    // -1.
    if (closeIndex <= openIndex)
        Message(3, "No matched closing ] in array size decl for name: %s\n", ScratchText(TokenText(openIndex - 1)));
    int32_t integer;
    int32_t status;
    bool integral;
    const double real = Evaluate(openIndex + 1, closeIndex - 1, integer, status, &integral);
    if (status != IPARSE_EVAL_GOOD)
        return -1;
    if (integral)
        return integer;
    Message(2, "Got a non-integer array size!  Casting!");
    return TruncToInt32(real);
}

// Parentheses, casts and "^" nest by recursion; past the limit the rest of the
// expression is given up.
bool IParse::TooDeep(int32_t& index, int32_t last, int32_t& status)
{
    if (m_ExpressionDepth < kMaxExpressionDepth)
        return false;
    // Moving index past last makes every outer level see the end of the expression and unwind
    // without reading more tokens.
    status = IPARSE_EVAL_EMPTY;
    index = last + 1;
    return true;
}

// Handles one comparison per level and yields integer 1 or 0; comparing that result again needs
// parentheses.
Value IParse::EvalEquality(int32_t& index, int32_t last, int32_t& status)
{
    const Value left = EvalRelational(index, last, status);
    if (index > last)
        return left;
    bool equal;
    if (TokenIs(index, "=") || TokenIs(index, "!"))
    {
        // "==" is equal; "!=", or a lone "=" or "!", is not equal.
        equal = TokenIs(index, "=") && TokenIs(index + 1, "=") && index + 1 <= last;
        ++index;
        if (index <= last && TokenIs(index, "="))
            ++index;
    }
    else if (TokenIs(index, "is"))
        equal = true, ++index;
    else if (TokenIs(index, "isnt"))
        equal = false, ++index;
    else
        return left;
    const Value right = EvalRelational(index, last, status);
    // Two integers compare exactly; otherwise the real fields are compared, so 2 == 2.0 holds. For
    // 3 != 3, same is true and equal is false, giving 0.
    const bool same = (left.integral && right.integral) ? left.integer == right.integer : left.real == right.real;
    return MakeInt(same == equal ? 1 : 0);
}

Value IParse::EvalRelational(int32_t& index, int32_t last, int32_t& status)
{
    const Value left = EvalAdditive(index, last, status);
    if (index > last || !(TokenIs(index, ">") || TokenIs(index, "<")))
        return left;
    const bool greater = TokenIs(index, ">");
    ++index;
    // The scanner delivers ">=" as two tokens, so the "=" is looked for separately.
    const bool orEqual = index <= last && TokenIs(index, "=");
    if (orEqual)
        ++index;
    const Value right = EvalAdditive(index, last, status);
    bool result;
    if (left.integral && right.integral)
        result = greater ? (orEqual ? left.integer >= right.integer : left.integer > right.integer)
                         : (orEqual ? left.integer <= right.integer : left.integer < right.integer);
    else
        result = greater ? (orEqual ? left.real >= right.real : left.real > right.real)
                         : (orEqual ? left.real <= right.real : left.real < right.real);
    return MakeInt(result ? 1 : 0);
}

// One real operand makes the whole operation real: 7 / 2 is 3, but 7 / 2.0 is 3.5. The
// zero-divisor check below covers integer division only.
Value IParse::Combine(char op, const Value& left, const Value& right, int32_t& status)
{
    if (!left.integral || !right.integral)
    {
        switch (op)
        {
        case '+': return MakeReal(left.real + right.real);
        case '-': return MakeReal(left.real - right.real);
        case '*': return MakeReal(left.real * right.real);
        default: return MakeReal(left.real / right.real);
        }
    }
    const uint32_t a = static_cast<uint32_t>(left.integer);
    const uint32_t b = static_cast<uint32_t>(right.integer);
    switch (op)
    {
    case '+': return MakeInt(Wrap(a + b));
    case '-': return MakeInt(Wrap(a - b));
    case '*': return MakeInt(Wrap(a * b));
    default: break;
    }
    if (right.integer == 0)
    {
        Message(2, "Integer division by zero");
        // Any status but IPARSE_EVAL_GOOD marks the whole expression as failed; evaluation still
        // carries on with 0.
        status = IPARSE_EVAL_BAD_NAME;
        return MakeInt(0);
    }
    // This quotient does not fit in 32 bits, and the x86 divide instruction would fault on it.
    if (right.integer == -1)
        return MakeInt(Wrap(0u - a));   // INT32_MIN / -1 wraps
    return MakeInt(left.integer / right.integer);
}

// Operands of the next level joined left to right by the given operators; the
// running value is integral until an operand is real.
Value IParse::EvalChain(int32_t& index, int32_t last, int32_t& status, std::string_view ops,
                        Value (IParse::*next)(int32_t&, int32_t, int32_t&))
{
    // Folding into v as operands arrive gives left grouping: 10 - 4 - 3 is 6 - 3 = 3. A failed
    // operand doesn't stop the loop, but no later step sets status back to good.
    Value v = (this->*next)(index, last, status);
    while (index <= last)
    {
        const std::string_view op = TokenText(index);
        if (op.empty() || ops.find(op[0]) == std::string_view::npos)
            break;
        ++index;
        const Value r = (this->*next)(index, last, status);
        v = Combine(op[0], v, r, status);
    }
    return v;
}

Value IParse::EvalAdditive(int32_t& index, int32_t last, int32_t& status)
{
    return EvalChain(index, last, status, "+-", &IParse::EvalMultiplicative);
}

Value IParse::EvalMultiplicative(int32_t& index, int32_t last, int32_t& status)
{
    return EvalChain(index, last, status, "*/", &IParse::EvalPower);
}

Value IParse::EvalPower(int32_t& index, int32_t last, int32_t& status)
{
    // The sign is read at the tighter unary level, so - 2 ^ 2 is (-2) ^ 2 = 4. The recursion below
    // makes 2 ^ 3 ^ 2 equal 2 ^ 9 = 512.
    const Value base = EvalUnary(index, last, status);
    if (index > last || !TokenIs(index, "^"))
        return base;
    ++index;
    if (TooDeep(index, last, status))
        return MakeInt(0);
    ++m_ExpressionDepth;
    const Value exponent = EvalPower(index, last, status);   // "^" groups to the right
    --m_ExpressionDepth;
    // An integer exponent of zero or less gives 1 for an integer base; with a real on either side
    // std::pow decides.
    if (base.integral && exponent.integral)
        return MakeInt(exponent.integer > 0 ? WrapPower(base.integer, exponent.integer) : 1);
    return MakeReal(std::pow(base.real, exponent.real));
}

Value IParse::EvalUnary(int32_t& index, int32_t last, int32_t& status)
{
    if (TooDeep(index, last, status))
        return MakeInt(0);
    // Parentheses and casts both come back through this method, so counting here bounds their
    // nesting. Every increment needs its decrement before returning.
    ++m_ExpressionDepth;
    const bool negate = index <= last && TokenIs(index, "-");
    if (negate)
        ++index;
    Value v = EvalParen(index, last, status);
    // Negating in unsigned arithmetic leaves INT32_MIN unchanged instead of overflowing.
    if (negate)
        v = v.integral ? MakeInt(Wrap(0u - static_cast<uint32_t>(v.integer))) : MakeReal(-v.real);
    --m_ExpressionDepth;
    return v;
}

Value IParse::EvalParen(int32_t& index, int32_t last, int32_t& status)
{
    if (index > last || !TokenIs(index, "("))
        return EvalPrimary(index, last, status);
    if (index + 1 <= last)
    {
        if (const int32_t code = CastTypeCode(Token(index + 1)))
        {
            if (index + 2 > last || !TokenIs(index + 2, ")"))
            {
                Message(2, "Unmatched parenthesis in type-casting");
                index += 2;
                return MakeReal(-1.0);
            }
            index += 3;
            // The cast takes just the next unary operand: (float)7 / 2 is 3.5, while (float)(7 /
            // 2) is 3.0. A cast to "char" keeps all 32 bits.
            const Value v = EvalUnary(index, last, status);
            return code == 1 ? MakeInt(v.integer) : MakeReal(v.real);
        }
    }
    ++index;
    // Restarts at the loosest level, so a comparison may stand inside parentheses and its 1 or 0
    // be used as a number.
    const Value v = EvalEquality(index, last, status);
    if (index <= last && TokenIs(index, ")"))
    {
        ++index;
        return v;
    }
    Message(2, "Unmatched parentheses");
    return MakeReal(-1.0);
}

Value IParse::EvalPrimary(int32_t& index, int32_t last, int32_t& status)
{
    if (index > last)
    {
        status = IPARSE_EVAL_EMPTY;   // an operator without its operand
        return MakeInt(0);
    }
    const IParseToken* pToken = Token(index);
    switch (pToken->kind)
    {
    case IPARSE_TOKEN_INTEGER: ++index; return MakeInt(pToken->integerValue);
    // The integer comes from the token itself, not from truncating here, and is what an integer
    // cast of this literal returns.
    case IPARSE_TOKEN_REAL: ++index; return {pToken->realValue, pToken->integerValue, false};
    case IPARSE_TOKEN_BAD_NUMBER: ++index; return MakeReal(0.0);
    default: break;
    }
    const std::string_view name = pToken->Text();
    constexpr double kMissing = -std::numeric_limits<double>::infinity();
    // IPARSE_SILENT keeps these lookups from reporting a wrong kind while the kinds are tried in
    // turn. The getter overwrites it, so it is set again before each call.
    int32_t found = IPARSE_SILENT;
    const double d = GetDouble(name, kMissing, found);
    if (found == IPARSE_FOUND)
    {
        ++index;
        return MakeReal(d);
    }
    // An undeclared name is not an error here: it counts as minus infinity and status stays as it
    // was, so NAME > 3 gives 0. Past this point the name is known to exist.
    if (found == IPARSE_NOT_DECLARED)
    {
        ++index;
        return MakeReal(kMissing);
    }
    found = IPARSE_SILENT;
    const float f = GetFloat(name, 0.0f, found);
    if (found == IPARSE_FOUND)
    {
        ++index;
        return MakeReal(f);
    }
    found = IPARSE_SILENT;
    const int32_t i = GetInt(name, 0, found);
    if (found == IPARSE_FOUND)
    {
        ++index;
        // Only this lookup keeps the value integral, so an int variable set to 7 and divided by 2
        // gives 3.
        return MakeInt(i);
    }
    // The name exists but is not a number, for example a string. Index stays on it, and the
    // failing status reaches Evaluate.
    Message(2, "Variable not declared");
    status = IPARSE_EVAL_BAD_NAME;
    return MakeReal(kMissing);
}

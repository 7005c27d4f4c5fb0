// Script values of the game script language.
#pragma once

#include <cstdint>

class GSInterpreter;

// For the few small routines of the interpreter's inner loop.
#if defined(__GNUC__)
#define GS_ALWAYS_INLINE __attribute__((always_inline))
#else
#define GS_ALWAYS_INLINE
#endif

// Type codes (low byte of the type word).
enum : uint32_t
{
    GS_NULL = 0,
    GS_INTEGER = 1,
    GS_FIXED8 = 2,
    GS_FILE = 3,
    GS_REAL = 4,
    GS_NAME = 5,
    GS_ARRAY = 6,
    GS_DICT = 7,
    GS_STRING = 8,
    GS_OPERATOR = 9,
    GS_ARRAYMARK = 10,   // "["
    GS_ARRAYEND = 11,    // "]"
    GS_PROCMARK = 12,    // "{"
    GS_PROCEND = 13,     // "}"
    GS_DICTMARK = 14,    // "<<"
    GS_DICTEND = 15,     // ">>"
};

// Flags of the type word.
constexpr uint32_t GS_LITERAL = 0x100;
constexpr uint32_t GS_BREAKPOINT = 0x200;
constexpr uint32_t GS_TYPEMASK = 0xff;

// Number of operand stack slots, dictionary stack slots and recorded call levels.
constexpr int32_t GS_OPERAND_STACK_SIZE = 10000;
constexpr int32_t GS_DICT_STACK_SIZE = 200;
constexpr int32_t GS_CALL_STACK_SIZE = 100;
constexpr int32_t GS_FILE_SLOTS = 10;
constexpr int32_t GS_NAME_CAPACITY = 20000;

// A script value: a type word and a 32-bit value. Arrays, dictionaries and
// strings hold a handle into the interpreter's object table (an index with a
// generation count), so a freed object is recognised instead of being read.
struct GSObject
{
    uint32_t m_uType = 0;
    uint32_t m_uValue = 0;

    constexpr GSObject() = default;
    constexpr GSObject(uint32_t uType, uint32_t uValue) : m_uType(uType), m_uValue(uValue) {}

    constexpr uint32_t Code() const { return m_uType & GS_TYPEMASK; }
    constexpr bool IsLiteral() const { return (m_uType & GS_LITERAL) != 0; }
    constexpr bool IsProcedure() const { return (m_uType & (GS_TYPEMASK | GS_LITERAL)) == GS_ARRAY; }
    constexpr bool IsNumber() const { return Code() == GS_INTEGER || Code() == GS_FIXED8 || Code() == GS_REAL; }
    constexpr bool IsNull() const { return Code() == GS_NULL; }
    int32_t AsInt() const { return static_cast<int32_t>(m_uValue); }
    float AsReal() const
    {
        float f;
        __builtin_memcpy(&f, &m_uValue, sizeof f);
        return f;
    }

    // Two objects are the same object when both words are equal.
    constexpr bool operator==(const GSObject& o) const { return m_uType == o.m_uType && m_uValue == o.m_uValue; }

    static GSObject Integer(int32_t i) { return GSObject(GS_INTEGER, static_cast<uint32_t>(i)); }
    static GSObject Fixed8(int32_t raw) { return GSObject(GS_FIXED8, static_cast<uint32_t>(raw)); }
    static GSObject Real(float f);

    // The three forms of a number: integer, fixed8 (raw, 8 fraction bits) and
    // float. False for any other type (outputs untouched).
    static bool ToNumbers(const GSObject& o, int32_t& iOut, int32_t& iFixed8Out, float& fOut);
    // The integer form alone (as ToNumbers gives it); false, output untouched,
    // for a value that is not a number.
    static bool ToInteger(const GSObject& o, int32_t& iOut);

    // Value equality (eq, ne, replace): the same object; two names with the same id
    // whatever their flags; or two numbers equal in their real forms when either is
    // real, else in their fixed8 forms when either is fixed8, else as integers.
    static bool Equals(const GSObject& a, const GSObject& b);
};

// Copies a value with one 8-byte store. Call stack entries and operands are
// often read back whole right after they are written; written as two halves,
// such a read has to wait until both stores have reached the cache.
inline void GSStoreObject(GSObject& dst, const GSObject& src)
{
    static_assert(sizeof(GSObject) == 8 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "type word first, then value");
    const uint64_t u = static_cast<uint64_t>(src.m_uType) | (static_cast<uint64_t>(src.m_uValue) << 32);
    __builtin_memcpy(static_cast<void*>(&dst), &u, sizeof u);
}

// Converts a float to a 32-bit integer truncating toward zero; a value out of
// range (or not a number) gives the integer indefinite 0x80000000.
inline int32_t GSTruncateToInt(double d)
{
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

inline bool GSObject::ToInteger(const GSObject& o, int32_t& iOut)
{
    switch (o.Code())
    {
    case GS_INTEGER:
        iOut = o.AsInt();
        return true;
    case GS_FIXED8:
        iOut = o.AsInt() >> 8;
        return true;
    case GS_REAL:
        iOut = GSTruncateToInt(o.AsReal());
        return true;
    default:
        return false;
    }
}

inline bool GSObject::ToNumbers(const GSObject& o, int32_t& iOut, int32_t& iFixed8Out, float& fOut)
{
    switch (o.Code())
    {
    case GS_INTEGER:
        iOut = o.AsInt();
        iFixed8Out = static_cast<int32_t>(o.m_uValue << 8);
        fOut = static_cast<float>(iOut);
        return true;
    case GS_FIXED8:
        iFixed8Out = o.AsInt();
        iOut = iFixed8Out >> 8;
        fOut = static_cast<float>(iFixed8Out) / 256.0f;
        return true;
    case GS_REAL:
        fOut = o.AsReal();
        iFixed8Out = GSTruncateToInt(static_cast<double>(fOut) * 256.0);
        iOut = GSTruncateToInt(fOut);
        return true;
    default:
        return false;
    }
}

// A native function. Its result is ignored by the interpreter.
typedef int32_t (*GSNativeFunction)(GSInterpreter* pInterp);

// Rows of the null-terminated tables that bind script names.
struct GSOperatorEntry
{
    const char* m_pName;
    GSNativeFunction m_pFunction;
};

struct GSConstantEntry
{
    const char* m_pName;
    int32_t m_iValue;
};

struct GSDictPair
{
    GSObject m_Key;
    GSObject m_Value;
};

// cFixed: the program's signed 16.16 fixed-point number, which also serves as
// the angle type (1.0 is one full turn, angles grow counter-clockwise from
// the positive x axis towards the positive y axis). Products and quotients
// are formed in 64 bits and keep the low 32 bits, so values beyond +-32768
// wrap. The sine, cosine and arctangent tables are built once at start-up
// (BuildTrigTables, BuildAtanTable); before that they read as zero.
#pragma once

#include <cassert>
#include <compare>
#include <cstdint>

inline constexpr int kFixedTrigTableSize = 65536;
inline constexpr int kFixedAtanTableSize = 1024;

// Sine and cosine of the angle i / 65536 turn, scaled by 16384.
extern int16_t g_fixedSinTable[kFixedTrigTableSize];
extern int16_t g_fixedCosTable[kFixedTrigTableSize];
// atan(i / 1023) as a raw angle, 0 .. 8191.
extern uint16_t g_fixedAtanTable[kFixedAtanTableSize];
// 1 once the sine and cosine tables are complete.
extern uint8_t g_fixedTrigTablesBuilt;

// Fills the sine and cosine tables and sets the tables-built flag.
void BuildTrigTables();
// Fills the arctangent table.
void BuildAtanTable();

// The float times 65536, truncated toward zero to a 64-bit integer, of which
// the low 32 bits are the result. A float beyond the 64-bit range (or not a
// number) gives 0.
constexpr int32_t FloatToFixedRaw(float value)
{
    const float scaled = value * 65536.0f;
    if (!(scaled >= -0x1p63f && scaled < 0x1p63f))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(scaled));
}

class cFixed {
public:
    int32_t raw = 0;

    constexpr cFixed() = default;

    static constexpr cFixed FromRaw(int32_t raw)
    {
        cFixed f;
        f.raw = raw;
        return f;
    }

    // raw = (whole << 16) + fraction; the fraction is added as a signed
    // integer, not masked, so (-1, 0x8000) is -0.5.
    static constexpr cFixed FromParts(int32_t whole, int32_t fraction)
    {
        return FromRaw(static_cast<int32_t>(static_cast<uint32_t>(whole) * 0x10000u +
                                            static_cast<uint32_t>(fraction)));
    }

    static constexpr cFixed FromInt(int32_t value) { return FromParts(value, 0); }
    static constexpr cFixed FromFloat(float value) { return FromRaw(FloatToFixedRaw(value)); }

    constexpr cFixed& AssignInt(const int32_t& value)
    {
        raw = FromInt(value).raw;
        return *this;
    }

    constexpr cFixed& Copy(const cFixed& other)
    {
        raw = other.raw;
        return *this;
    }

    constexpr cFixed& Assign(const cFixed& other) { return Copy(other); }

    constexpr float ToFloat() const { return static_cast<float>(raw) * (1.0f / 65536.0f); }

    // |raw|; the most negative raw value stays as it is.
    constexpr cFixed Abs() const { return raw < 0 ? Negate() : *this; }

    constexpr cFixed Negate() const
    {
        return FromRaw(static_cast<int32_t>(0u - static_cast<uint32_t>(raw)));
    }

    // raw * other.raw in 64 bits, shifted right arithmetically by 16 (so the
    // result rounds toward minus infinity).
    constexpr cFixed& MulAssign(cFixed other)
    {
        raw = static_cast<int32_t>((static_cast<int64_t>(raw) * other.raw) >> 16);
        return *this;
    }

    constexpr cFixed Mul(cFixed other) const { return cFixed(*this).MulAssign(other); }

    // (raw << 16) / other.raw in 64 bits, truncated toward zero. The divisor
    // must not be zero.
    constexpr cFixed& DivAssign(cFixed other)
    {
        assert(other.raw != 0);
        raw = static_cast<int32_t>((static_cast<int64_t>(raw) * 0x10000) / other.raw);
        return *this;
    }

    constexpr cFixed Div(cFixed other) const { return cFixed(*this).DivAssign(other); }

    constexpr cFixed& AddInt(int32_t value)
    {
        *this += FromInt(value);
        return *this;
    }

    constexpr cFixed& SubInt(int32_t value)
    {
        *this -= FromInt(value);
        return *this;
    }

    // raw * value as a 32-bit product.
    constexpr cFixed& MulInt(int32_t value)
    {
        raw = static_cast<int32_t>(static_cast<uint32_t>(raw) * static_cast<uint32_t>(value));
        return *this;
    }

    // raw / value, truncated toward zero. The divisor must not be zero; the
    // most negative raw value over -1 wraps to itself.
    constexpr cFixed& DivInt(int32_t value)
    {
        assert(value != 0);
        raw = value == -1 ? Negate().raw : raw / value;
        return *this;
    }

    constexpr cFixed TimesInt(int32_t value) const { return cFixed(*this).MulInt(value); }
    constexpr cFixed OverInt(int32_t value) const { return cFixed(*this).DivInt(value); }

    // Angles.

    // Brings the angle into one turn: a non-negative raw keeps its low 16
    // bits; a negative one becomes 0x10000 - ((-raw) & 0xFFFF), which is
    // 0x10000 itself for a whole number of turns.
    constexpr void WrapAngle()
    {
        if (raw >= 0)
            raw &= 0xFFFF;
        else
            raw = 0x10000 - static_cast<int32_t>((0u - static_cast<uint32_t>(raw)) & 0xFFFFu);
    }

    // Wraps, then takes a full turn off an angle above half a turn: the
    // result lies in (-0x8000, 0x8000].
    constexpr cFixed& WrapAngleSigned()
    {
        WrapAngle();
        if (raw > 0x8000)
            raw -= 0x10000;
        return *this;
    }

    // The nearest of n (> 0) evenly spaced directions.
    constexpr cFixed& SnapAngle(int32_t n)
    {
        assert(n > 0);
        WrapAngle();
        const uint32_t scaled = static_cast<uint32_t>(raw) * static_cast<uint32_t>(n) + 0x8000u;
        const int32_t k = static_cast<int16_t>(scaled >> 16);
        raw = static_cast<int32_t>(static_cast<int64_t>(k % n) * 0x10000 / n);
        return *this;
    }

    // Sine and cosine of the angle from the tables (16384 in a table is 1.0).
    // Wrapping and masking an angle to 16 bits leaves its low 16 bits, which
    // index the tables directly.
    cFixed Sin() const { return FromRaw(g_fixedSinTable[TableIndex()] * 4); }
    cFixed Cos() const { return FromRaw(g_fixedCosTable[TableIndex()] * 4); }

    // Addition, subtraction, negation and comparison act on the raw words.
    constexpr cFixed& operator+=(cFixed other)
    {
        raw = static_cast<int32_t>(static_cast<uint32_t>(raw) + static_cast<uint32_t>(other.raw));
        return *this;
    }

    constexpr cFixed& operator-=(cFixed other)
    {
        raw = static_cast<int32_t>(static_cast<uint32_t>(raw) - static_cast<uint32_t>(other.raw));
        return *this;
    }

    friend constexpr cFixed operator+(cFixed a, cFixed b) { return a += b; }
    friend constexpr cFixed operator-(cFixed a, cFixed b) { return a -= b; }
    constexpr cFixed operator-() const { return Negate(); }
    friend constexpr bool operator==(cFixed a, cFixed b) = default;
    friend constexpr std::strong_ordering operator<=>(cFixed a, cFixed b) = default;

private:
    constexpr uint32_t TableIndex() const { return static_cast<uint32_t>(raw) & 0xFFFFu; }
};

// The shared angle constants.
inline constexpr cFixed kFixedFullTurn = cFixed::FromParts(1, 0);                          // 360
inline constexpr cFixed kFixedHalfTurn = cFixed::FromParts(0, 0x8000);                     // 180
inline constexpr cFixed kFixedQuarterTurn = cFixed::FromParts(0, 0x4000);                  // 90
inline constexpr cFixed kFixedThreeQuarterTurn = kFixedHalfTurn + kFixedQuarterTurn;       // 270
inline constexpr cFixed kFixedEighthTurn = cFixed::FromParts(0, 0x2000);                   // 45
inline constexpr cFixed kFixedThreeEighthTurn = kFixedQuarterTurn + kFixedEighthTurn;      // 135
inline constexpr cFixed kFixedFiveEighthTurn = kFixedHalfTurn + kFixedEighthTurn;          // 225
inline constexpr cFixed kFixedSevenEighthTurn = kFixedThreeQuarterTurn + kFixedEighthTurn; // 315
inline constexpr cFixed kFixedSixteenthTurn = cFixed::FromParts(0, 0x1000);                // 22.5

// The angle of one of the eight direction indexes, 90 - 45 x index degrees
// (index 0 is a quarter turn, 2 is 0, 4 three quarters, 6 a half turn); any
// other index gives 0.
constexpr cFixed GetAngleConstant(int32_t index)
{
    switch (index) {
    case 0: return kFixedQuarterTurn;
    case 1: return kFixedEighthTurn;
    case 3: return kFixedSevenEighthTurn;
    case 4: return kFixedThreeQuarterTurn;
    case 5: return kFixedFiveEighthTurn;
    case 6: return kFixedHalfTurn;
    case 7: return kFixedThreeEighthTurn;
    default: return cFixed();
    }
}

// The key stream of scrambled script files. The game descrambles with it and
// the tool that scrambles the script files uses the same constants, so the two
// must change together.
//
// A scrambled file has the high bit of its first byte set; every later byte is
// XORed with the next value of the key stream drawn from [0, 255].
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t GS_SCRAMBLE_SEED = 0x2f6b91;
constexpr int64_t GS_SCRAMBLE_MULTIPLIER = 48271;
constexpr int64_t GS_SCRAMBLE_INCREMENT = 12345;
constexpr int64_t GS_SCRAMBLE_MODULUS = 2147483647;   // prime: the low bits do not repeat quickly

// A linear congruential generator: state = (state * m + c) mod M.
class cGSKeyStream
{
public:
    void Reset() { m_iState = GS_SCRAMBLE_SEED; }

    // Advances the state and draws a value in [a, b].
    int32_t Next(int32_t a, int32_t b)
    {
        m_iState = static_cast<int32_t>((m_iState * GS_SCRAMBLE_MULTIPLIER + GS_SCRAMBLE_INCREMENT) % GS_SCRAMBLE_MODULUS);
        if (b > a)
            return a + static_cast<int32_t>(m_iState % (static_cast<int64_t>(b) - a + 1));
        return a;
    }

private:
    int32_t m_iState = GS_SCRAMBLE_SEED;
};

// Scrambles a plain script text in place (each character a byte value, as the
// game widens a file), so that GSInterpreter::Descramble gives it back: the
// first character gets its high bit set, every later one is XORed with the key
// stream. False, and the text unchanged, for an empty text, a first character
// of 0x80 or more (it would read as scrambled already) or a character above 0xFF.
bool GSScramble(std::u16string& text);

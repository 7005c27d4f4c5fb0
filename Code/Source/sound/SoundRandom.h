// The sound's own random numbers. Every draw of the sound code (event files,
// composites, voices, music pieces, the misc layer's pauses, levels, pans and
// pitches) comes from this one generator and never from the simulation's
// sequences (the C runtime's of core/CrtRand or a battle's), so whether sound
// plays never changes a game.
#pragma once

#include <cstdint>

// The C runtime's rand formula on a state of its own, which starts where
// that runtime's does (1).
class cSoundRandom
{
public:
    static constexpr int32_t kMax = 32767;
    // 0 .. kMax.
    int32_t Next()
    {
        m_uState = m_uState * 214013u + 2531011u;
        return int32_t((m_uState >> 16) & 0x7FFF);
    }
    void Seed(uint32_t seed) { m_uState = seed; }
    uint32_t GetState() const { return m_uState; }

private:
    uint32_t m_uState = 1;
};

// The generator itself (tests set its state).
cSoundRandom& SoundRandom();
// The next draw, 0 .. cSoundRandom::kMax.
int32_t SoundRand();
// lo + draw modulo (hi - lo + 1); lo when hi is not above lo.
int32_t RandInt(int32_t lo, int32_t hi);
// lo + (draw modulo (1 + the truncated (hi - lo) x 100)) x 0.01: lo to hi in
// steps of 0.01; lo when hi is not above lo.
float RandStep(float lo, float hi);

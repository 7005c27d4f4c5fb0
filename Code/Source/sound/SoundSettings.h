// The sound settings the game scripts make: the sample counts asked for at
// start-up and the kingdom map's maximum volumes (the combat layers' and the
// battle event layer's settings are theirs: sound/cCombatLayers.h,
// sound/cBattleEventSounds.h); and the manager's own random sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Program-wide, set by the scripts before the sound start-up.
extern int32_t g_iSound2DSampleCount;     // 32
extern int32_t g_iSound3DSampleCount;     // 4
// Kingdom-map maximum volumes, in percent.
extern float g_fRLMaxVolumeMoving;          // 50
extern float g_fRLMaxVolumeForcedMarching;  // 50
extern float g_fRLMaxVolumeInCombat;        // 50
extern float g_fRLMaxVolumeParcel;          // 70

// The sound's own pseudo-random sequence (the C runtime's formula on a state
// of its own), so that no sound draw moves the simulation's sequence.
class cSoundRandom
{
public:
    static constexpr int32_t kMax = 32767;
    int32_t Next()
    {
        m_uState = m_uState * 214013u + 2531011u;
        return int32_t((m_uState >> 16) & 0x7FFF);
    }
    void Seed(uint32_t seed) { m_uState = seed; }
    // lo + Next() % (hi - lo + 1); lo when the range is empty.
    int32_t Int(int32_t lo, int32_t hi) { return hi > lo ? lo + Next() % (hi - lo + 1) : lo; }
    // lo .. hi in steps of 0.01.
    float Step(float lo, float hi)
    {
        const int32_t n = 1 + int32_t((hi - lo) * 100.0f);
        return n > 1 ? lo + float(Next() % n) * 0.01f : lo;
    }

private:
    uint32_t m_uState = 1;
};

// The sound settings the game scripts make: the sample counts asked for at
// start-up, the battle event limit, the kingdom map's maximum volumes, and
// the parameters and file lists of the three combat ambience layers and of
// the battle event layer, with their initial values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Program-wide, set by the scripts before the sound start-up.
extern int32_t g_iSound2DSampleCount;     // 32
extern int32_t g_iSound3DSampleCount;     // 4
extern int32_t g_iMaxBattleEventSounds;   // 16 a frame
// Kingdom-map maximum volumes, in percent.
extern float g_fRLMaxVolumeMoving;          // 50
extern float g_fRLMaxVolumeForcedMarching;  // 50
extern float g_fRLMaxVolumeInCombat;        // 50
extern float g_fRLMaxVolumeParcel;          // 70

// A layer's file list: copies of the scripts' names, at most 64.
struct sSoundLayerList
{
    static constexpr size_t kMaxNames = 64;
    std::vector<std::u16string> m_Names;

    void Clear() { m_Names.clear(); }
    // False (nothing kept) for a null name or a full list.
    bool Add(const char16_t* pName)
    {
        if (!pName || m_Names.size() >= kMaxNames)
            return false;
        m_Names.emplace_back(pName);
        return true;
    }
    int32_t Count() const { return int32_t(m_Names.size()); }
};

struct sAmbientLayer
{
    sSoundLayerList m_List;
    bool m_bActive = false;
    int32_t m_iStream = 0;
    int32_t m_iNext = 0;
    int32_t m_iLevel = 100, m_iMinLevel = 50, m_iMaxLevel = 100, m_iTarget = 100;
    float m_fMinDistance = 70.0f, m_fMaxDistance = 250.0f;
};

struct sWallaLayer
{
    sSoundLayerList m_List;
    bool m_bActive = false;
    int32_t m_iStream = 2;
    int32_t m_iNext = 0;
    int32_t m_iLevel = 100, m_iMinLevel = 50, m_iMaxLevel = 100, m_iTarget = 100;
    int32_t m_iLevelStep = 1;  // until the levels are set
    float m_fPan = 0.5f, m_fPanFactor = 0.01f;
};

struct sMiscLayer
{
    sSoundLayerList m_List;
    bool m_bActive = false;
    int32_t m_iStream = 3;
    int32_t m_iLast = 0;
    int32_t m_iLevel = 0;
    float m_fPan = 0.5f, m_fPitch = 1.0f;
    int32_t m_iFrameCounter = 0, m_iDueCount = 0;
    float m_fMinPlayTime = 20.0f, m_fMaxPlayTime = 30.0f;
    float m_fPitchShift = 0.25f, m_fPanShift = 0.25f;
    int32_t m_iMinLevel = 50, m_iMaxLevel = 100;
};

struct sEventLayer
{
    float m_fPitchShift = 0.25f;
    int32_t m_iCenterLevel = 70, m_iMinLevel = 10, m_iMaxLevel = 80;
    float m_fPanFactor = 0.01f;
    float m_fMaxDistance = 0.0f;
};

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

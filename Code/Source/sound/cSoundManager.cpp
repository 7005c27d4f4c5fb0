#include "sound/cSoundManager.h"

cSoundManager& GetSoundManager()
{
    static cSoundManager s_Manager;
    return s_Manager;
}

void cSoundManager::StartStream(int32_t iStream, const char16_t* pFile, int32_t)
{
    if (iStream >= 0 && iStream < kStreamCount)
    {
        m_Streams[iStream] = pFile ? pFile : u"";
        m_bPaused[iStream] = false;
    }
}

void cSoundManager::StopStream(int32_t iStream)
{
    if (iStream >= 0 && iStream < kStreamCount)
    {
        m_Streams[iStream].clear();
        m_bPaused[iStream] = false;
    }
}

void cSoundManager::PauseStream(int32_t iStream, bool bPause)
{
    if (iStream < 0 || iStream >= kStreamCount)
        return;
    if (bPause && !m_bPaused[iStream])
        ++m_iPauses;
    m_bPaused[iStream] = bPause;
}

bool cSoundManager::IsStreamPaused(int32_t iStream) const
{
    return iStream >= 0 && iStream < kStreamCount && m_bPaused[iStream];
}

bool cSoundManager::IsStreamPlaying(int32_t iStream) const
{
    return iStream >= 0 && iStream < kStreamCount && iStream != kVoiceStream && !m_Streams[iStream].empty();
}

void cSoundManager::PlayNextAmbienceSound() {}

void cSoundManager::PlaySample(const char16_t* pFile)
{
    m_LastSample = pFile ? pFile : u"";
    m_iLastSampleVolume = 100;
}

void cSoundManager::PlayRealmSoundFile(const char16_t* pFile, int32_t iVolumePercent)
{
    m_LastSample = pFile ? pFile : u"";
    m_iLastSampleVolume = iVolumePercent;
}

void cSoundManager::StopAllStreams()
{
    for (int32_t i = 0; i < kStreamCount; ++i)
        StopStream(i);
}

void cSoundManager::StartMusicAndAmbience(const char16_t* pMusic, const char16_t* pAmbience)
{
    StartStream(kMusicStream, pMusic, 0);
    StartStream(kAmbienceStream, pAmbience, 0);
}

std::u16string cSoundManager::GetRandomMusicFile() const
{
    return {};
}

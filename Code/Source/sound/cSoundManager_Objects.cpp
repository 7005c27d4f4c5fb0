// The sounds of battle objects: each becomes a sound instance of the battle
// event sounds, played (or thinned) in the next battle frame. The manager
// also keeps a count per name and the last name.
#include "client/cClientGameObject.h"
#include "sound/BattleSounds.h"
#include "sound/cSoundEngine.h"
#include "sound/cSoundManager.h"

void cSoundManager::PlayObjectSound(const char* pName, cClientGameObject* pObject, bool bAttach, int32_t delayFrames)
{
    if (!m_bEnabled || !pName || !*pName || !pObject)
        return;
    ++m_iObjectSounds;
    ++m_ObjectSoundCounts[pName];
    m_LastObjectSound = pName;
    BattleEventSounds().PlayObjectSound(pName, pObject, bAttach, delayFrames);
}

bool cSoundManager::StopSound(int32_t soundID) { return StopSoundById(soundID); }

void cSoundManager::SetSoundVolumePan(int32_t soundID, float volume, float pan)
{
    if (IsReady())
        m_pEngine->SetSampleVolumePan(soundID, volume, pan);
}

void cSoundManager::PlaySoundAtPosition(const char16_t* pFile, float x, float y, float z, float fDelayFrames)
{
    m_LastSample = pFile ? pFile : u"";
    m_iLastSampleVolume = 100;
    if (!m_pEngine)
        return;
    const float position[3] = {x, y, z};
    BattleEventSounds().PlaySoundAtPosition(pFile, position, int32_t(fDelayFrames));
}

float cSoundManager::EventPanAtPosition(const float position[3]) const
{
    return BattleEventSounds().EventPanAtPosition(position);
}

float cSoundManager::EventVolumeAtDistance(const float position[3]) const
{
    return BattleEventSounds().EventVolumeAtDistance(position);
}

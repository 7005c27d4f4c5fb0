// The sounds of battle objects: each becomes a sound instance of the battle
// event sounds, played (or thinned) in the next battle frame. The manager
// also keeps a count per name and the last name.
#include "client/cClientGameObject.h"
#include "sound/BattleSounds.h"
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

bool cSoundManager::StopSound(int32_t /*soundID*/) { return false; }

void cSoundManager::SetSoundVolumePan(int32_t /*soundID*/, float /*volume*/, float /*pan*/) {}

float cSoundManager::EventPanAtPosition(const float position[3]) const
{
    return BattleEventSounds().EventPanAtPosition(position);
}

float cSoundManager::EventVolumeAtDistance(const float position[3]) const
{
    return BattleEventSounds().EventVolumeAtDistance(position);
}

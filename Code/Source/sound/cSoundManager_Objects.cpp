// The sounds of battle objects. Nothing is heard yet: the manager counts the
// object sounds, keeps the last name and hands out instance IDs.
#include "client/cClientGameObject.h"
#include "sound/cSoundManager.h"

void cSoundManager::PlayObjectSound(const char* pName, cClientGameObject* pObject, bool bAttach, int32_t /*value*/)
{
    if (!m_bEnabled || !pName || !*pName || !pObject)
        return;
    ++m_iObjectSounds;
    ++m_ObjectSoundCounts[pName];
    m_LastObjectSound = pName;
    const int32_t id = m_iNextSoundInstance++;
    if (bAttach)
        pObject->m_iSoundInstance = id;
}

bool cSoundManager::StopSound(int32_t /*soundID*/) { return false; }

void cSoundManager::SetSoundVolumePan(int32_t /*soundID*/, float /*volume*/, float /*pan*/) {}

float cSoundManager::EventPanAtPosition(const float /*position*/[3]) const { return 0.5f; }

float cSoundManager::EventVolumeAtDistance(const float /*position*/[3]) const { return 0.0f; }

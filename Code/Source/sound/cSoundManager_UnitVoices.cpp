// The voices of battle units. Nothing is heard yet: the manager counts the
// requests per event and keeps the last one.
#include "sound/cSoundManager.h"

void PlayUnitVoice(int32_t iVoiceTable, int32_t iObjectID, int32_t iEvent, int32_t iCount)
{
    cSoundManager& sound = GetSoundManager();
    ++sound.m_UnitVoiceCounts[iEvent];
    sound.m_LastUnitVoice[0] = iVoiceTable, sound.m_LastUnitVoice[1] = iObjectID;
    sound.m_LastUnitVoice[2] = iEvent, sound.m_LastUnitVoice[3] = iCount;
}

// The fixed voices of battle companies asked for by the formation dialog: the
// request and the unit it sounds from are kept, and the voice of the
// company's unit type plays for any owner.
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/TextUtil.h"
#include "resource/cServerGame.h"
#include "sound/cSoundManager.h"
#include "sound/cVoiceSoundDB.h"

sBattleObjectVoice& LastBattleObjectVoice()
{
    static sBattleObjectVoice s_Last;
    return s_Last;
}

void PlayBattleObjectVoice(int32_t iBattleID, int32_t iCompanyID, int32_t iEvent)
{
    sBattleObjectVoice& last = LastBattleObjectVoice();
    ++last.m_iRequests;
    last.m_iBattleID = iBattleID;
    last.m_iCompanyID = iCompanyID;
    last.m_iEvent = iEvent;
    last.m_iUnitObjectID = -1;
    const cServerBattle* pBattle = GetServerGame().GetServerBattle(iBattleID);
    const cServerBattleCompany* pCompany = pBattle ? pBattle->FindCompany(iCompanyID) : nullptr;
    if (pCompany) {
        const cServerBattleUnit* pUnit = pCompany->GetLeader() ? pCompany->GetLeader() : pCompany->GetFirstUnit();
        if (pUnit)
            last.m_iUnitObjectID = pUnit->m_iObjectID;
    }
    const cClientCompany* pClient = g_pClientBattle ? g_pClientBattle->FindCompany(iCompanyID) : nullptr;
    if (pClient && pClient->m_pUnitType)
        VoiceSoundDB().PlayVoiceEvent(WidenBytes(pClient->m_pUnitType->m_Name), iEvent);
}

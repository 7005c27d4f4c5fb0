// The voices of battle companies asked for by the interface. Nothing is heard
// yet: the request and the unit it would sound from are kept.
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "resource/cServerGame.h"
#include "sound/cSoundManager.h"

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
    if (!pCompany)
        return;
    const cServerBattleUnit* pUnit = pCompany->GetLeader() ? pCompany->GetLeader() : pCompany->GetFirstUnit();
    if (pUnit)
        last.m_iUnitObjectID = pUnit->m_iObjectID;
}

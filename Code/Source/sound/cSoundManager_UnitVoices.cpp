// The voices of battle companies and kingdom-map armies. The manager keeps a
// record of each request; the voice itself is drawn from the voice tables
// and plays on the voice stream.
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/TextUtil.h"
#include "interface/User.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceLevel.h"
#include "sound/cSoundManager.h"
#include "sound/cVoiceSoundDB.h"

namespace {

// The company's voice when it is the local player's and has a unit; the set
// is its unit type's name.
void PlayCompanyVoice(const cServerBattleCompany* pCompany, const cUnitType* pFallbackType, int32_t firstEvent,
                      int32_t count)
{
    if (!pCompany || !g_pUser || pCompany->GetPlayerID() != g_pUser->m_iPlayerID || !pCompany->GetFirstUnit())
        return;
    const cUnitType* pType = pCompany->m_pUnitType ? pCompany->m_pUnitType : pFallbackType;
    if (!pType)
        return;
    VoiceSoundDB().PlayWeightedVoice(WidenBytes(pType->m_Name), firstEvent, count);
}

}  // namespace

void PlayUnitVoice(int32_t iVoiceTable, int32_t iObjectID, int32_t iEvent, int32_t iCount)
{
    cSoundManager& sound = GetSoundManager();
    ++sound.m_UnitVoiceCounts[iEvent];
    sound.m_LastUnitVoice[0] = iVoiceTable, sound.m_LastUnitVoice[1] = iObjectID;
    sound.m_LastUnitVoice[2] = iEvent, sound.m_LastUnitVoice[3] = iCount;

    if (!g_pClientBattle)
        return;
    if (iVoiceTable == -1) {
        // The interface names the company.
        const cClientCompany* pClient = g_pClientBattle->FindCompany(iObjectID);
        if (pClient)
            PlayCompanyVoice(pClient->m_pServerCompany, pClient->m_pUnitType, iEvent, iCount);
        return;
    }
    // The soldier machines name the unit that speaks for its company.
    const cServerBattle* pBattle = GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID);
    const auto* pUnit = pBattle ? dynamic_cast<const cServerBattleUnit*>(pBattle->FindObject(iObjectID)) : nullptr;
    if (pUnit)
        PlayCompanyVoice(pUnit->GetCompany(), nullptr, iEvent, iCount);
}

void PlayArmyVoice(int32_t army, int32_t firstEvent, int32_t count)
{
    cSoundManager& sound = GetSoundManager();
    ++sound.m_iArmyVoiceRequests;
    sound.m_LastArmyVoice[0] = army, sound.m_LastArmyVoice[1] = firstEvent, sound.m_LastArmyVoice[2] = count;

    const cServerResourceArmy* pArmy = GetServerGame().GetResourceLevel().m_Armies.GetArmy(army);
    const cKnight* pKnight = pArmy ? pArmy->GetArmyData().GetLeadingKnight() : nullptr;
    if (!pKnight)
        return;
    std::u16string set;
    if (pArmy->IsOnShip()) {
        set = cRLVoiceSoundDB::kOnShipSet;
    } else {
        const cKnightCompany* pCompany = pKnight->GetData().GetCompany(0);
        if (!pCompany || !pCompany->m_pUnitType)
            return;
        set = WidenBytes(pCompany->m_pUnitType->m_Name);
    }
    RLVoiceSoundDB().PlayWeightedVoice(set, firstEvent, count);
}

// The request handlers of the server game. Each has the least behaviour the
// message system needs so far: the army orders answer false until the army AI
// takes them, and the vassal assignment checks the parcel and its controlling
// house before it records the vassal on the parcel; the castle requests start
// its construction or repair. The army, vassal,
// mercenary, ransom and combat systems fill the rest in.
#include "resource/cServerGame.h"

#include "editors/cCastleLayoutList.h"
#include "houses/cAgreementSystem.h"
#include "interface/AgreementRefusal.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceLevel.h"
#include "shell/util_Game.h"

bool cServerGame::ProcessMessageArmyAttackParcel(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmyAttackArmy(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmyMerge(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmySplit(int32_t) { return false; }
bool cServerGame::ProcessMessageArmyRaze(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmyMoveToParcel(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmySeaTravelToParcel(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageShipToParcel(int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmySeaTravelTo(int32_t, int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageArmyForcedMarch(int32_t, bool) { return false; }
bool cServerGame::ProcessMessageArmyPillage(int32_t, bool) { return false; }
cServerResourceArmyData* cServerGame::ProcessMessageSetArmyAIControl(int32_t, int32_t) { return nullptr; }
bool cServerGame::ProcessMessageArmyMove(int32_t, int32_t, int32_t) { return false; }
bool cServerGame::ProcessMessageStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost)
{
    cServerResourceParcel* p = GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (!p)
        return false;
    p->StartConstruction(layout, cost);
    return true;
}

int32_t cServerGame::ProcessMessageAssignVassal(int32_t player, int32_t parcel, int32_t vassal)
{
    // Code 1: the house neither rules the parcel's region nor occupies it (an
    // unknown parcel has no ruler either).
    cServerResourceParcel* p = GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (!p || p->GetControllingPlayerID() != player)
        return 1;
    GetResourceLevel().m_Parcels.AssignVassal(parcel, vassal, 0);
    return 0;
}

void cServerGame::ProcessMessageCallToArms(int32_t, int32_t, int32_t) {}
void cServerGame::ProcessMessageBatchCallToArms(int32_t, const int32_t*, int32_t, int32_t) {}
void cServerGame::ProcessMessageArmyDetachKnights(int32_t, const int32_t*, int32_t) {}
void cServerGame::ProcessMessageHireMercenary(int32_t, int32_t, int32_t) {}
void cServerGame::ProcessMessageBuildCastle(int32_t parcel, const char16_t* layout)
{
    // A castle repairs itself for an empty name and builds the named layout otherwise.
    auto* castle = dynamic_cast<cServerResourceCastleParcel*>(GetResourceLevel().m_Parcels.GetParcel(parcel));
    if (!castle)
        return;
    if (!layout || !*layout)
        return castle->StartConstruction(0, castle->GetRepairCost());
    const cCastleLayoutEntry& entry = cCastleLayoutList::Get().FindByName(layout);
    if (!entry.m_pLayout)
        return;  // an unknown name asks for nothing (its ID 0 would mean a repair)
    castle->StartConstruction(entry.m_iID, castle->GetLayoutCost(entry));
}
void cServerGame::ProcessMessageSelectMercenaryTarget(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void cServerGame::ProcessMessageReleaseMercenary(int32_t, int32_t) {}
void cServerGame::ProcessMessagePendingPlayer(int32_t, int32_t) {}

int32_t cServerGame::ProcessMessageProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to,
                                                    int32_t /*ignored*/, int32_t value1, int32_t value2,
                                                    int32_t value3, int32_t refusal)
{
    cAgreementSystem* pAgreements = g_pAgreementSystem;
    if (!pAgreements)
        return 0;
    if (agreement != -1)
    {
        // The server's agreement, mirrored here.
        pAgreements->ClientCreateAgreement(agreement, type, from, to, 0.0f, value1, value2, value3);
        ShowAgreementRefusalMessage(refusal);
        return refusal;
    }
    // A proposal already pending is not made twice.
    if (const cAgreement* pPending = pAgreements->FindAgreement(type, from, to, value1, value2, value3))
        return pPending->m_iID;
    const int32_t code = pAgreements->ServerCreateAgreement(type, from, to, 0.0f, value1, value2, value3);
    if (from == gGame.m_User.m_iPlayerId)
        ShowAgreementRefusalMessage(code);
    else if (code != 0)
        if (cMessageSystem* pMessages = gGame.GetMessageSystem())
            pMessages->GameServerMessageAgreementRefused(from, to, code);
    return code;
}

int32_t cServerGame::ProcessMessageAgreementResponse(int32_t agreement, int32_t accept)
{
    cAgreementSystem* pAgreements = g_pAgreementSystem;
    if (cAgreement* pAgreement = pAgreements ? pAgreements->GetAgreement(agreement) : nullptr)
    {
        const int32_t code = pAgreements->ServerResolveAgreement(pAgreement, accept != 0);
        ShowAgreementRefusalMessage(code);
        return code;
    }
    // The agreement is gone: the clients drop their mirror of it.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->GameServerMessageRemoveAgreement(agreement);
    return 0;
}
bool cServerGame::ProcessMessageRansomChoice(int32_t, int32_t, const int32_t*, int32_t) { return false; }
void cServerGame::ProcessMessageRansomAnswer(int32_t, int32_t, const int32_t*, int32_t) {}
void cServerGame::ProcessMessageCombatStarted(int32_t, const float[3], int32_t, const char*, const char*, int32_t,
                                              int32_t, int32_t, int32_t, int32_t, int32_t)
{
}
void cServerGame::ProcessMessageOpenTacticalBattle(int32_t, const float[3], int32_t, const char*, const char*,
                                                   int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                   int32_t, bool)
{
}
void cServerGame::ProcessMessageDoBattleOver(int32_t) {}
void cServerGame::ProcessMessageDoPostCombat(int32_t) {}
void cServerGame::NotifyCombatArmy(int32_t, int32_t) {}
void cServerGame::NotifyArmyJoinsBattle(int32_t, int32_t) {}
void cServerGame::ProcessMessageCombatArmy(int32_t, int32_t) {}
void cServerGame::ProcessMessageArmyJoinsBattle(int32_t, int32_t) {}

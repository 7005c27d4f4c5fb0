// The client game's presentation of the server's notifications. The client
// objects of armies and ships and the combat steps are reached from here; the
// messages, sounds and dialogs come with the in-game interface.
#include "client/cClientGame.h"

#include "dialog/DlgSys.h"
#include "interface/PhraseKeywords.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

void cClientGame::NotifyRansomCaptor(int32_t, int32_t, int32_t, const int32_t*, int32_t) {}
void cClientGame::NotifyRansomCaptive(int32_t, int32_t, int32_t, const int32_t*, int32_t) {}
void cClientGame::NotifyVassalAction(int32_t, int32_t, int32_t, int32_t, bool) {}
void cClientGame::NotifyCreateArmy(int32_t, int32_t, const float[3]) {}
bool cClientGame::RequestArmyMove(int32_t army, int32_t x, int32_t y)
{
    cMessageSystem* messages = gGame.GetMessageSystem();
    return messages && messages->RequestArmyMove(army, x, y);
}
// Armies and ships have no client objects yet (their IDs come from another
// counter than those of the trees and buildings, so they must not be looked
// up among those).
void cClientGame::RemoveResourceArmy(int32_t) {}
void cClientGame::RemoveResourceShip(int32_t) {}
void cClientGame::NotifyCreateShip(int32_t, int32_t, int32_t, const float[3]) {}
void cClientGame::NotifyCombatArmy(int32_t combat, int32_t army) { GetServerGame().ProcessMessageCombatArmy(combat, army); }
void cClientGame::NotifyArmyJoinsBattle(int32_t combat, int32_t army)
{
    GetServerGame().ProcessMessageArmyJoinsBattle(combat, army);
}
void cClientGame::NotifyCombatNews(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyBattleEnd(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyPlayerDefeated(int32_t, int32_t, int32_t) {}
// The end of the scenario for the local player: its end text, won or lost.
void cClientGame::NotifyScenarioEnd(int32_t winner)
{
    ShowEndGamePopup(gScenarioFileName, winner == gGame.m_User.m_iPlayerId ? eScenarioTextTypes_Win
                                                                          : eScenarioTextTypes_Lose);
}
void cClientGame::NotifyMercenaryButton(int32_t, int32_t) {}
void cClientGame::NotifyRegionVassals(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyVassalLeaving(int32_t player, int32_t)
{
    if (player != gGame.m_User.m_iPlayerId)
        return;
    cUIMessageSystem::Get().PostUIMessage(u"T_MessageVassalLeaving", true);
}
void cClientGame::NotifyGainedVassals(int32_t, const int32_t*, int32_t) {}
void cClientGame::NotifyVassalAvailable(int32_t, int32_t) {}
void cClientGame::NotifyEstateNeedsVassal(int32_t) {}
void cClientGame::NotifyPaidRansom(int32_t, int32_t, int32_t, const int32_t*, int32_t) {}
void cClientGame::NotifyCantPayRansom(int32_t, int32_t) {}
void cClientGame::NotifyKnightExecuted(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyNoMoneyToUpgradeCastle(int32_t, int32_t) {}
void cClientGame::NotifyUpgradeCastleDone(int32_t, int32_t) {}
void cClientGame::NotifyReplaceRetainer(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void cClientGame::NotifyAgentReport(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void cClientGame::NotifyCastleUnderAttack(int32_t, int32_t) {}
void cClientGame::NotifyOverwhelmingArmy(int32_t, int32_t parcel, int32_t player)
{
    if (player != gGame.m_User.m_iPlayerId || parcel < 0 || parcel >= cServerParcelTable::kSlots ||
        !g_pServerParcelTable || !g_pServerParcelTable->GetParcel(parcel))
        return;
    SetKeywordValue(5, g_pServerParcelTable->GetParcel(parcel)->m_iRegionId);
    cUIMessageSystem::Get().PostUIMessage(u"T_MessageOverwhelmingArmyEnterParcel", true);
}
// A battle without entries says so in a message box; the post-battle screen
// that shows the entries comes with the battle's scoring.
void cClientGame::NotifyPostBattleInfo(int32_t, const int32_t*, int32_t count, int32_t)
{
    if (count <= 0)
        QueueMessageBoxCall(u"T_Post_Battle_Info", true, false, nullptr, false);
}
void cClientGame::NotifyRatingChanged(int32_t, int32_t, int32_t, int32_t) {}
void cClientGame::NotifyWallsBreached(int32_t, int32_t, int32_t) {}
void cClientGame::NotifySurrender(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyRout(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyCompanyDied(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyKnightDied(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyBattleNews(int32_t, int32_t, int32_t) {}

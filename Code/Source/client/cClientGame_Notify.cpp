// The client game's presentation of the server's notifications. The client
// objects of armies and ships and the combat steps are reached from here; the
// messages, sounds and dialogs come with the in-game interface. The battle
// scoring screen of a battle-only game is shown from here too.
#include "client/cClientGame.h"

#include <string>

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/ShellDialogs.h"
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
// The end of the scenario for the local player: its end text, won or lost,
// looked up by the scenario's name without the file's extension.
void cClientGame::NotifyScenarioEnd(int32_t winner)
{
    std::u16string scenario = gScenarioFileName;
    if (const size_t dot = scenario.rfind(u'.'); dot != std::u16string::npos)
        scenario.resize(dot);
    ShowEndGamePopup(scenario.c_str(), winner == gGame.m_User.m_iPlayerID ? eScenarioTextTypes_Win
                                                                          : eScenarioTextTypes_Lose);
}
void cClientGame::NotifyMercenaryButton(int32_t, int32_t) {}
void cClientGame::NotifyRegionVassals(int32_t, int32_t, int32_t) {}
void cClientGame::NotifyVassalLeaving(int32_t player, int32_t)
{
    if (player != gGame.m_User.m_iPlayerID)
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
    if (player != gGame.m_User.m_iPlayerID || parcel < 0 || parcel >= cServerParcelTable::kSlots ||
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

// ----- the battle scoring screen of a battle-only game ------------------------------

namespace
{
const char16_t* const kScreen = u"BattleScoringScreen_Dlg";

enum : int32_t
{
    RESULT_LOST = 0,
    RESULT_WON = 1,
    RESULT_NO_WINNER = 2,
};

DlgItem* FindScreenItem(const char16_t* pName)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
}
}  // namespace

void cClientGame::ShowBattleScoringScreen(bool bKeepIfOpen)
{
    if (bKeepIfOpen && IsDialogOpen(kScreen))
        return;
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    g_DialogCallQueue.Clear();

    // The winner the game recorded for the battle scenario (-1: none).
    const int32_t winner = gGame.m_iBattleId;
    const int32_t result = winner == -1 ? RESULT_NO_WINNER : winner == gGame.m_User.m_iPlayerID ? RESULT_WON : RESULT_LOST;

    if (g_pDlgSys && g_pDlgSys->GetHelpCtrl())
        g_pDlgSys->HideHelpBalloon();
    if (!IsDialogOpen(kScreen))
        OpenGameDialog(kScreen);

    if (DlgItem* pPicture = FindScreenItem(u"BSSWinLoseGraphicPanel"); pPicture && result != RESULT_NO_WINNER)
    {
        g_pDlgSys->DetachResourceType(pPicture, ResItem::RES_BITMAP);
        g_pDlgSys->AssignResource(pPicture, result == RESULT_WON ? u"win" : u"lose");
    }

    std::u16string scenario = gScenarioFileName;
    if (const size_t dot = scenario.rfind(u'.'); dot != std::u16string::npos)
        scenario.resize(dot);
    if (DlgItem* pName = FindScreenItem(u"BSS_ScenarioNameTextBox"))
    {
        const int32_t kind = result == RESULT_NO_WINNER ? eScenarioTextTypes_GameOut : eScenarioText_KeyName;
        const char16_t* pText = GetScenarioTextDB().GetText(scenario.c_str(), kind, false);
        pName->SetText(pText ? pText : u"", false, true);
    }
    const int32_t endKind = result == RESULT_WON    ? eScenarioTextTypes_Win
                            : result == RESULT_LOST ? eScenarioTextTypes_Lose
                                                    : eScenarioTextTypes_GameOut;
    SetItemScenarioText(u"BSS_WinLoseTextBox", scenario.c_str(), endKind);

    cHeraldrySystem& heraldry = GetHeraldrySystem();
    const int32_t count = gGame.GetPlayerCount();
    for (int32_t slot = 0; slot < 16; ++slot)
    {
        const cPlayer* pPlayer = slot < count ? gGame.GetPlayer(slot) : nullptr;
        heraldry.SetBattleScoringHeraldry(pPlayer ? pPlayer->GetPlayerId() : -1, slot);
    }
}

// The player setup screen as the staging room and the front ends reach it:
// the screen opened and closed, its rows and Go, and the chat box of the
// open screen emptied. The screen's own filling, heraldry and start belong
// to the player setup.
#include "dialog/DlgItem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
const char16_t* const kSetupScreen = u"Multiplayer_Player_Setup_Dlg";

}  // namespace

void cMultiplayerInterface::OpenPlayerSetup(bool bHost)
{
    CloseStagingRoom();
    if (IsDialogOpen(kSetupScreen))
        return;
    OpenGameDialog(kSetupScreen);
    FillPlayerRows();
    ShowFrontEndItem(u"MPS_Go", bHost);
    ShowFrontEndItem(u"MPS_Leave", true);
}

void cMultiplayerInterface::ClosePlayerSetup() { CloseGameDialog(kSetupScreen); }

void cMultiplayerInterface::FillPlayerRows() {}

bool cMultiplayerInterface::AllPlayersPlaced()
{
    for (const NetPlayerSlot& slot : gGame.m_NetSession.m_aSlots)
        if (slot.HasName() && slot.m_iPlayerID == -1)
            return false;
    return true;
}

void cMultiplayerInterface::StartGame() {}

void cMultiplayerInterface::ClearChat()
{
    const bool bTitle = IsDialogOpen(u"Gamespy_Title_Room");
    const bool bStaging = IsDialogOpen(u"Multiplayer_Staging_Room");
    const bool bSetup = IsDialogOpen(kSetupScreen);
    const char16_t* pLog = bTitle     ? u"Gamespy_Title_Room_Chat"
                           : bStaging ? u"Multiplayer_Staging_Room_Chat"
                           : bSetup   ? u"MPS_Chat"
                                      : nullptr;
    const char16_t* pEntry = bTitle     ? u"Gamespy_Title_Room_Enter_Chat"
                             : bStaging ? u"Multiplayer_Staging_Room_Enter_Chat"
                             : bSetup   ? u"MPS_Enter_Chat"
                                        : nullptr;
    if (pLog)
        SetFrontEndItemText(pLog, u"", false);
    if (pEntry)
        SetFrontEndItemText(pEntry, u"", false);
}

void cMultiplayerInterface::PostChatMessage(int32_t, const char16_t*, const char16_t*, int32_t, int32_t) {}

void cMultiplayerInterface::ShowWaitingForPlayer() {}

void cMultiplayerInterface::ResetSlotHeraldry(int32_t) {}

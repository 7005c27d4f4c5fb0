#include "net/cMessageSystem.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cResourceLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

void cMessageSystemSinglePlayer::ServerTick()
{
    Server().GetResourceLevel().UpdateResourceLevel();
    gGame.m_User.UpdateMercenaryAction();
}

void cMessageSystemMultiplayerClient::ServerTick()
{
    // The resource-level simulation is the host's: no production, no AI here.
    // The fields grow only up to the counts the host's parcel states carry.
    if (g_pServerArmyList)
        g_pServerArmyList->Tick();
    if (g_pCultivationSystem)
        g_pCultivationSystem->Tick(0);
    User& user = gGame.m_User;
    user.UpdateMercenaryAction();
    cUIMessageSystem::Get().Update();
    GetChatDialogSystem().Update();
    if (user.m_pResourceInterface)
        user.m_pResourceInterface->UpdateSecondaryInfoPanel();
    if (user.m_pBattleInterface)
        user.m_pBattleInterface->Update();
}

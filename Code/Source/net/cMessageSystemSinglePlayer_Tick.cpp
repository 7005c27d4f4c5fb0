#include "net/cMessageSystem.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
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
    if (g_pServerArmyList)
        g_pServerArmyList->Tick();
    gGame.m_User.UpdateMercenaryAction();
    cUIMessageSystem::Get().Update();
    GetChatDialogSystem().Update();
}

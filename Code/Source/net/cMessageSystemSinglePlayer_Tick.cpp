#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

void cMessageSystemSinglePlayer::ServerTick()
{
    Server().m_ResourceLevel.UpdateResourceLevel();
    gGame.m_User.Update();
}

#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

void cMessageSystemSinglePlayer::ServerTick()
{
    Server().GetResourceLevel().UpdateResourceLevel();
    gGame.m_User.UpdateMercenaryAction();
}

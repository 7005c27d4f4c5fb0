#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"

cServerGame& GetServerGame()
{
    static cServerGame s_Game;
    return s_Game;
}

cServerResourceBattleSystem* g_pResourceBattleSystem = nullptr;

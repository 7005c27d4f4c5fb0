#include "client/cClientGame.h"

cClientGame* g_pClientGame = nullptr;

cClientGame* CreateClientGame()
{
    // It lives until the program ends.
    static cClientFullGame s_ClientGame;
    g_pClientGame = &s_ClientGame;
    return g_pClientGame;
}

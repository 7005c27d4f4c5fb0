#include "resource/cServerGame.h"

cServerGame& GetServerGame()
{
    static cServerGame s_Game;
    return s_Game;
}

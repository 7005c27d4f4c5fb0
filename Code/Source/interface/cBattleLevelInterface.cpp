#include "interface/cBattleLevelInterface.h"

int32_t& BattleGridDisplayMode()
{
    static int32_t s_iMode = 0;
    return s_iMode;
}

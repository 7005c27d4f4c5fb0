#include "client/cClientBattle.h"

cClientBattle* g_pClientBattle = nullptr;
cClientBattleList* g_pClientBattleList = nullptr;

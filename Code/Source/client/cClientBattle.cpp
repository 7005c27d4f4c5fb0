#include "client/cClientBattle.h"

cClientBattle* g_pClientBattle = nullptr;

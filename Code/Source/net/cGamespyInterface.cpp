#include "net/cGamespyInterface.h"

#include "net/cLanInterface.h"

cGamespyInterface& GetGamespyInterface()
{
    static cGamespyInterface s_Interface;
    return s_Interface;
}

void cGamespyInterface::Stop()
{
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
}

bool cGamespyInterface::IsHost() { return IsHostMachine(); }

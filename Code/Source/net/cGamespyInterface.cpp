/*
 * Holds the single instance of the online front end; stopping it logs out and clears the global
 * front end pointer just when that still points to this object.
 */
#include "net/cGamespyInterface.h"

#include "net/cLanInterface.h"
#include "shell/ShellDialogs.h"

cGamespyInterface& GetGamespyInterface()
{
    static cGamespyInterface s_Interface;
    return s_Interface;
}

void cGamespyInterface::Stop()
{
    Logout();
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
    CloseGameDialog(u"Gamespy_MainLobby");
}

const char16_t* cGamespyInterface::GetPlayerName()
{
    if (m_bLaunchedFromCommandLine || !m_Nickname.empty())
        return m_Nickname.c_str();
    return m_CurrentProfile.m_szName.c_str();
}

bool cGamespyInterface::IsHost() { return IsHostMachine(); }

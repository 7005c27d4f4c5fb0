// The server game as a new process has it, for tests that share the one server
// game: no battles, ticks 0, no winner or candidate, no parcels, ships, armies or
// resource objects, and the army limits at their defaults.
#pragma once

#include <algorithm>
#include <iterator>

#include "resource/cArmyTuning.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

inline void ResetServerGame()
{
    cServerGame& server = GetServerGame();
    server.Reset();
    cServerResourceLevel& level = server.GetResourceLevel();
    level.Reset();
    level.m_Parcels.Clear();
    level.m_Ships.Clear();
    level.m_Armies.Clear();
    g_ArmyTuning.m_iMaxCompaniesPerArmy = g_ArmyTuning.m_iMaxSiegeCompaniesPerArmy = 10;
}

// The server game reset, with a given number of houses (none by default).
inline void ResetServerGameWithHouses(int32_t count = 0)
{
    ResetServerGame();
    gGame.m_PlayerList.Clear();
    for (int32_t i = 0; i < count; ++i)
        gGame.m_PlayerList.Add();
}

// A kingdom game a test or benchmark started, ended and taken down: its
// parcels, maps, resource objects and tile sets gone.
inline void EndKingdomGame()
{
    gGame.EndGame();
    GetServerGame().GetResourceLevel().m_Parcels.DeleteAll();
    gGame.GetMapList().SetCurrentMap(-1);
    gGame.GetMapList().DeleteMaps();
    GetServerGame().GetResourceLevel().DeleteResourceObjects();
    gGame.GetTilesetList().DeleteAll();
    gGame.GetOverlayTilesetList().DeleteAll();
}

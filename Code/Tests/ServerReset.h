// The server game as a new process has it, for tests that share the one server
// game: no battles, ticks 0, no winner or candidate, no parcels, ships, armies or
// resource objects, and the army limits at their defaults.
#pragma once

#include <algorithm>
#include <iterator>

#include "resource/cArmyTuning.h"
#include "resource/cServerGame.h"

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

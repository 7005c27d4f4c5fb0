// What the vassal fuzz targets share: a vassal system and a rating system of
// their own, a small unit type table and two houses, made once.
#pragma once

#include <memory>
#include <string>

#include "FuzzScratchFolder.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassalSystem.h"
#include "shell/util_Game.h"

namespace vassalfuzz
{
inline void SetUpWorld()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    fuzzscratch::UseScratchFolder();
    static cRatingSystem s_Ratings;
    g_pRatingSystem = &s_Ratings;
    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    const std::string types = "Peasants\r\nCommon Knight\r\nFootmen\r\nCATAPULT_UNIT\r\n";
    gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(types.data()), types.size());
    gGame.m_PlayerList.Clear();
    for (int32_t i = 0; i < 2; ++i)
        gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->m_iNationality = i;
}

// A fresh vassal system as the game's.
inline std::unique_ptr<cVassalSystem> FreshSystem()
{
    auto system = std::make_unique<cVassalSystem>();
    g_pVassalSystem = system.get();
    for (int32_t i = 0; i < 2; ++i)
    {
        gGame.GetPlayer(i)->m_AssignedVassals.clear();
        gGame.GetPlayer(i)->m_UnassignedVassals.clear();
    }
    return system;
}
}  // namespace vassalfuzz

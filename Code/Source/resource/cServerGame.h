// The server game that runs the resource level. Only the tick entry points
// the game shell calls are here so far; they advance the server's tick.
#pragma once

#include <cstdint>

#include "resource/cServerResourceParcel.h"

class cServerGame
{
public:
    // One tick of the kingdom: the scenario-script world, then the resource
    // level and the battles.
    void ServerTick() { ++m_iCurrentTick; }
    // One tick of a multiplayer client's copy.
    void ClientTick() { ++m_iCurrentTick; }
    // One tick of a battle-only game's battle.
    void TickBattle(int32_t /*iBattleId*/) { ++m_iCurrentTick; }

    int64_t m_iCurrentTick = 0;
    int64_t m_iAllowedTick = 0;
    int32_t m_iPendingPlayer = -1;
    cServerParcelList m_Parcels;
    cServerArmyList m_Armies;
};

cServerGame& GetServerGame();

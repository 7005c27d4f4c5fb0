// A battle of two players on a plain 64 x 64 grid at tick 0, for tests that
// build castles and companies on it; and the clean-up after it.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

inline std::unique_ptr<cServerBattle> MakeBattleOnGrid(int32_t attacker, int32_t defender)
{
    GetServerGame().m_iTick = 0;
    auto battle = std::make_unique<cServerBattle>(1, 0, 5, attacker, defender);
    battle->m_BattleRect[2] = battle->m_BattleRect[3] = 64 * 6.0f;
    battle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    return battle;
}

// The battle goes, with the unit types it was given; the game's clock is 0.
inline void EndBattleOnGrid(std::unique_ptr<cServerBattle>& battle)
{
    battle.reset();
    gGame.m_pUnitTypes.reset();
    GetServerGame().m_iTick = 0;
}

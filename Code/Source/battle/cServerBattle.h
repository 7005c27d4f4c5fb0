// One tactical battle on the server side. The server game keeps the open
// battles in a singly linked list through m_pNext, newest first, and ticks
// each of them once per server tick. Only the battle's identity, its sides,
// its random generator and its tick count are here so far; the battle grid,
// the companies and their orders come with the battle simulation.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/cBattleGrid.h"
#include "core/RandomGenerator.h"

class cServerBattle
{
public:
    // The random generator starts from seed + 2.
    cServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t iAttackerPlayerID,
                  int32_t iDefenderPlayerID);
    virtual ~cServerBattle() = default;
    cServerBattle(const cServerBattle&) = delete;
    cServerBattle& operator=(const cServerBattle&) = delete;

    // One tick of the battle: its tick count + 1.
    virtual void Tick();

    int32_t GetBattleID() const { return m_iBattleID; }
    int32_t GetStartTick() const { return m_iStartTick; }

    int32_t m_iBattleID;
    int32_t m_iStartTick;
    int32_t m_iAttackerPlayerID;
    int32_t m_iDefenderPlayerID;
    RandomGenerator m_Random;
    int32_t m_iTicksRun = 0;
    // The next (older) battle of the server game's list; the list owns the battles.
    cServerBattle* m_pNext = nullptr;
    // Destroyed while the server tick walked the list: no longer ticked or found,
    // unlinked and deleted once the walk is over.
    bool m_bEnded = false;

    // ---- the battle grid: owned, null until a builder of the message system
    // stores one (cMessageSystem::BuildBattleGrid, BuildBattleGridFromCombatMap)
    cBattleGrid* GetBattleGrid() const { return m_pBattleGrid.get(); }
    void SetBattleGrid(std::unique_ptr<cBattleGrid> pGrid) { m_pBattleGrid = std::move(pGrid); }
    std::unique_ptr<cBattleGrid> m_pBattleGrid;
};

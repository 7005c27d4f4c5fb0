// The settings the battle's factories read when they put forces and a castle
// on the field: morale lost to casualties, the burn defense of soldiers,
// machines and wooden castle components, the melee frontage of the containers
// and where ladders and cauldrons stand. Each is set by a script command of
// the battle tuning script ("Set" + its name).
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cBattleForcesTuning
{
    // A company that loses all its men loses this much morale.
    float m_fMoraleTotalLostFor100PercentCasualties = 75.0f;
    // Burn defense of the units by what they are.
    int32_t m_iSoldierBurnDefense = 40;
    int32_t m_iKnightBurnDefense = 80;
    int32_t m_iBoilingOilBurnDefense = 20;
    int32_t m_iSiegeTowerBurnDefense = 40;
    int32_t m_iSiegeWeaponBurnDefense = 30;
    // Burn defense of wooden castle components by kind.
    int32_t m_iWoodTowerBurnDefense = 80;
    int32_t m_iWoodWallBurnDefense = 30;
    int32_t m_iWoodKeepBurnDefense = 60;
    int32_t m_iWoodFiefKeepBurnDefense = 50;
    int32_t m_iWoodGateBurnDefense = 50;
    int32_t m_iDrawbridgeBurnDefense = 20;
    int32_t m_iWoodBurnDefense = 20;
    // The most occupants of a linked enemy container struck per melee round.
    int32_t m_iWallMeleeFrontage = 5;
    int32_t m_iTowerMeleeFrontage = 3;
    int32_t m_iGatehouseMeleeFrontage = 3;
    int32_t m_iKeepMeleeFrontage = 3;
    int32_t m_iSiegeTowerMeleeFrontage = 3;
    int32_t m_iLadderMeleeFrontage = 2;
    // A wall's ladder stands this far across the wall from the usual spot; a
    // cauldron this far along its component's facing.
    float m_fLadderOffset = 0.0f;
    float m_fCauldronOffset = 3.0f;
};
extern cBattleForcesTuning g_BattleForcesTuning;

// The Set commands of the settings above.
extern const GSOperatorEntry g_BattleForcesFunctions[];

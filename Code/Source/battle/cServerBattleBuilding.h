// A building or other map object of a combat map on the battlefield: its
// footprint (width and depth in world units around its position) and its
// kind: 0 a solid building; any other kind a passage object whose sides are
// walls.
#pragma once

#include <cstdint>

#include "battle/cServerBattleGameObject.h"

class cServerBattleBuilding : public cServerBattleGameObject
{
public:
    bool IsAlive() const override { return true; }
    int32_t GetPlayerID() const override { return -1; }
    bool IsWithinRange(float, const float[3]) const override { return false; }
    // A solid building blocks its cells (on) or leaves slow, open rubble
    // (off). A passage object opens its footprint and blocks a strip six
    // units wide beyond each of its two sides, whatever on says.
    void StampOnGrid(bool on) override;

    float m_fWidth = 0.0f;
    float m_fDepth = 0.0f;
    uint8_t m_uKind = 0;
};

// The burn defenses of buildings below 36 units on both sides and of larger
// ones ("SetSmallBuildingBurnDefenseValue", "SetLargeBuildingBurnDefenseValue").
struct cBuildingBurnTuning
{
    int32_t m_iSmallBuildingBurnDefense = 30;
    int32_t m_iLargeBuildingBurnDefense = 40;
};
extern cBuildingBurnTuning g_BuildingBurnTuning;
struct GSOperatorEntry;
extern const GSOperatorEntry g_BattleBuildingFunctions[];

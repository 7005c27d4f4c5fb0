// The army behavior of a computer house ("Army", every 3 s). It registers
// with the house's manager; its planning is not built yet, so its step does
// nothing, it holds no knight in a mission and it keeps no army.
#pragma once

#include "ai/cBaseBehavior.h"

class cKnight;

class cArmyBehavior : public cBaseBehavior
{
public:
    explicit cArmyBehavior(cBaseBehaviorManager* manager) : cBaseBehavior(manager, "Army", 3.0f) {}
};

class cArmyBehaviorImp : public cArmyBehavior
{
public:
    using cArmyBehavior::cArmyBehavior;
    // The behavior takes over the house's armies (none kept yet).
    void TakeControlOfArmies() {}
    // The knight left the house (no mission holds him yet).
    void ReleaseKnight(cKnight* /*knight*/) {}
    bool IsKnightInMission(const cKnight* /*knight*/) const { return false; }
};
